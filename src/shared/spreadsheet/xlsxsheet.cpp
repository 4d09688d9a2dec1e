/*
 * Reads one worksheet of an .xlsx archive into a SheetGrid and, if asked, into per-cell type and
 * number-format records. readXlsxSheet opens the archive through ZipReader and finds the workbook
 * part from the package-root relationships, falling back to xl/workbook.xml. It looks up the named
 * sheet's relationship id in the workbook XML and resolves that id through the workbook's
 * relationships to a worksheet part. It then loads every shared-strings part, and the styles
 * part's number formats only when cells are wanted. SheetParser then streams the sheetData rows
 * and cells using those lists. Part names are always resolved to full archive paths before they
 * are read, and each lookup or parse failure becomes a localized error message.
 */
#include "xlsxsheet.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

#include "sheetgrid.h"
#include "zipreader.h"

using namespace Qt::StringLiterals;

namespace {

// Excel's sheet limits: a row or column index outside 0 to limit-1 makes the sheet count as
// corrupt.
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;

// One entry of a .rels part; only targets inside the archive are kept, in maps keyed by the
// entry's Id.
struct Relationship {
    QString type;
    QString target; // full part name inside the archive
};

// Stores the message only when the caller passed somewhere to put it, and returns false so callers
// can write "return fail(...)".
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

QString corrupt(const QString &part)
{
    return QStringLiteral("工作簿已损坏（%1）").arg(part);
}

// Types differ between the transitional and strict schemas; only their last word agrees.
bool hasType(const Relationship &relationship, QStringView kind)
{
    // The slash anchors the match to the whole last segment, so a kind is not matched by a type
    // that merely ends with the same letters.
    return relationship.type.endsWith(u'/' + kind.toString());
}

// Everything up to and including the last slash, e.g. "xl/worksheets/sheet1.xml" gives
// "xl/worksheets/"; a name without a slash, such as the empty package root, gives an empty folder.
QString folderOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

// A leading slash means the target counts from the archive root, so the slash is dropped;
// otherwise it counts from the source's folder, e.g. source "xl/workbook.xml" with target
// "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", and cleanPath folds any "../" steps.
QString resolveTarget(const QString &sourcePart, const QString &target)
{
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(folderOf(sourcePart) + target);
}

// For "xl/workbook.xml" this gives "xl/_rels/workbook.xml.rels"; for the empty source used for the
// package root, both folder and file are empty, which gives "_rels/.rels".
QString relationshipsPart(const QString &sourcePart)
{
    const QString file = sourcePart.mid(folderOf(sourcePart).size());
    return folderOf(sourcePart) + u"_rels/" + file + u".rels";
}

QHash<QString, Relationship> readRelationships(const ZipReader &zip, const QString &sourcePart)
{
    QHash<QString, Relationship> relationships;
    const std::optional<QByteArray> data = zip.read(relationshipsPart(sourcePart));
    // A missing .rels part yields an empty map rather than an error, so callers see it as "no such
    // relationship".
    if (!data)
        return relationships;
    QXmlStreamReader xml(*data);
    while (xml.readNextStartElement()) {
        // Relationships is the root element: continue descends into it instead of skipping it.
        // Every other element, Relationship included, is skipped after use, so the reader stays at
        // sibling level. A repeated Id replaces the earlier entry.
        if (xml.name() == u"Relationships")
            continue;
        if (xml.name() == u"Relationship") {
            const QXmlStreamAttributes attributes = xml.attributes();
            if (attributes.value("TargetMode"_L1) != u"External") {
                relationships.insert(attributes.value("Id"_L1).toString(),
                                     {attributes.value("Type"_L1).toString(),
                                      resolveTarget(sourcePart, attributes.value("Target"_L1).toString())});
            }
        }
        xml.skipCurrentElement();
    }
    return relationships;
}

// The root's officeDocument relationship names the workbook. The usual path is tried only when no
// such relationship points at an existing part. An empty result means the archive is not a
// workbook.
QString findWorkbookPart(const ZipReader &zip)
{
    const QHash<QString, Relationship> relationships = readRelationships(zip, QString());
    for (const Relationship &relationship : relationships) {
        if (hasType(relationship, u"officeDocument") && zip.contains(relationship.target))
            return relationship.target;
    }
    const QString usual = QStringLiteral("xl/workbook.xml");
    return zip.contains(usual) ? usual : QString();
}

// Text escapes such as _x000D_ stand for characters XML cannot carry.
QString unescapeText(const QString &text)
{
    // Text without "_x" cannot hold an escape and is returned unchanged.
    if (!text.contains(u"_x"))
        return text;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString result;
    qsizetype last = 0;
    // Copies the text between matches and replaces each match with the code unit its four hex
    // digits give, e.g. "a_x000D_b" becomes a, carriage return, b.
    for (const QRegularExpressionMatch &match : escape.globalMatch(text)) {
        result += QStringView(text).mid(last, match.capturedStart() - last);
        result += QChar(char16_t(match.capturedView(1).toUShort(nullptr, 16)));
        last = match.capturedEnd();
    }
    result += QStringView(text).mid(last);
    return result;
}

// Concatenates every <t> at this level and, by recursion, inside <r> runs. Anything else, such as
// run properties or <rPh>, is skipped whole together with any <t> it contains.
QString readRuns(QXmlStreamReader &xml)
{
    QString text;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"t")
            text += xml.readElementText();
        else if (xml.name() == u"r")
            text += readRuns(xml);
        else
            xml.skipCurrentElement();
    }
    return text;
}

