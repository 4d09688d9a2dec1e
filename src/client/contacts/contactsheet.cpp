/*
 * Defines the columns of the contact workbook in one list, with each header paired to its DN or
 * DNLB field. The header list, the export columns and the blank import template are all built from
 * that one list, so they always share one order.
 */
#include "contactsheet.h"

#include "xlsxexport.h"

namespace {

// Header and field of every workbook column.
struct SheetField
{
    QString header;
    QString field;
};

// The list is built once, on the first call, and the same reference is returned after that. The
// position of an entry is its workbook column, and the import relies on that order.
const QList<SheetField> &sheetFields()
{
    static const QList<SheetField> fields = {
        {QStringLiteral("档案类别"), QStringLiteral("DNLBMC")},
        {QStringLiteral("单位名称"), QStringLiteral("DANW_MC")},
        {QStringLiteral("姓名"), QStringLiteral("MC")},
        {QStringLiteral("性别"), QStringLiteral("XINGB")},
        {QStringLiteral("邮编"), QStringLiteral("YOUB")},
        {QStringLiteral("手机"), QStringLiteral("SHOUJ")},
        {QStringLiteral("电话"), QStringLiteral("DIANH")},
        {QStringLiteral("传真"), QStringLiteral("CHUANZ")},
        {QStringLiteral("信用"), QStringLiteral("XINY")},
        {QStringLiteral("地址"), QStringLiteral("DIZ")},
        {QStringLiteral("邮箱"), QStringLiteral("YOUX")},
        {QStringLiteral("网址"), QStringLiteral("WANGZ")},
        {QStringLiteral("账号"), QStringLiteral("ZHANGH")},
        {QStringLiteral("税号"), QStringLiteral("SHUIH")},
        {QStringLiteral("备注"), QStringLiteral("BEIZ")},
        {QStringLiteral("业务号"), QStringLiteral("YWID")},
        {QStringLiteral("会员号"), QStringLiteral("VIPID")},
        {QStringLiteral("销售价"), QStringLiteral("XSDJ")},
    };
    return fields;
}

// Columns with an index below this one (档案类别, 单位名称 and 姓名) are flagged as the ones the user must
// fill.
constexpr int RequiredColumns = 3;
// Index 1 is 单位名称. It gets a width of 15 and every other column gets 8.43.
constexpr int WideColumn = 1;            // the company
constexpr double WideColumnWidth = 15;
constexpr double ExcelDefaultWidth = 8.43;

} // namespace

const QStringList &contactSheetHeaders()
{
    // The headers are derived once from sheetFields, so they cannot drift out of step with the
    // template or the export.
    static const QStringList headers = [] {
        QStringList list;
        for (const SheetField &field : sheetFields())
            list.append(field.header);
        return list;
    }();
    return headers;
}

QList<GridColumn> contactExportColumns()
{
    QList<GridColumn> columns;
    // The export uses the database field names, and each column's caption is the workbook header.
    for (const SheetField &field : sheetFields())
        columns.append(GridColumn{field.field, field.header});
    return columns;
}

bool writeContactTemplate(const QString &path, QString *error)
{
    QList<SheetColumn> columns;
    const QList<SheetField> &fields = sheetFields();
    // For example, i = 1 gives {单位名称, required, 15} and i = 5 gives {手机, not required, 8.43}.
    for (int i = 0; i < fields.size(); ++i)
        columns.append({fields[i].header, i < RequiredColumns,
                        i == WideColumn ? WideColumnWidth : ExcelDefaultWidth});
    return writeTemplateXlsx(ContactSheetName, columns, path, error);
}
