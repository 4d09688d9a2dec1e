/*
 * Builds the import template workbook with libxlsxwriter. One sheet has a header row with one
 * caption per importFields() entry, and the other lists each field's fill-in rule beside columns
 * of the names valid in the given ImportReference. A unique_ptr owns the workbook handle so that
 * every early return frees it. The handle is released only when workbook_close takes it over, and
 * that call writes the file.
 */
#include "importtemplate.h"

#include <QFile>
#include <QStringList>

#include <xlsxwriter.h>

#include <memory>

#include "depreciation.h"
#include "importfields.h"
#include "importreference.h"

namespace {

// Frees an unfinished workbook without writing it when writeImportTemplate leaves early.
struct WorkbookDeleter
{
    void operator()(lxw_workbook *workbook) const { lxw_workbook_free(workbook); }
};

// Text breaks out of the switch to the generic rule.
QString rule(const ImportField &field)
{
    switch (field.kind) {
    case FieldKind::Code: return QStringLiteral("必填；与系统中的资产编码相同时更新该资产，否则新增");
    case FieldKind::Category: return QStringLiteral("资产类型的第一级，见右侧“类别 / 子类 / 小类”");
    case FieldKind::SubCategory: return QStringLiteral("所填类别下的子类");
    case FieldKind::MinorCategory: return QStringLiteral("所填子类下的小类");
    case FieldKind::Dictionary:
    case FieldKind::Department:
    case FieldKind::Supplier: return QStringLiteral("填名称，见右侧可选的值");
    case FieldKind::Keeper: return QStringLiteral("必填；通信档案中的姓名，见右侧");
    case FieldKind::Amount: return QStringLiteral("金额，可带千位分隔符或¥；空为 0");
    case FieldKind::Whole: return QStringLiteral("整数；空为 0");
    case FieldKind::Date: return QStringLiteral("日期，如 2024-03-05、2024/3/5 或 2024年3月5日；新增时空为今天");
    case FieldKind::State: return QStringLiteral("未使用 或 使用中；新增时空为使用中");
    case FieldKind::Method: return QStringLiteral("见右侧；空为不计提折旧");
    case FieldKind::Text: break;
    }
    return QStringLiteral("文字");
}

// One column of the instructions sheet: its header and the values listed beneath it.
struct ValueColumn
{
    QString caption;
    QStringList values;
};

// Dictionaries 22, 23 and 24 supply the lists the captions beside them name. The state list is
// fixed, and the depreciation method names are converted from std::string.
QList<ValueColumn> valueColumns(const ImportReference &reference)
{
    QStringList methods;
    for (const std::string &name : depreciationMethodNames())
        methods << QString::fromStdString(name);
    return {
        {QStringLiteral("类别 / 子类 / 小类"), reference.typePaths()},
        {QStringLiteral("使用部门"), reference.departmentNames()},
        {QStringLiteral("存放地点"), reference.dictionaryEntries(QStringLiteral("22"))},
        {QStringLiteral("来源"), reference.dictionaryEntries(QStringLiteral("23"))},
        {QStringLiteral("用途"), reference.dictionaryEntries(QStringLiteral("24"))},
        {QStringLiteral("保管员"), reference.keeperNames()},
        {QStringLiteral("供应商"), reference.supplierNames()},
        {QStringLiteral("折旧方式"), methods},
        {QStringLiteral("资产状态"), {QStringLiteral("未使用"), QStringLiteral("使用中")}},
    };
}

// libxlsxwriter takes UTF-8 C strings; the temporary buffer lives until the call returns.
void put(lxw_worksheet *sheet, int row, int column, const QString &text, lxw_format *format)
{
    worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), text.toUtf8().constData(), format);
}

} // namespace

bool writeImportTemplate(const QString &path, const ImportReference &reference, QString *error)
{
    // QFile::encodeName gives the path in the file system's encoding, and workbook_new returns
    // null when it cannot start a workbook.
    std::unique_ptr<lxw_workbook, WorkbookDeleter> workbook(workbook_new(QFile::encodeName(path).constData()));
    if (!workbook) {
        if (error)
            *error = QStringLiteral("无法创建工作簿“%1”").arg(path);
        return false;
    }
    // "@" is the text number format. Applied to every data column, it keeps entries as typed, so a
    // code such as 007 keeps its zeros.
    lxw_format *text = workbook_add_format(workbook.get());
    format_set_num_format(text, "@");
    lxw_format *red = workbook_add_format(workbook.get());
    format_set_num_format(red, "@");
    format_set_font_color(red, LXW_COLOR_RED);
    format_set_bold(red);
    lxw_format *bold = workbook_add_format(workbook.get());
    format_set_bold(bold);

    lxw_worksheet *data = workbook_add_worksheet(workbook.get(), TemplateSheetName.toUtf8().constData());
    lxw_worksheet *notes = workbook_add_worksheet(workbook.get(), InstructionsSheetName.toUtf8().constData());
    const QList<ImportField> &fields = importFields();
    for (int column = 0; column < fields.size(); ++column) {
        const ImportField &field = fields.at(column);
        // Column index equals field index. Text fields get width 15 and all others 13.
        worksheet_set_column(data, lxw_col_t(column), lxw_col_t(column), field.kind == FieldKind::Text ? 15 : 13, text);
        put(data, 0, column, field.required ? u'*' + field.caption : field.caption, field.required ? red : bold);
    }
    // Freezes the header row so the captions stay visible while scrolling.
    worksheet_freeze_panes(data, 1, 0);

    worksheet_set_column(notes, 0, 0, 14, nullptr);
    worksheet_set_column(notes, 1, 1, 56, nullptr);
    put(notes, 0, 0, QStringLiteral("列"), bold);
    put(notes, 0, 1, QStringLiteral("填写要求（红色带 * 的列必填）"), bold);
    // Rule rows start under the header, one per field in field order, with required captions in
    // red.
    for (int i = 0; i < fields.size(); ++i) {
        put(notes, i + 1, 0, fields.at(i).caption, fields.at(i).required ? red : nullptr);
        put(notes, i + 1, 1, rule(fields.at(i)), nullptr);
    }
    const QList<ValueColumn> columns = valueColumns(reference);
    for (int c = 0; c < columns.size(); ++c) {
        // Value columns start at column 3, leaving column 2 empty between the rules and the
        // values. The first value column, the type paths, is 30 wide.
        const int column = c + 3;
        worksheet_set_column(notes, lxw_col_t(column), lxw_col_t(column), c == 0 ? 30 : 16, nullptr);
        put(notes, 0, column, columns[c].caption, bold);
        for (int r = 0; r < columns[c].values.size(); ++r)
            put(notes, r + 1, column, columns[c].values[r], nullptr);
    }

    // release() hands ownership to workbook_close, which frees the workbook whatever the result,
    // so the deleter must not run on it again.
    const lxw_error result = workbook_close(workbook.release());
    if (result != LXW_NO_ERROR) {
        if (error)
            *error = QStringLiteral("无法写入文件“%1”：%2").arg(path, QString::fromUtf8(lxw_strerror(result)));
        return false;
    }
    return true;
}