// The text of a string item (<si> or <is>): plain <t> or rich-text runs, without the
// phonetic guides (<rPh>) that East Asian Excel adds.
QString readStringItem(QXmlStreamReader &xml)
{
    return unescapeText(readRuns(xml));
}

// Appends in document order, because cells refer to shared strings by position. It adds to
// whatever the list already holds. The root must be <sst>, and an XML error anywhere fails the
// whole part.
bool readSharedStrings(const QByteArray &data, QStringList *strings)
{
    QXmlStreamReader xml(data);
    if (!xml.readNextStartElement() || xml.name() != u"sst")
        return false;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"si")
            strings->append(readStringItem(xml));
        else
            xml.skipCurrentElement();
    }
    return !xml.hasError();
}

// Column index from a reference such as "C7"; -1 when it has no letters.
int columnOf(QStringView reference)
{
    int column = 0;
    qsizetype i = 0;
    // Letters form a base-26 number with A=1, e.g. "AB12": A gives 1, then B gives 1*26+2 = 28,
    // returned as index 27. Checking after each letter keeps a long run of letters from
    // overflowing; "XFD" reaches exactly 16384 (index 16383), "XFE" is rejected.
    for (; i < reference.size() && reference.at(i).isLetter(); ++i) {
        const char16_t letter = reference.at(i).toUpper().unicode();
        // isLetter also accepts non-Latin letters, which are refused here rather than mapped to a
        // column.
        if (letter < u'A' || letter > u'Z')
            return -1;
        column = column * 26 + (letter - u'A' + 1);
        if (column > MaxColumns)
            return -1;
    }
    // A reference with no leading letters, e.g. "12", has no column; the digits after the letters
    // are not looked at.
    return i == 0 ? -1 : column - 1;
}

// Excel's built-in number formats that the files name only by number.
QString builtInFormat(int id)
{
    // Ids not listed here fall back to General, so cells using them are treated as numbers, not
    // dates.
    switch (id) {
    case 0: return QStringLiteral("General");
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 14: return QStringLiteral("mm-dd-yy");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("m/d/yy h:mm");
    case 49: return QStringLiteral("@");
    default: return QStringLiteral("General");
    }
}

// The number format of each cell style (cellXfs), by the style's index.
QStringList readStyleFormats(const QByteArray &data)
{
    // Custom <numFmt> codes are collected as they are met, and a custom id takes precedence over a
    // built-in one. Each <xf> under cellXfs appends one entry, so a cell's s attribute indexes
    // this list directly; an xf without numFmtId reads as 0, General.
    QHash<int, QString> custom;
    QStringList formats;
    QXmlStreamReader xml(data);
    // Every start element in the document is visited, so numFmt is found at whatever depth it
    // sits.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"numFmt") {
            custom.insert(xml.attributes().value("numFmtId"_L1).toInt(),
                          xml.attributes().value("formatCode"_L1).toString());
        } else if (xml.name() == u"cellXfs") {
            while (xml.readNextStartElement()) {
                if (xml.name() == u"xf") {
                    const int id = xml.attributes().value("numFmtId"_L1).toInt();
                    formats.append(custom.value(id, builtInFormat(id)));
                }
                xml.skipCurrentElement();
            }
        }
    }
    return formats;
}

