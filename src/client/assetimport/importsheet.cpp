/*
 * Reads an import file into a SheetTable, then matches its headers to importFields() entries and
 * keeps the non-blank data rows with their line numbers. readImportSheet picks the CSV reader or
 * the workbook reader by the file's extension. Workbooks are tried sheet name by sheet name.
 * mapImportSheet builds a local ImportSheet and assigns it to *sheet only on success, so a failure
 * leaves the caller's sheet untouched. Reasons travel as text through an optional QString pointer.
 */
#include "importsheet.h"

#include <QFileInfo>

#include "csvsheet.h"
#include "importfields.h"
#include "sheetreader.h"

namespace {

// Lets each failure path set the optional message and return false in one statement.
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// Only a missing-sheet failure moves on to the next name; any other read error stops at once with
// its own reason. When no name matches, the message lists every name, quoted, with the last one
// joined by "或".
bool readWorkbook(const QString &path, SheetTable *table, QString *error)
{
    for (const QString &name : importSheetNames()) {
        QString why;
        if (readSheet(path, name, table, &why))
            return true;
        if (!why.startsWith(QStringLiteral("工作簿中没有名为")))
            return fail(error, why);
    }
    QStringList quoted;
    for (const QString &name : importSheetNames())
        quoted << u'“' + name + u'”';
    const QString last = quoted.takeLast();
    return fail(error, QStringLiteral("工作簿中没有名为%1或%2的工作表").arg(quoted.join(u'、'), last));
}

// A row with no cells, or with only whitespace cells, counts as blank.
bool blank(const QStringList &row)
{
    return std::all_of(row.begin(), row.end(), [](const QString &cell) { return cell.trimmed().isEmpty(); });
}

} // namespace

// Gives an empty string when the field has no column, and also when the row is shorter than the
// column, through value().
QString ImportSheet::cell(int row, int field) const
{
    const int column = columnOfField.value(field, -1);
    return column < 0 ? QString() : rows.at(row).value(column);
}

QStringList importSheetNames()
{
    // Then the first sheet's usual names in Excel, WPS and LibreOffice.
    return {QStringLiteral("资产导入"), QStringLiteral("资产登记查询"), QStringLiteral("Sheet1"), QStringLiteral("工作表1")};
}

bool mapImportSheet(const SheetTable &table, ImportSheet *sheet, QString *error)
{
    const QList<ImportField> &fields = importFields();
    ImportSheet mapped;
    // Every field starts at -1, meaning absent.
    mapped.columnOfField = QList<int>(fields.size(), -1);
    for (int column = 0; column < table.headers.size(); ++column) {
        const QString header = table.headers.at(column).trimmed();
        if (header.isEmpty())
            continue;
        const int field = importFieldIndex(header);
        // The first column carrying a field's caption wins. Later duplicates and unknown headers
        // are reported as ignored, while empty headers are skipped silently.
        if (field < 0 || mapped.columnOfField[field] >= 0) {
            mapped.ignoredHeaders << header;
            continue;
        }
        mapped.columnOfField[field] = column;
    }
    QStringList missing;
    for (int field = 0; field < fields.size(); ++field) {
        if (fields[field].required && mapped.columnOfField[field] < 0)
            missing << fields[field].caption;
    }
    if (!missing.isEmpty())
        return fail(error, QStringLiteral("文件缺少必填的列：%1").arg(missing.join(QStringLiteral("、"))));
    for (int row = 0; row < table.rows.size(); ++row) {
        if (blank(table.rows.at(row)))
            continue;
        mapped.rows << table.rows.at(row);
        mapped.rowNumbers << row + 2;
    }
    *sheet = std::move(mapped);
    return true;
}

bool readImportSheet(const QString &path, ImportSheet *sheet, QString *error)
{
    SheetTable table;
    const bool read = QFileInfo(path).suffix().compare(u"csv", Qt::CaseInsensitive) == 0
                          ? readCsvSheet(path, &table, error)
                          : readWorkbook(path, &table, error);
    if (!read)
        return false;
    if (!mapImportSheet(table, sheet, error))
        return false;
    // The path is set only after mapping succeeds.
    sheet->path = path;
    return true;
}
