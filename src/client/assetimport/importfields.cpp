/*
 * Holds the fixed table of importable asset columns and finds fields by header or by column name.
 * The table is built once, on first use. importFieldIndex builds, also once, a map from normalised
 * captions and aliases to positions in the table, so headers match whatever their leading
 * asterisks, blanks or letter case.
 */
#include "importfields.h"

#include <QHash>

namespace {

// Strips leading '*' marks, ASCII or full-width, together with the blanks between them, then
// removes every ASCII space and full-width blank anywhere in the text and lowers the case. " * 资产
// 编码 " becomes 资产编码, and 资产PM编码 becomes 资产pm编码.
QString headerKey(const QString &header)
{
    QString key = header.trimmed();
    while (key.startsWith(u'*') || key.startsWith(u'＊'))
        key = key.mid(1).trimmed();
    key.remove(u' ');
    key.remove(QChar(0x3000)); // full-width blank
    return key.toLower();
}

QList<ImportField> buildFields()
{
    const auto s = [](const char *text) { return QString::fromUtf8(text); };
    // The positions in this list are the field numbers that the import plan uses to index values
    // and errors, so the order matters. The dictionary keys 22, 23 and 24 are handed on unchanged
    // to the dictionary lookups.
    return {
        {s("N_M_ID"), s("资产编码"), FieldKind::Code, true, {}, {s("资产编号")}},
        {s("N_TX_NUM"), s("条形码"), FieldKind::Text},
        {s("N_LB_ID"), s("类别名称"), FieldKind::Category, false, {}, {s("资产类别")}},
        {s("N_ZL_ID"), s("子类名称"), FieldKind::SubCategory, false, {}, {s("子类名")}},
        {s("N_XL_ID"), s("小类名称"), FieldKind::MinorCategory, false, {}, {s("小类名")}},
        {s("N_PEIZHIE"), s("资产配置"), FieldKind::Text, false, {}, {s("配置")}},
        {s("N_DANWEI"), s("计量单位"), FieldKind::Text, false, {}, {s("单位")}},
        {s("N_LAIYUAN"), s("来源"), FieldKind::Dictionary, false, s("23"), {s("资产来源")}},
        {s("N_YONGTU"), s("用途"), FieldKind::Dictionary, false, s("24"), {s("资产用途")}},
        {s("N_BUMEN"), s("使用部门"), FieldKind::Department},
        {s("N_ADD"), s("存放地点"), FieldKind::Dictionary, false, s("22"), {s("部门地址"), s("部门位置")}},
        {s("N_BAOGUANYUN"), s("保管员"), FieldKind::Keeper, true},
        {s("N_TONGYSHANG"), s("供应商"), FieldKind::Supplier},
        {s("F_PRICE"), s("购买价格"), FieldKind::Amount},
        {s("F_JCHAN"), s("预净残值"), FieldKind::Amount, false, {}, {s("预净残")}},
        {s("N_ZJ_TYPE"), s("折旧方式"), FieldKind::Method},
        {s("I_SY_YEAR"), s("使用年限"), FieldKind::Whole, false, {}, {s("使用月限"), s("工作量")}},
        {s("I_SY_MONTH"), s("已用年数"), FieldKind::Whole, false, {}, {s("已用月份"), s("已工作量")}},
        {s("D_S_QIYONG"), s("启用日期"), FieldKind::Date},
        {s("I_BAOX_MONTH"), s("保修月数"), FieldKind::Whole, false, {}, {s("保修期"), s("保修期(月)")}},
        {s("N_STATE"), s("资产状态"), FieldKind::State, false, {}, {s("状态")}},
        {s("N_PM_NUM"), s("资产PM编码"), FieldKind::Text, false, {}, {s("设备PM编号")}},
        {s("N_MY_Z1"), s("自定义1"), FieldKind::Text},
        {s("N_MY_Z2"), s("自定义2"), FieldKind::Text},
        {s("N_MY_Z3"), s("自定义3"), FieldKind::Text},
        {s("N_MY_Z4"), s("自定义4"), FieldKind::Text},
        {s("N_REMARK"), s("资产备注"), FieldKind::Text, false, {}, {s("备注")}},
    };
}

} // namespace

const QList<ImportField> &importFields()
{
    static const QList<ImportField> fields = buildFields();
    return fields;
}

int importFieldIndex(const QString &header)
{
    // Captions and aliases go into the same map. If two fields had the same normalised text, the
    // later insert would replace the earlier one.
    static const QHash<QString, int> byHeader = [] {
        QHash<QString, int> map;
        const QList<ImportField> &fields = importFields();
        for (int i = 0; i < fields.size(); ++i) {
            map.insert(headerKey(fields[i].caption), i);
            for (const QString &alias : fields[i].aliases)
                map.insert(headerKey(alias), i);
        }
        return map;
    }();
    // A header that matches no caption or alias gives -1.
    return byHeader.value(headerKey(header), -1);
}

// Searches the list in order for an exact, case-sensitive column name; -1 when no field has it.
int importFieldOfColumn(const QString &column)
{
    const QList<ImportField> &fields = importFields();
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].column == column)
            return i;
    }
    return -1;
}