bool isDateFormat(const QString &format)
{
    // Quoted text and colours aside, a date format counts days or years.
    QString code = format;
    static const QRegularExpression literals(QStringLiteral(R"("[^"]*"|\[[^\]]*\])"));
    // Removing quoted text and bracketed sections first matters: "[Red]0.00" has a d only inside
    // brackets and so is not a date, while "yyyy-mm-dd" keeps its y and d. An h makes time formats
    // count too.
    code.remove(literals);
    return code.contains(u'y', Qt::CaseInsensitive) || code.contains(u'd', Qt::CaseInsensitive)
           || code.contains(u'h', Qt::CaseInsensitive);
}

// One parse of one worksheet. The struct holds the shared strings and the output grid. error
// collects a bad shared-string index that the XML reader does not see; parsing goes on, but parse
// then reports failure. cells and styleFormats matter only when the caller wants per-cell records.
struct SheetParser {
    const QStringList &sharedStrings;
    SheetGrid *grid;
    QString error;
    SheetCells *cells = nullptr;
    QStringList styleFormats = {};

    bool parse(const QByteArray &data)
    {
        QXmlStreamReader xml(data);
        // The root must be <worksheet>; children other than sheetData are skipped whole.
        if (!xml.readNextStartElement() || xml.name() != u"worksheet")
            return false;
        while (xml.readNextStartElement()) {
            if (xml.name() == u"sheetData")
                readRows(xml);
            else
                xml.skipCurrentElement();
        }
        return !xml.hasError() && error.isEmpty();
    }

    void readRows(QXmlStreamReader &xml)
    {
        int row = -1;
        while (xml.readNextStartElement()) {
            if (xml.name() != u"row") {
                xml.skipCurrentElement();
                continue;
            }
            const QStringView number = xml.attributes().value("r"_L1);
            // A row without r follows the previous one, starting from row 0. r is 1-based, e.g.
            // r="5" gives index 4. A non-numeric r converts to 0 and so to -1, which is rejected.
            row = number.isEmpty() ? row + 1 : number.toInt() - 1;
            if (row < 0 || row >= MaxRows) {
                // raiseError puts the reader into its error state, which ends the outer loops and
                // makes parse return false.
                xml.raiseError(QStringLiteral("bad row"));
                return;
            }
            readCells(xml, row);
        }
    }

    void readCells(QXmlStreamReader &xml, int row)
    {
        int column = -1;
        while (xml.readNextStartElement()) {
            if (xml.name() != u"c") {
                xml.skipCurrentElement();
                continue;
            }
            const QXmlStreamAttributes attributes = xml.attributes();
            const QStringView reference = attributes.value("r"_L1);
            // The same rule applies per cell: a cell without r takes the next column. column
            // restarts at -1 in each row, so an unlabelled first cell lands in column 0.
            column = reference.isEmpty() ? column + 1 : columnOf(reference);
            if (column < 0 || column >= MaxColumns) {
                xml.raiseError(QStringLiteral("bad cell reference"));
                return;
            }
            const QString type = attributes.value("t"_L1).toString();
            const QString text = readCell(xml, type);
            // The grid is given every cell's text, empty included; record keeps only non-empty
            // cells.
            grid->set(row, column, text);
            if (cells)
                record(row, column, type, attributes.value("s"_L1).toInt(), text);
        }
    }

    // A missing or out-of-range style index falls back to General. The types s, inlineStr and str
    // are text. Any other type, an absent one included, is a Date when its format looks like one
    // (e.g. built-in 14, "mm-dd-yy"), else a Number. Rows and columns grow on demand, so skipped
    // positions stay default SheetCells.
    void record(int row, int column, const QString &type, int style, const QString &text)
    {
        if (text.isEmpty())
            return;
        SheetCell cell;
        cell.text = text;
        cell.numberFormat = style >= 0 && style < styleFormats.size() ? styleFormats.at(style)
                                                                      : QStringLiteral("General");
        if (type == u"s" || type == u"inlineStr" || type == u"str")
            cell.type = SheetCell::Type::Text;
        else if (type == u"b")
            cell.type = SheetCell::Type::Boolean;
        else if (type == u"e")
            cell.type = SheetCell::Type::Error;
        else
            cell.type = isDateFormat(cell.numberFormat) ? SheetCell::Type::Date : SheetCell::Type::Number;
        if (cells->size() <= row)
            cells->resize(row + 1);
        QList<SheetCell> &line = (*cells)[row];
        if (line.size() <= column)
            line.resize(column + 1);
        line[column] = cell;
    }

    QString readCell(QXmlStreamReader &xml, const QString &type)
    {
        QString value;
        QString inlineText;
        // <v> and <is> are both collected first; the type attribute then decides which one is the
        // value.
        while (xml.readNextStartElement()) {
            if (xml.name() == u"v")
                value = xml.readElementText();
            else if (xml.name() == u"is")
                inlineText = readStringItem(xml);
            else
                xml.skipCurrentElement();
        }
        if (type == u"inlineStr")
            return inlineText;
        // A cell with no <v> has empty text, whatever its type.
        if (value.isEmpty())
            return QString();
        // A shared-string cell holds an index, e.g. <v>3</v> is the fourth string. A non-numeric
        // or out-of-range index records the error and yields empty text.
        if (type == u"s") {
            bool ok = false;
            const int index = value.toInt(&ok);
            if (!ok || index < 0 || index >= sharedStrings.size()) {
                error = QStringLiteral("bad shared string");
                return QString();
            }
            return sharedStrings.at(index);
        }
        if (type == u"b")
            return value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        // A formula's string result may carry the same _xHHHH_ escapes as shared strings.
        if (type == u"str")
            return unescapeText(value);
        // Plain numbers are parsed and rendered through numberText; a value that does not parse as
        // a double is kept as written.
        if (type.isEmpty() || type == u"n") {
            bool ok = false;
            const double number = value.toDouble(&ok);
            return ok ? numberText(number) : value;
        }
        return value; // "e" (error such as #N/A) and "d" (ISO date) read as they are
    }
};

} // namespace

