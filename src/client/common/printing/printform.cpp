/*
 * Converts a PrintForm to and from an HTML layout written in mustache-style tags ({{name}},
 * {{#section}}, {{^section}}, {{/section}}, {{! comment}}). toHtml stores the form itself as JSON
 * inside a leading comment, so fromHtml can recover the form exactly. isGenerated checks that a
 * layout is still exactly what toHtml would write. read prefers the embedded JSON. Otherwise
 * LayoutReader infers a form from a hand-written layout: it walks the placeholders in order, uses
 * the report data's context to tell lists from fields, and takes captions and widths from the
 * surrounding table cells.
 */
#include "printform.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QVariantList>
#include <QVariantMap>

#include "reportdata.h"

namespace {

// Only a layout that begins with this text is taken as generated, and the JSON follows it on the
// next line.
const QString FormMarker = QStringLiteral("{{! 打印格式表单");
// %1 is the caption cell's width in percent. takeField counts this grey background to learn how
// many pairs a row holds.
const QString LabelCell = QStringLiteral("<td width=\"%1%\" bgcolor=\"#f2f2f2\">");
// The border="1" in this text is also what takeLine searches for to find the first table, which
// divides header lines from footer lines.
const QString Bordered = QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"5\" "
                                        "style=\"border-collapse: collapse; border-color: #000000; border-style: solid;\">\n");
// Values the print menu supplies: they belong to the lines above or below.
const QStringList PrintValues = {QStringLiteral("printDate"), QStringLiteral("userName"), QStringLiteral("accountSet")};
// Placeholders of a list's machinery rather than of its data.
const QStringList ListMachinery = {QStringLiteral("ROW_NO"), QStringLiteral("CELLS"), QStringLiteral("."),
                                   QStringLiteral("CAPTION"), QStringLiteral("NAME"), QStringLiteral("NOT_FIRST")};

// ------------------------------------------------------------------ JSON

QJsonArray toJson(const QList<PrintForm::Field> &fields)
{
    // width and wholeRow are written only when set. fieldsFrom reads missing keys back as 0 and
    // false, so the round trip keeps each field as it was.
    QJsonArray array;
    for (const PrintForm::Field &field : fields) {
        QJsonObject object{{QStringLiteral("name"), field.name}, {QStringLiteral("caption"), field.caption}};
        if (field.width > 0)
            object.insert(QStringLiteral("width"), field.width);
        if (field.wholeRow)
            object.insert(QStringLiteral("wholeRow"), true);
        array.append(object);
    }
    return array;
}

QList<PrintForm::Field> fieldsFrom(const QJsonArray &array)
{
    // Missing or wrongly typed keys read as empty text, 0 or false, so a damaged entry still
    // yields a field instead of failing.
    QList<PrintForm::Field> fields;
    for (const QJsonValue &value : array) {
        const QJsonObject object = value.toObject();
        fields.append({object.value(QStringLiteral("name")).toString(), object.value(QStringLiteral("caption")).toString(),
                       object.value(QStringLiteral("width")).toInt(), object.value(QStringLiteral("wholeRow")).toBool()});
    }
    return fields;
}

QJsonArray toJson(const QStringList &lines)
{
    return QJsonArray::fromStringList(lines);
}

QStringList linesFrom(const QJsonValue &value)
{
    // A value that is not an array gives no lines. Items that are not strings become empty lines.
    QStringList lines;
    for (const QJsonValue &line : value.toArray())
        lines.append(line.toString());
    return lines;
}

QByteArray formJson(const PrintForm &form)
{
    QJsonArray lists;
    for (const PrintForm::List &list : form.lists) {
        lists.append(QJsonObject{{QStringLiteral("section"), list.section},
                                 {QStringLiteral("heading"), list.heading},
                                 {QStringLiteral("columns"), toJson(list.columns)}});
    }
    const QJsonObject object{{QStringLiteral("title"), form.title},
                             {QStringLiteral("landscape"), form.landscape},
                             {QStringLiteral("repeat"), form.repeatSection},
                             {QStringLiteral("pairsPerRow"), form.pairsPerRow},
                             {QStringLiteral("fields"), toJson(form.fields)},
                             {QStringLiteral("lists"), lists},
                             {QStringLiteral("header"), toJson(form.headerLines)},
                             {QStringLiteral("footer"), toJson(form.footerLines)},
                             {QStringLiteral("signatures"), toJson(form.signatures)}};
    // Indented, no two closing braces meet outside strings; inside them a
    // "}}" (of a placeholder in a line) would end the comment early.
    QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Indented);
    json.replace("}}", "}\\u007d");
    // Dropping the trailing newline lets toHtml append "\n}}" straight after the closing brace.
    return json.trimmed();
}

