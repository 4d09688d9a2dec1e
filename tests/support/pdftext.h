#pragma once

#include <QString>

// What a reader finds when searching a PDF (pdftotext's text layer); empty
// with `why` set when pdftotext is not installed (poppler-utils).
QString pdfText(const QString &path, QString *why);
