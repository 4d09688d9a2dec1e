/*
 * Maps the audit trail's database names (tables, change kinds and document causes) to Chinese
 * names for display. tables() is the single list: tableName builds its upper-case index from it
 * once, and documentName tries its own document names before falling back to tableName. Every
 * lookup ignores case, and anything unknown comes back as given.
 */
#include "auditnames.h"

#include <QHash>

namespace audit {

const QList<QPair<QString, QString>> &tables()
{
    // A table is added only here; tableName picks it up without a second list.
    static const QList<QPair<QString, QString>> all = {
        {QStringLiteral("T_ENTERPRISE"), QStringLiteral("资产登记")},
        {QStringLiteral("T_ZC_FS"), QStringLiteral("附属设备")},
        {QStringLiteral("T_ZC_ZHEJIOU"), QStringLiteral("折旧计算")},
        {QStringLiteral("T_ZC_SG"), QStringLiteral("资产申购")},
        {QStringLiteral("T_ZC_ZYSQ"), QStringLiteral("资产变更")},
        {QStringLiteral("T_ZC_BFSQ"), QStringLiteral("资产清理")},
        {QStringLiteral("T_ZC_JC"), QStringLiteral("资产借出")},
        {QStringLiteral("T_ZC_SQXL"), QStringLiteral("资产请修")},
        {QStringLiteral("T_ZC_BY"), QStringLiteral("资产保养")},
        {QStringLiteral("T_ZC_JX"), QStringLiteral("资产检修")},
        {QStringLiteral("T_ZC_PD"), QStringLiteral("资产盘点")},
        {QStringLiteral("T_ZC_PD_DATA"), QStringLiteral("盘点明细")},
        {QStringLiteral("T_ZC_PD_SCAN"), QStringLiteral("盘点扫描")},
        {QStringLiteral("T_ZC_DR"), QStringLiteral("资产导入")},
        {QStringLiteral("T_ZC_ZJ_MONTH"), QStringLiteral("月度折旧")},
        {QStringLiteral("T_ZC_ZJ_RUN"), QStringLiteral("月度折旧计提")},
        {QStringLiteral("T_ZC_ZJ_CLOSE"), QStringLiteral("月度折旧结账")},
        {QStringLiteral("T_ZC_KM"), QStringLiteral("会计科目")},
        {QStringLiteral("T_ZC_KM_DZ"), QStringLiteral("科目对照")},
        {QStringLiteral("T_ZC_PZ_DC"), QStringLiteral("凭证导出标记")},
        {QStringLiteral("T_ZC_TYPE"), QStringLiteral("资产类型设置")},
        {QStringLiteral("JCGL_BMWH"), QStringLiteral("部门设置")},
        {QStringLiteral("T_DIC_M"), QStringLiteral("位置、来源、用途")},
        {QStringLiteral("T_ZC_GONGYINGS"), QStringLiteral("供应商管理")},
        {QStringLiteral("DN"), QStringLiteral("通信档案")},
        {QStringLiteral("DNLB"), QStringLiteral("通信档案类别")},
        {QStringLiteral("YH"), QStringLiteral("用户及权限")},
        {QStringLiteral("DH"), QStringLiteral("单据编号")},
        {QStringLiteral("T_ZC_HZ"), QStringLiteral("资产汇总")},
    };
    return all;
}

QString tableName(const QString &table)
{
    // Built once on the first call, with keys upper-cased, so "t_enterprise" and "T_ENTERPRISE"
    // both give 资产登记.
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> map;
        for (const auto &[name, caption] : tables())
            map.insert(name.toUpper(), caption);
        return map;
    }();
    return names.value(table.toUpper(), table);
}

QString kindName(const QString &kind)
{
    // Both spellings of initialise map to one name; the lookup uses the lower-cased kind, so
    // "UPDATE" reads 修改.
    static const QHash<QString, QString> names = {
        {QStringLiteral("insert"), QStringLiteral("新增")},
        {QStringLiteral("update"), QStringLiteral("修改")},
        {QStringLiteral("delete"), QStringLiteral("删除")},
        {QStringLiteral("restore"), QStringLiteral("数据恢复")},
        {QStringLiteral("initialise"), QStringLiteral("系统初始化")},
        {QStringLiteral("initialize"), QStringLiteral("系统初始化")},
        {QStringLiteral("chain"), QStringLiteral("审计链")},
    };
    return names.value(kind.toLower(), kind);
}

QString documentName(const QString &cause)
{
    // A document by what users call it, where that differs from its screen.
    static const QHash<QString, QString> documents = {
        {QStringLiteral("T_ZC_SG"), QStringLiteral("申购单")},
        {QStringLiteral("T_ZC_ZYSQ"), QStringLiteral("变更申请")},
        {QStringLiteral("T_ZC_BFSQ"), QStringLiteral("清理申请")},
        {QStringLiteral("T_ZC_JC"), QStringLiteral("借出单")},
        {QStringLiteral("T_ZC_SQXL"), QStringLiteral("请修单")},
        {QStringLiteral("T_ZC_BY"), QStringLiteral("保养单")},
        {QStringLiteral("T_ZC_JX"), QStringLiteral("检修单")},
        {QStringLiteral("T_ZC_PD"), QStringLiteral("盘点单")},
        {QStringLiteral("T_ZC_ZJ_RUN"), QStringLiteral("月度折旧")},
    };
    // A blank or all-space cause gives an empty string rather than a lookup of "".
    if (cause.trimmed().isEmpty())
        return {};
    // Only the first slash splits, so a key that contains a slash stays whole;
    // "T_ZC_JC/ZCJC00000012" gives table T_ZC_JC and key ZCJC00000012, hence "借出单 ZCJC00000012".
    const qsizetype slash = cause.indexOf(u'/');
    const QString table = slash < 0 ? cause : cause.left(slash);
    const QString key = slash < 0 ? QString() : cause.mid(slash + 1);
    // A table without its own document name falls back to tableName, so "T_ENTERPRISE/5" reads
    // "资产登记 5", and an unknown table keeps its raw name.
    const QString name = documents.value(table.toUpper(), tableName(table));
    // A cause with no slash, or one that ends in a slash, gives the name alone with no trailing
    // space.
    return key.isEmpty() ? name : QString(name + u' ' + key);
}

} // namespace audit