std::optional<PrintForm> formFromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Invalid JSON, or JSON that is not an object, gives no form, and read then falls back to
    // reading the layout's HTML.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    PrintForm form;
    form.title = object.value(QStringLiteral("title")).toString();
    form.landscape = object.value(QStringLiteral("landscape")).toBool();
    form.repeatSection = object.value(QStringLiteral("repeat")).toString();
    // When the key is absent or not a number, the default is 2. The value is kept within 1 to 3,
    // so 5 becomes 3.
    form.pairsPerRow = qBound(1, object.value(QStringLiteral("pairsPerRow")).toInt(2), 3);
    form.fields = fieldsFrom(object.value(QStringLiteral("fields")).toArray());
    for (const QJsonValue &value : object.value(QStringLiteral("lists")).toArray()) {
        const QJsonObject list = value.toObject();
        form.lists.append({list.value(QStringLiteral("section")).toString(), list.value(QStringLiteral("heading")).toString(),
                           fieldsFrom(list.value(QStringLiteral("columns")).toArray())});
    }
    form.headerLines = linesFrom(object.value(QStringLiteral("header")));
    form.footerLines = linesFrom(object.value(QStringLiteral("footer")));
    form.signatures = linesFrom(object.value(QStringLiteral("signatures")));
    return form;
}

// ------------------------------------------------------------------ HTML

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

QString placeholder(const QString &name)
{
    return QStringLiteral("{{") + name + QStringLiteral("}}");
}

QString lines(const QStringList &texts)
{
    QString html;
    // Each line is HTML-escaped. Braces are not escaped, so a placeholder such as {{printDate}} in
    // a line still reaches the template.
    for (const QString &text : texts)
        html += QStringLiteral("<p>") + escaped(text) + QStringLiteral("</p>\n");
    return html;
}

// The document's fields as caption and value pairs, `pairs` a row.
QString fieldsTable(const QList<PrintForm::Field> &fields, int pairs)
{
    // No fields gives no table at all.
    if (fields.isEmpty())
        return {};
    // The label takes about a third of each pair. With 2 pairs that is qRound(50 × 0.32) = 16% for
    // the label and 50 − 16 = 34% for the value. With 3 pairs it is 11% and 33 − 11 = 22%.
    const int labelWidth = qRound(100.0 / pairs * 0.32);
    const int valueWidth = 100 / pairs - labelWidth;
    QString html = Bordered;
    int used = 0;   // pairs on the open row
    bool first = true;
    // Pads a short row with one empty cell that spans the missing pairs. With 3 pairs and one
    // used, that cell spans 4 columns. Clearing `first` means only the first row carries widths.
    const auto closeRow = [&] {
        if (used == 0)
            return;
        if (used < pairs)
            html += QStringLiteral("<td colspan=\"%1\"></td>").arg(2 * (pairs - used));
        html += QStringLiteral("</tr>\n");
        used = 0;
        first = false;
    };
    for (const PrintForm::Field &field : fields) {
        // A whole-row field closes any open row first. Its value then spans every column but the
        // caption, 2 × pairs − 1, which is 5 with 3 pairs. pre-wrap keeps the value's line breaks.
        if (field.wholeRow) {
            closeRow();
            html += QStringLiteral("<tr>") + LabelCell.arg(labelWidth) + escaped(field.caption)
                    + QStringLiteral("</td><td colspan=\"%1\" style=\"white-space: pre-wrap;\">").arg(2 * pairs - 1)
                    + placeholder(field.name) + QStringLiteral("</td></tr>\n");
            first = false;
            continue;
        }
        if (used == 0)
            html += QStringLiteral("<tr>");
        // A field's own width wins. Otherwise only value cells on the first row get the computed
        // width, and later rows write none.
        const int width = field.width > 0 ? field.width : first ? valueWidth : 0;
        html += (first ? LabelCell.arg(labelWidth) : QStringLiteral("<td bgcolor=\"#f2f2f2\">")) + escaped(field.caption)
                + QStringLiteral("</td>") + (width > 0 ? QStringLiteral("<td width=\"%1%\">").arg(width) : QStringLiteral("<td>"))
                + placeholder(field.name) + QStringLiteral("</td>");
        if (++used == pairs)
            closeRow();
    }
    // Closes a last row that holds fewer fields than `pairs`.
    closeRow();
    return html + QStringLiteral("</table>\n");
}

