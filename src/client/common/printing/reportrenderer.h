#pragma once

#include <QString>

class ReportData;

// Fills a layout's placeholders from report data; the result is rich text.
class ReportRenderer
{
public:
    // Empty when the file does not exist (no error: there is nothing to
    // print) or when the layout is faulty (then *error says why).
    static QString render(const QString &layoutPath, const ReportData &data, QString *error = nullptr);
    // The same for layout text in hand (the editor's preview).
    static QString renderText(const QString &layout, const ReportData &data, QString *error = nullptr);
};
