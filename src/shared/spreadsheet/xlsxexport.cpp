/*
 * Writes .xlsx files with libxlsxwriter in three forms: a table of texts, a table of typed values
 * with a bold totals row, and a template with headers only. Every writer follows the same order.
 * open() makes the workbook and a single worksheet under a name made valid by excelSheetName,
 * formats are added to that workbook, cells are written, and close() puts the file on disk. An
 * early return drops the workbook through WorkbookPtr. Each failure returns false with a message
 * in *error that counts rows and columns from 1.
 */
#include "xlsxexport.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

#include <xlsxwriter.h>

#include <memory>

namespace {

constexpr qsizetype MaxSheetNameLength = 31;
constexpr double DefaultColumnWidth = 15;

// Dropping a workbook that was not closed writes nothing, so a failed export leaves no
// half-written file behind.
struct WorkbookDeleter {
    void operator()(lxw_workbook *workbook) const { lxw_workbook_free(workbook); }
};
using WorkbookPtr = std::unique_ptr<lxw_workbook, WorkbookDeleter>;

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

QString libraryError(lxw_error code)
{
    return QString::fromUtf8(lxw_strerror(code));
}

lxw_format *textFormat(lxw_workbook *workbook)
{
    lxw_format *format = workbook_add_format(workbook);
    // "@" makes Excel treat the cells as text, including cells typed into later; text wrap breaks
    // long text inside the column width.
    format_set_num_format(format, "@");
    format_set_text_wrap(format);
    return format;
}

// Nothing touches the disk before workbook_close, so the file error shows up only there.
bool close(WorkbookPtr workbook, const QString &path, QString *error)
{
    // release() is used because workbook_close takes over the workbook, so the unique_ptr must not
    // free it a second time.
    const lxw_error result = workbook_close(workbook.release());
    if (result != LXW_NO_ERROR)
        return fail(error, QStringLiteral("无法写入文件“%1”：%2").arg(path, libraryError(result)));
    return true;
}

bool open(const QString &path, const QString &sheetName, WorkbookPtr *workbook,
          lxw_worksheet **sheet, QString *error)
{
    // reset() frees any workbook already held. When adding the sheet fails, the new workbook stays
    // in *workbook, and the caller's pointer drops it.
    workbook->reset(workbook_new(QFile::encodeName(path).constData()));
    if (!*workbook)
        return fail(error, QStringLiteral("无法创建工作簿“%1”").arg(path));
    *sheet = workbook_add_worksheet(workbook->get(), excelSheetName(sheetName).toUtf8().constData());
    // The error names the title as it was passed, while the sheet itself got the name that
    // excelSheetName made.
    if (!*sheet)
        return fail(error, QStringLiteral("无法创建工作表“%1”").arg(sheetName));
    return true;
}

// Excel reads "_x0041_" in a cell as "A"; escaping the underscore keeps such text literal.
// libxlsxwriter escapes control characters itself but not this.
QString escapeText(const QString &text)
{
    // Most text has no "_x", so the pattern runs only when it can match. Example: "_x0041_"
    // becomes "_x005F_x0041_", which Excel shows as typed.
    if (!text.contains(u"_x"))
        return text;
    static const QRegularExpression pattern(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
    return QString(text).replace(pattern, QStringLiteral("_x005F_\\1"));
}

bool writeCell(lxw_worksheet *sheet, int row, int column, const QString &text,
               lxw_format *format, QString *error)
{
    const lxw_error result = worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column),
                                                    escapeText(text).toUtf8().constData(), format);
    if (result != LXW_NO_ERROR)
        return fail(error, QStringLiteral("第 %1 行第 %2 列无法写入：%3")
                               .arg(row + 1).arg(column + 1).arg(libraryError(result)));
    return true;
}

// The cell formats of a typed sheet, made once per workbook.
struct ValueFormats {
    lxw_format *text;
    lxw_format *amount;
    lxw_format *whole;
    lxw_format *date;
    lxw_format *dateTime;

    // Each ValueFormats adds five formats to the workbook; the bold set is for the totals row.
    explicit ValueFormats(lxw_workbook *workbook, bool bold = false)
        : text(workbook_add_format(workbook)), amount(workbook_add_format(workbook)),
          whole(workbook_add_format(workbook)), date(workbook_add_format(workbook)),
          dateTime(workbook_add_format(workbook))
    {
        format_set_num_format(text, "@");
        format_set_num_format(amount, "#,##0.00");
        format_set_num_format(whole, "0");
        format_set_num_format(date, "yyyy-mm-dd");
        format_set_num_format(dateTime, "yyyy-mm-dd hh:mm:ss");
        if (bold) {
            for (lxw_format *format : {text, amount, whole, date, dateTime})
                format_set_bold(format);
        }
    }
};

lxw_datetime toExcel(const QDateTime &moment)
{
    const QDate day = moment.date();
    const QTime time = moment.time();
    // Milliseconds are kept as a fraction of the second, so 12:30:15.250 gives 15.25 seconds. The
    // date and time fields are taken as the QDateTime holds them.
    return {day.year(), day.month(), day.day(), time.hour(), time.minute(),
            time.second() + time.msec() / 1000.0};
}