QString listTable(const PrintForm::List &list)
{
    // Builds a header row of captions followed by one template row between {{#section}} and
    // {{/section}}, which the template repeats for each item. headerCells later reads these header
    // captions and widths back.
    QString html;
    if (!list.heading.isEmpty())
        html += QStringLiteral("<p><b>") + escaped(list.heading) + QStringLiteral("</b></p>\n");
    html += Bordered + QStringLiteral("<thead>\n<tr bgcolor=\"#d9d9d9\">");
    for (const PrintForm::Field &column : list.columns) {
        html += column.width > 0 ? QStringLiteral("<th width=\"%1%\">").arg(column.width) : QStringLiteral("<th>");
        html += escaped(column.caption) + QStringLiteral("</th>");
    }
    html += QStringLiteral("</tr>\n</thead>\n{{#") + list.section + QStringLiteral("}}\n<tr>");
    for (const PrintForm::Field &column : list.columns)
        html += QStringLiteral("<td>") + placeholder(column.name) + QStringLiteral("</td>");
    html += QStringLiteral("</tr>\n{{/") + list.section + QStringLiteral("}}\n</table>\n");
    return html;
}

QString signatureRow(const QStringList &signatures)
{
    if (signatures.isEmpty())
        return {};
    // Integer shares, so 3 signatures get 33% each. Each caption gets a full-width colon after it.
    const int width = 100 / int(signatures.size());
    QString html = QStringLiteral("<p>&nbsp;</p>\n<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\">\n<tr>");
    for (const QString &signature : signatures)
        html += QStringLiteral("<td width=\"%1%\">").arg(width) + escaped(signature) + QStringLiteral("：</td>");
    return html + QStringLiteral("</tr>\n</table>\n");
}

// ------------------------------------------------------------------ reading

QString plainText(const QString &html)
{
    // Strips tags and {{…}} placeholders and turns &nbsp; into spaces. Other entities stay as
    // written.
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    static const QRegularExpression mustache(QStringLiteral("\\{\\{[^}]*\\}\\}"));
    QString text = html;
    text.remove(tags).remove(mustache);
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    return text.trimmed();
}

QString captionOf(QString text)
{
    // Drops trailing full-width or ASCII colons, so "保管员：" becomes "保管员".
    text = text.trimmed();
    while (text.endsWith(u'：') || text.endsWith(u':'))
        text.chop(1);
    return text.trimmed();
}

// Where the cell (or paragraph) holding `position` starts, just after its tag.
qsizetype cellStart(const QString &html, qsizetype position)
{
    // Takes the latest of the three opening tags before the position. If that tag's '>' lies after
    // the position, the position itself is returned. With no such tag, the start of the text is
    // returned.
    qsizetype start = -1;
    for (const QString &tag : {QStringLiteral("<td"), QStringLiteral("<th"), QStringLiteral("<p")})
        start = qMax(start, html.lastIndexOf(tag, position));
    if (start < 0)
        return 0;
    const qsizetype end = html.indexOf(u'>', start);
    return end < 0 || end > position ? position : end + 1;
}

qsizetype cellEnd(const QString &html, qsizetype position)
{
    // Returns the nearest closing tag after the position, or the end of the text when there is
    // none.
    qsizetype end = html.size();
    for (const QString &tag : {QStringLiteral("</td>"), QStringLiteral("</th>"), QStringLiteral("</p>")}) {
        const qsizetype found = html.indexOf(tag, position);
        if (found >= 0)
            end = qMin(end, found);
    }
    return end;
}

