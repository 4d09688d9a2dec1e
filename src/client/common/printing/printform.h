#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ReportData;

// A print layout as a clerk describes it: a title, the document's fields in
// their order with their captions, lists with their column widths, the page
// orientation, lines above and below, a row of signatures. What is stored is
// the HTML layout the form generates; the form rides along in a comment at
// its top, so the layout opens as the same form again.
struct PrintForm
{
    struct Field
    {
        QString name;          // column name, "N_M_ID"
        QString caption;       // "资产编号"
        int width = 0;         // percent of the width (a list's column, a document field's value cell); 0: as it falls
        bool wholeRow = false; // a document's field on a row of its own (long texts)

        bool operator==(const Field &) const = default;
    };
    struct List
    {
        QString section;       // the data's list: "rows", "lines"
        QString heading;       // shown above the list
        QList<Field> columns;

        bool operator==(const List &) const = default;
    };

    QString title;
    bool landscape = false;
    // Each row of this list prints as a document of its own, a page each
    // ("rows": the browse set); empty: the layout prints the shown document.
    QString repeatSection;
    int pairsPerRow = 2;       // caption and value pairs in a row of the fields table
    QList<Field> fields;
    QList<List> lists;
    QStringList headerLines;   // text, may hold placeholders ("打印日期：{{printDate}}")
    QStringList footerLines;
    QStringList signatures;    // "申请人签字"

    bool operator==(const PrintForm &) const = default;

    // The layout: HTML with Mustache placeholders, the form in a comment.
    QString toHtml() const;
    // The form a generated layout carries; nothing for other layouts.
    static std::optional<PrintForm> fromHtml(const QString &layout);
    // True when the layout is exactly what its form generates, i.e. nobody
    // changed its HTML by hand since.
    static bool isGenerated(const QString &layout);
    // The form of any layout: the one it carries, or what can be read from
    // it (title, the fields in order with the captions beside them, lists,
    // signatures, the lines holding printDate or userName).
    static PrintForm read(const QString &layout, const ReportData &data);
};