bool readXlsxSheet(const QString &path, const QString &sheetName, SheetGrid *grid,
                   QString *foundName, QString *error, SheetCells *cells)
{
    // The same message is used for an archive that cannot be opened and for one with no workbook
    // part.
    const QString notWorkbook = QStringLiteral("“%1”不是 Excel 工作簿").arg(path);
    ZipReader zip(path);
    if (!zip.isOpen())
        return fail(error, notWorkbook);
    const QString workbookPart = findWorkbookPart(zip);
    if (workbookPart.isEmpty())
        return fail(error, notWorkbook);
    // zip.read fills in its own error message.
    const std::optional<QByteArray> workbook = zip.read(workbookPart, error);
    if (!workbook)
        return false;

    QString relationshipId;
    QXmlStreamReader xml(*workbook);
    // Stops at the first sheet whose name matches ignoring case, because the loop ends as soon as
    // an id is found.
    while (!xml.atEnd() && relationshipId.isEmpty()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"sheet")
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (attributes.value("name"_L1).compare(sheetName, Qt::CaseInsensitive) != 0)
            continue;
        *foundName = attributes.value("name"_L1).toString();
        // r:id; its namespace differs between the transitional and strict schemas.
        for (const QXmlStreamAttribute &attribute : attributes) {
            // The id is matched by local name with any non-empty namespace, so a plain unprefixed
            // id attribute is not taken.
            if (attribute.name() == u"id" && !attribute.namespaceUri().isEmpty())
                relationshipId = attribute.value().toString();
        }
        // A matching sheet without a relationship id counts as a damaged workbook.
        if (relationshipId.isEmpty())
            return fail(error, corrupt(workbookPart));
    }
    if (xml.hasError())
        return fail(error, corrupt(workbookPart));
    if (relationshipId.isEmpty())
        return fail(error, QStringLiteral("工作簿中没有名为“%1”的工作表").arg(sheetName));

    const QHash<QString, Relationship> relationships = readRelationships(zip, workbookPart);
    const auto sheet = relationships.constFind(relationshipId);
    if (sheet == relationships.cend())
        return fail(error, corrupt(workbookPart));
    // The relationship exists but is of another kind, such as a chart sheet, so there are no cells
    // to read.
    if (!hasType(*sheet, u"worksheet"))
        return fail(error, QStringLiteral("“%1”不是数据工作表").arg(*foundName));

    QStringList sharedStrings;
    // Every sharedStrings relationship is read into one list. Unlike styles, an unreadable or
    // malformed part here fails the whole read.
    for (const Relationship &relationship : relationships) {
        if (!hasType(relationship, u"sharedStrings"))
            continue;
        const std::optional<QByteArray> data = zip.read(relationship.target, error);
        if (!data)
            return false;
        if (!readSharedStrings(*data, &sharedStrings))
            return fail(error, corrupt(relationship.target));
    }

    QStringList styleFormats;
    // Styles are needed only for typed cells. A styles part that cannot be read leaves
    // styleFormats empty, so every cell is General, and the read still succeeds.
    if (cells) {
        for (const Relationship &relationship : relationships) {
            if (!hasType(relationship, u"styles"))
                continue;
            if (const std::optional<QByteArray> data = zip.read(relationship.target, error))
                styleFormats = readStyleFormats(*data);
        }
    }

    const std::optional<QByteArray> sheetData = zip.read(sheet->target, error);
    if (!sheetData)
        return false;
    // Aggregate initialisation in member order: shared strings, grid, empty error, cells, formats.
    SheetParser parser{sharedStrings, grid, {}, cells, styleFormats};
    // Any parse failure, a bad shared-string index included, is reported as a damaged worksheet
    // part.
    if (!parser.parse(*sheetData))
        return fail(error, corrupt(sheet->target));
    return true;
}