struct Tag
{
    // Offsets of the whole placeholder, braces included.
    qsizetype at;
    qsizetype end;
    QChar kind; // '#', '^', '/', '!' or 0 for a value
    QString name;
};

QList<Tag> tagsOf(const QString &layout)
{
    QList<Tag> tags;
    // Matches {{x}}, {{{x}}} and the #, ^, /, ! and & forms, with the name trimmed of spaces. Both
    // & and a plain value get kind 0.
    static const QRegularExpression tag(QStringLiteral("\\{\\{\\{?([#^/!&]?)\\s*([^}]*?)\\s*\\}?\\}\\}"),
                                        QRegularExpression::DotMatchesEverythingOption);
    for (auto it = tag.globalMatch(layout); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString kind = match.captured(1);
        tags.append({match.capturedStart(), match.capturedEnd(), kind.isEmpty() || kind == u"&" ? QChar() : kind.at(0),
                     match.captured(2)});
    }
    return tags;
}

// The caption of a document field: the text before it in its cell, or
// the cell before (the grey caption cell); else the data's caption.
QString fieldCaption(const QString &layout, const Tag &tag, const ReportData &data)
{
    // Example: in a cell "保管员：{{x}}" the caption is "保管员". A value alone in its cell takes the
    // text of the grey cell before it on the same row.
    const qsizetype start = cellStart(layout, tag.at);
    const QString before = layout.mid(start, tag.at - start);
    // Text before the tag that holds another placeholder is not treated as a caption, so the
    // data's caption is used.
    if (!before.contains(QStringLiteral("{{"))) {
        const QString own = captionOf(plainText(before));
        if (!own.isEmpty())
            return own;
        const qsizetype previousEnd = layout.lastIndexOf(QStringLiteral("</td>"), start);
        const qsizetype rowStart = layout.lastIndexOf(QStringLiteral("<tr"), start);
        // The previous cell counts only if its </td> comes after this row's <tr, meaning it is on
        // the same row.
        if (previousEnd > rowStart) {
            const qsizetype previousStart = cellStart(layout, previousEnd);
            const QString cell = layout.mid(previousStart, previousEnd - previousStart);
            if (!cell.contains(QStringLiteral("{{"))) {
                const QString caption = captionOf(plainText(cell));
                if (!caption.isEmpty())
                    return caption;
            }
        }
    }
    return data.caption(tag.name);
}

// The header cells of the table in which a list starts: their captions and widths.
QList<PrintForm::Field> headerCells(const QString &layout, qsizetype listStart)
{
    // Collects every th or td between the last <table before the list's opening tag and that tag,
    // in order, with any width="N%". Names are left empty. takeColumn matches these cells by
    // position.
    QList<PrintForm::Field> cells;
    const qsizetype table = layout.lastIndexOf(QStringLiteral("<table"), listStart);
    if (table < 0)
        return cells;
    const QString head = layout.mid(table, listStart - table);
    static const QRegularExpression cell(QStringLiteral("<t[hd]([^>]*)>(.*?)</t[hd]>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression width(QStringLiteral("width=\"(\\d+)%\""));
    for (auto it = cell.globalMatch(head); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QRegularExpressionMatch percent = width.match(match.captured(1));
        cells.append({QString(), captionOf(plainText(match.captured(2))), percent.hasMatch() ? percent.captured(1).toInt() : 0,
                      false});
    }
    return cells;
}

bool isList(const QVariantMap &context, const QString &name)
{
    // Only a value held as a QVariantList in the context counts as a list. A name missing from the
    // context is not a list.
    return context.value(name).typeId() == QMetaType::QVariantList;
}

