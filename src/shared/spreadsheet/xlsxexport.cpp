#include "xlsxexport.h"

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
    format_set_num_format(format, "@");
    format_set_text_wrap(format);
    return format;
}

// Nothing touches the disk before workbook_close, so the file error shows up only there.
bool close(WorkbookPtr workbook, const QString &path, QString *error)
{
    const lxw_error result = workbook_close(workbook.release());
    if (result != LXW_NO_ERROR)
        return fail(error, QStringLiteral("无法写入文件“%1”：%2").arg(path, libraryError(result)));
    return true;
}

bool open(const QString &path, const QString &sheetName, WorkbookPtr *workbook,
          lxw_worksheet **sheet, QString *error)
{
    workbook->reset(workbook_new(QFile::encodeName(path).constData()));
    if (!*workbook)
        return fail(error, QStringLiteral("无法创建工作簿“%1”").arg(path));
    *sheet = workbook_add_worksheet(workbook->get(), excelSheetName(sheetName).toUtf8().constData());
    if (!*sheet)
        return fail(error, QStringLiteral("无法创建工作表“%1”").arg(sheetName));
    return true;
}

// Excel reads "_x0041_" in a cell as "A"; escaping the underscore keeps such text literal.
// libxlsxwriter escapes control characters itself but not this.
QString escapeText(const QString &text)
{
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

} // namespace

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
        if (name.back().isHighSurrogate())
            name.chop(1);
    }
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    while (name.endsWith(u'\''))
        name.chop(1);
    // Excel keeps this name for its own change-history sheet.
    if (name.compare(u"History", Qt::CaseInsensitive) == 0)
        name.append(u'_');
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
    if (!table.headers.isEmpty())
        worksheet_set_column(sheet, 0, lxw_col_t(table.headers.size() - 1), DefaultColumnWidth, format);

    for (int column = 0; column < table.headers.size(); ++column) {
        if (!writeCell(sheet, 0, column, table.headers.at(column), format, error))
            return false;
    }
    for (int row = 0; row < table.rows.size(); ++row) {
        const QStringList &cells = table.rows.at(row);
        for (int column = 0; column < cells.size(); ++column) {
            if (!writeCell(sheet, row + 1, column, cells.at(column), format, error))
                return false;
        }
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

    for (int column = 0; column < columns.size(); ++column) {
        const SheetColumn &definition = columns.at(column);
        worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), definition.width, format);
        if (!writeCell(sheet, 0, column, definition.header, definition.red ? redFormat : format,
                       error))
            return false;
    }
    return close(std::move(workbook), path, error);
}