bool writeValue(lxw_worksheet *sheet, int row, int column, const QVariant &value,
                const ValueFormats &formats, QString *error)
{
    const lxw_row_t r = lxw_row_t(row);
    const lxw_col_t c = lxw_col_t(column);
    lxw_error result = LXW_NO_ERROR;
    // The stored type picks the format: floating values get two decimals with thousands
    // separators, and integers are written as numbers shown without decimals.
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return true; // nothing, not a blank
    case QMetaType::Double:
    case QMetaType::Float:
        result = worksheet_write_number(sheet, r, c, value.toDouble(), formats.amount);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        result = worksheet_write_number(sheet, r, c, value.toDouble(), formats.whole);
        break;
    case QMetaType::QDate: {
        // A date is written as its midnight, so only the date format sets it apart from a moment.
        lxw_datetime moment = toExcel(value.toDate().startOfDay());
        result = worksheet_write_datetime(sheet, r, c, &moment, formats.date);
        break;
    }
    case QMetaType::QDateTime: {
        lxw_datetime moment = toExcel(value.toDateTime());
        result = worksheet_write_datetime(sheet, r, c, &moment, formats.dateTime);
        break;
    }
    default: {
        // Any other type goes through toString; if that gives empty text, the cell is left
        // unwritten, just like an invalid value.
        const QString text = value.toString();
        if (text.isEmpty())
            return true;
        return writeCell(sheet, row, column, text, formats.text, error);
    }
    }
    if (result != LXW_NO_ERROR)
        return fail(error, QStringLiteral("第 %1 行第 %2 列无法写入：%3")
                               .arg(row + 1).arg(column + 1).arg(libraryError(result)));
    return true;
}

} // namespace

// Makes a title usable as a sheet name. Forbidden characters become underscores, so "a/b:c" turns
// into "a_b_c", and the result is cut to 31 UTF-16 units.
QString excelSheetName(const QString &title)
{
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    QString name = title;
    for (QChar &c : name) {
        if (forbidden.contains(c))
            c = u'_';
    }
    if (name.size() > MaxSheetNameLength) {
        name.truncate(MaxSheetNameLength);
        // Cutting may leave half of a surrogate pair at the end; that half is dropped so no broken
        // character remains.
        if (name.back().isHighSurrogate())
            name.chop(1);
    }
    // Apostrophes are stripped after the cut, so the name may end up shorter than 31 units.
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    while (name.endsWith(u'\''))
        name.chop(1);
    // Excel keeps this name for its own change-history sheet.
    if (name.compare(u"History", Qt::CaseInsensitive) == 0)
        name.append(u'_');
    // An empty title, or one made only of spaces or apostrophes, falls back to "Sheet1".
    if (name.trimmed().isEmpty())
        return QStringLiteral("Sheet1");
    return name;
}

bool writeXlsx(const SheetTable &table, const QString &path, QString *error)
{
    WorkbookPtr workbook;
    lxw_worksheet *sheet = nullptr;
    if (!open(path, table.name, &workbook, &sheet, error))
        return false;

    lxw_format *format = textFormat(workbook.get());
    // With no headers there is no column range to set, since the last index would be -1.
    if (!table.headers.isEmpty())
        worksheet_set_column(sheet, 0, lxw_col_t(table.headers.size() - 1), DefaultColumnWidth, format);

    for (int column = 0; column < table.headers.size(); ++column) {
        if (!writeCell(sheet, 0, column, table.headers.at(column), format, error))
            return false;
    }
    for (int row = 0; row < table.rows.size(); ++row) {
        const QStringList &cells = table.rows.at(row);
        // Cells beyond the header width are still written, in the same text format.
        for (int column = 0; column < cells.size(); ++column) {
            if (!writeCell(sheet, row + 1, column, cells.at(column), format, error))
                return false;
        }
    }
    return close(std::move(workbook), path, error);
}

bool writeTypedXlsx(const ValueSheet &table, const QString &path, QString *error)
{
    WorkbookPtr workbook;
    lxw_worksheet *sheet = nullptr;
    if (!open(path, table.name, &workbook, &sheet, error))
        return false;

    const ValueFormats cells(workbook.get());
    const ValueFormats totals(workbook.get(), true);
    lxw_format *header = workbook_add_format(workbook.get());
    format_set_bold(header);
    // No default format is set on the columns, so each typed cell keeps the format that writeValue
    // gives it.
    if (!table.headers.isEmpty())
        worksheet_set_column(sheet, 0, lxw_col_t(table.headers.size() - 1), DefaultColumnWidth, nullptr);

    for (int column = 0; column < table.headers.size(); ++column) {
        if (!writeCell(sheet, 0, column, table.headers.at(column), header, error))
            return false;
    }
    int row = 1;
    for (const QVariantList &values : table.rows) {
        for (int column = 0; column < values.size(); ++column) {
            if (!writeValue(sheet, row, column, values.at(column), cells, error))
                return false;
        }
        ++row;
    }
    // Totals go on the row after the last data row. With three data rows they land on row 4, which
    // is the fifth line of the sheet. Empty totals write nothing.
    for (int column = 0; column < table.totals.size(); ++column) {
        if (!writeValue(sheet, row, column, table.totals.at(column), totals, error))
            return false;
    }
    return close(std::move(workbook), path, error);
}

bool writeTemplateXlsx(const QString &sheetName, const QList<SheetColumn> &columns,
                       const QString &path, QString *error)
{
    WorkbookPtr workbook;
    lxw_worksheet *sheet = nullptr;
    if (!open(path, sheetName, &workbook, &sheet, error))
        return false;

    lxw_format *format = textFormat(workbook.get());
    lxw_format *redFormat = textFormat(workbook.get());
    format_set_font_color(redFormat, LXW_COLOR_RED);

    // Each column gets its own width and the text format, and headers marked red use the red font;
    // no data rows are written.
    for (int column = 0; column < columns.size(); ++column) {
        const SheetColumn &definition = columns.at(column);
        worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), definition.width, format);
        if (!writeCell(sheet, 0, column, definition.header, definition.red ? redFormat : format,
                       error))
            return false;
    }
    return close(std::move(workbook), path, error);
}