QStringList signaturesOf(const QString &layout)
{
    // A td or paragraph with no placeholder and no nested cell becomes a signature when its text
    // holds one of the signing words. Each signature is taken once, with its colons removed.
    QStringList signatures;
    static const QRegularExpression cell(QStringLiteral("<(td|p)[^>]*>(.*?)</\\1>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression signing(QStringLiteral("签字|签章|签名|盖章"));
    for (auto it = cell.globalMatch(layout); it.hasNext();) {
        const QString inner = it.next().captured(2);
        if (inner.contains(QStringLiteral("{{")) || inner.contains(QStringLiteral("<td")))
            continue;
        const QString text = captionOf(plainText(inner));
        if (signing.match(text).hasMatch() && !signatures.contains(text))
            signatures.append(text);
    }
    return signatures;
}

QString titleOf(const QString &layout)
{
    static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"), QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = title.match(layout);
    // Returns the first <title> text, trimmed, or empty text when there is no title.
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

// Reads a hand-written layout into a form, tag by tag.
class LayoutReader
{
public:
    // m_layout is a reference to the caller's string, so the reader must not outlive it. The
    // context is copied once, at construction.
    LayoutReader(const QString &layout, const ReportData &data)
        : m_layout(layout), m_data(data), m_context(data.context())
    {
    }

    // findRepeat must run before the tags are walked, because openList and openSection both skip
    // the repeated section.
    PrintForm form()
    {
        m_form.title = titleOf(m_layout);
        // Matches exactly the meta tag that toHtml writes for landscape.
        m_form.landscape = m_layout.contains(QStringLiteral("<meta name=\"orientation\" content=\"landscape\">"));
        m_form.signatures = signaturesOf(m_layout);
        const QList<Tag> tags = tagsOf(m_layout);
        findRepeat(tags);
        for (const Tag &tag : tags)
            take(tag);
        // With no field rows found the default is 2, and more than 3 caption cells on a row are
        // capped at 3.
        m_form.pairsPerRow = qBound(1, m_pairs == 0 ? 2 : m_pairs, 3);
        // Lists whose placeholders gave no columns are dropped from the form.
        m_form.lists.removeIf([](const PrintForm::List &list) { return list.columns.isEmpty(); });
        return m_form;
    }

private:
    // A list opened before anything else repeats the whole document.
    void findRepeat(const QList<Tag> &tags)
    {
        // Only the first tag that is not a comment decides. A {{#name}} whose name is a list
        // repeats the whole document, and any other first tag leaves repeatSection empty.
        for (const Tag &tag : tags) {
            if (tag.kind == u'!')
                continue;
            if (tag.kind == u'#' && isList(m_context, tag.name))
                m_form.repeatSection = tag.name;
            return;
        }
    }

    // The innermost open list (other than the repeated one).
    QString openList() const
    {
        // Searches from the innermost section outwards. Sections that are not lists, such as
        // NOT_FIRST or CELLS, are passed over.
        for (qsizetype i = m_open.size() - 1; i >= 0; --i) {
            if (m_open[i] != m_form.repeatSection && isList(m_context, m_open[i]))
                return m_open[i];
        }
        return {};
    }

    // Returns a pointer into m_form.lists, which stays valid only until the next append to that
    // list.
    PrintForm::List *listNamed(const QString &section)
    {
        for (PrintForm::List &list : m_form.lists) {
            if (list.section == section)
                return &list;
        }
        return nullptr;
    }

    void take(const Tag &tag)
    {
        // Comments and inverted sections add nothing to the form.
        if (tag.kind == u'!' || tag.kind == u'^')
            return;
        // A closing tag pops the innermost open section, whatever name it gives.
        if (tag.kind == u'/') {
            if (!m_open.isEmpty())
                m_open.removeLast();
        } else if (tag.kind == u'#') {
            openSection(tag);
        } else if (ListMachinery.contains(tag.name) || tag.name.endsWith(QStringLiteral("_COUNT"))) {
            return;
        } else if (PrintValues.contains(tag.name)) {
            takeLine(tag);
        } else if (!openList().isEmpty()) {
            takeColumn(tag, openList());
        } else {
            takeField(tag);
        }
    }

    void openSection(const Tag &tag)
    {
        // A section becomes a form list only at top level, when no list is already open. It must
        // also not be the repeated section and not a _COLUMNS helper. A list nested inside another
        // adds no list of its own.
        const QString list = openList();
        const bool machinery = tag.name.endsWith(QStringLiteral("_COLUMNS"));
        if (tag.name != m_form.repeatSection && isList(m_context, tag.name) && list.isEmpty() && !machinery)
            m_form.lists.append({tag.name, QString(), {}});
        PrintForm::List *target = listNamed(list);
        // Inside list X, a {{#CELLS}} section reads its columns from the context value
        // "X_COLUMNS", using each entry's NAME and CAPTION, with width 0.
        if (tag.name == u"CELLS" && target) {
            // A generic list: its columns are the data's own.
            for (const QVariant &head : m_context.value(list + QStringLiteral("_COLUMNS")).toList()) {
                const QVariantMap column = head.toMap();
                target->columns.append({column.value(QStringLiteral("NAME")).toString(),
                                        column.value(QStringLiteral("CAPTION")).toString(), 0, false});
            }
        }
        // Every section is pushed, so that its matching {{/…}} has an entry to pop.
        m_open.append(tag.name);
    }

    // The text holding printDate or userName: above the first bordered
    // table a header line, below it a footer line.
    void takeLine(const Tag &tag)
    {
        // The line is the whole text of the cell or paragraph, with tags stripped and placeholders
        // kept. "<p>{{printDate}}</p>" yields "{{printDate}}". A text that was already taken is
        // skipped, so two print values in one cell give one line.
        const qsizetype start = cellStart(m_layout, tag.at);
        static const QRegularExpression tagsOnly(QStringLiteral("<[^>]*>"));
        const QString text = m_layout.mid(start, cellEnd(m_layout, tag.at) - start)
                                 .remove(tagsOnly)
                                 .replace(QStringLiteral("&nbsp;"), QStringLiteral(" "))
                                 .trimmed();
        if (text.isEmpty() || m_form.headerLines.contains(text) || m_form.footerLines.contains(text))
            return;
        // The first border="1" anywhere in the layout marks the divide. With no bordered table,
        // every line becomes a header line.
        const qsizetype firstTable = m_layout.indexOf(QStringLiteral("border=\"1\""));
        (firstTable < 0 || tag.at < firstTable ? m_form.headerLines : m_form.footerLines).append(text);
    }

    // A list's column takes the caption and width of its header cell.
    void takeColumn(const Tag &tag, const QString &list)
    {
        PrintForm::List *target = listNamed(list);
        if (!target)
            return; // inside a list's machinery (its _COLUMNS)
        // The header cells come from the table that encloses the nearest {{#list}} before this
        // tag.
        const QList<PrintForm::Field> heads = headerCells(m_layout, m_layout.lastIndexOf(QStringLiteral("{{#") + list, tag.at));
        const qsizetype rowStart = m_layout.lastIndexOf(QStringLiteral("<tr"), tag.at);
        // The column index is the number of <td openings from the row's start up to the tag, less
        // one. A tag in the third cell gives 2 and so matches the third header cell.
        const int index = int(m_layout.mid(rowStart, tag.at - rowStart).count(QStringLiteral("<td"))) - 1;
        PrintForm::Field column{tag.name, m_data.caption(tag.name), 0, false};
        // A header cell's caption and width win when that cell has a caption. Otherwise the column
        // keeps the data's caption and width 0.
        if (index >= 0 && index < heads.size() && !heads[index].caption.isEmpty()) {
            column.caption = heads[index].caption;
            column.width = heads[index].width;
        }
        target->columns.append(column);
    }

    void takeField(const Tag &tag)
    {
        // Each field is taken once, at its first placeholder. title is skipped because the form's
        // title comes from <title>.
        if (m_seen.contains(tag.name) || tag.name == u"title")
            return;
        m_seen.append(tag.name);
        const qsizetype cellTag = m_layout.lastIndexOf(QStringLiteral("<td"), tag.at);
        // The field spans the whole row when the opening tag of the nearest <td before it has a
        // colspan attribute.
        const bool wholeRow = cellTag >= 0
                              && m_layout.mid(cellTag, m_layout.indexOf(u'>', cellTag) - cellTag).contains(QStringLiteral("colspan"));
        m_form.fields.append({tag.name, fieldCaption(m_layout, tag, m_data), 0, wholeRow});
        // Caption cells on the field's row so far: the pairs a row holds.
        const qsizetype rowStart = m_layout.lastIndexOf(QStringLiteral("<tr"), tag.at);
        const QString row = m_layout.mid(rowStart, cellEnd(m_layout, tag.at) - rowStart);
        // Counts the grey caption cells from the row's start to the end of this field's cell, and
        // keeps the largest count seen on any row. The value in the second pair of a row gives 2.
        m_pairs = qMax(m_pairs, int(row.count(QStringLiteral("bgcolor=\"#f2f2f2\""))));
    }

    const QString &m_layout;
    const ReportData &m_data;
    const QVariantMap m_context;
    PrintForm m_form;
    QStringList m_open; // sections around the current tag
    QStringList m_seen; // document fields taken
    // Stays 0 until a field row is seen, and form() then uses the default of 2.
    int m_pairs = 0;
};

} // namespace

QString PrintForm::toHtml() const
{
    // Kept within 1 to 3, as fieldsTable expects.
    const int pairs = qBound(1, pairsPerRow, 3);
    // The comment holds the JSON from just after its first newline up to "\n}}", the exact shape
    // fromHtml reads back.
    QString html = FormMarker + QStringLiteral("：在“修改打印格式”的“格式”页修改；这段注释记着表单，请勿改动。\n")
                   + QString::fromUtf8(formJson(*this)) + QStringLiteral("\n}}\n<html>\n<head><meta charset=\"utf-8\"><title>")
                   + escaped(title) + QStringLiteral("</title>");
    if (landscape)
        html += QStringLiteral("<meta name=\"orientation\" content=\"landscape\">");
    html += QStringLiteral("</head>\n<body>\n");
    // The repeated section wraps the whole body. The {{#NOT_FIRST}} part of the title's style adds
    // a page break before the title whenever that value is set.
    if (!repeatSection.isEmpty())
        html += QStringLiteral("{{#") + repeatSection + QStringLiteral("}}\n");
    html += QStringLiteral("<p align=\"center\" style=\"font-size: 20pt; font-weight: bold;");
    if (!repeatSection.isEmpty())
        html += QStringLiteral("{{#NOT_FIRST}} page-break-before: always;{{/NOT_FIRST}}");
    html += QStringLiteral("\">") + escaped(title) + QStringLiteral("</p>\n");
    html += lines(headerLines) + fieldsTable(fields, pairs);
    for (const List &list : lists)
        html += QStringLiteral("<p>&nbsp;</p>\n") + listTable(list);
    html += signatureRow(signatures) + lines(footerLines);
    // An inverted section prints a notice when the repeated list is empty, so the page is never
    // blank.
    if (!repeatSection.isEmpty()) {
        html += QStringLiteral("{{/") + repeatSection + QStringLiteral("}}\n{{^") + repeatSection
                + QStringLiteral("}}\n<p align=\"center\">（没有可打印的单据）</p>\n{{/") + repeatSection + QStringLiteral("}}\n");
    }
    return html + QStringLiteral("</body>\n</html>\n");
}

std::optional<PrintForm> PrintForm::fromHtml(const QString &layout)
{
    if (!layout.startsWith(FormMarker))
        return std::nullopt;
    // The JSON starts after the marker's line and ends before the first "\n}}". If either is
    // missing, there is no form.
    const qsizetype json = layout.indexOf(u'\n');
    const qsizetype end = layout.indexOf(QStringLiteral("\n}}"), json);
    if (json < 0 || end < 0)
        return std::nullopt;
    return formFromJson(layout.mid(json + 1, end - json - 1).toUtf8());
}

bool PrintForm::isGenerated(const QString &layout)
{
    // True only when the embedded form rewrites to exactly this layout. Any hand edit to the HTML
    // makes this false, even though read would still use the embedded form.
    const std::optional<PrintForm> form = fromHtml(layout);
    return form && form->toHtml() == layout;
}

PrintForm PrintForm::read(const QString &layout, const ReportData &data)
{
    // An embedded form always wins over whatever the HTML shows. Only a layout without one is
    // inferred tag by tag.
    if (const std::optional<PrintForm> form = fromHtml(layout))
        return *form;
    return LayoutReader(layout, data).form();
}
