#pragma once

#include <QString>

class QTextDocument;
class QWidget;

// Puts rendered layouts on paper: preview with print and PDF export, or a
// PDF file directly. Pages are A4; text uses a font that has Chinese glyphs.
class ReportPrinter
{
public:
    // Modal; the preview offers printing and "保存为PDF" (suggesting `pdfName`, a path).
    static void preview(const QString &html, QWidget *parent, const QString &pdfName = QString());
    // Writes the whole file or nothing; false when it cannot.
    static bool writePdf(const QString &html, const QString &path);

    // The document as it is printed.
    static void setUp(QTextDocument &document, const QString &html);
    // An installed family with Chinese glyphs, empty when none is known.
    static QString chineseFontFamily();
};
