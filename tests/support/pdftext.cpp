/*
 * Runs pdftotext with UTF-8 output sent to standard output ("-"), waits up to 30 seconds, and
 * returns what it printed.
 */
#include "pdftext.h"

#include <QProcess>
#include <QStandardPaths>

QString pdfText(const QString &path, QString *why)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) {
        *why = QStringLiteral("pdftotext not installed (poppler-utils)");
        return {};
    }
    QProcess reader;
    reader.start(pdftotext, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    reader.waitForFinished(30000);
    return QString::fromUtf8(reader.readAllStandardOutput());
}
