/*
 * Configures the shared request query for change requests. It supplies the grid columns, the query
 * SQL, D_ZR_DATE as the date column and T_ZC_ZYSQ.N_STATE as the state column. Rows open in the
 * change request screen, found by N_ZYSQ_ID.
 */
#include "tfrmgdzcbiangeng_qry.h"

#include "changesql.h"
#include "tfrmgdzcbiangengdji.h"

namespace {

// The old and new department, address and keeper sit side by side. The first column carries the
// total caption and the approval date column counts rows. N_ZYSQ_ID is hidden but kept in the row
// for documentKeyColumn.
QList<GridColumn> columns()
{
    const auto col = [](const char *field, const char *caption, int width = 90) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(caption), width};
    };
    const auto hidden = [](const char *field) { return GridColumn{QString::fromLatin1(field), QString()}.hidden(); };
    return {
        col("D_ZR_DATE", "申请日期").withFormat(QStringLiteral("YYYY-MM-DD")).withFooter(GridFooter::Text, QStringLiteral(" 合计：")),
        col("N_SH_DATE", "审核日期").withFormat(QStringLiteral("YYYY-MM-DD")).withFooter(GridFooter::Count),
        col("N_SH_REN", "审核人"), col("N_STATE", "状态", 70), col("N_M_ID", "资产编号", 120), col("N_LB_ID", "资产类别"),
        col("N_ZL_ID", "子类名"), col("N_XL_ID", "小类名"), col("N_PEIZHIE", "配置", 120), col("N_BUMEN_Old", "原部门"),
        col("N_BUMEN", "变更部门"), col("N_ADD_Old", "原地址"), col("N_ADD", "变更地址"), col("N_BGYUAN_Old", "原保管员"),
        col("N_BGYUAN", "变更保管员"), col("N_CZ_REN", "操作人"), col("N_REMARK", "备注", 120), col("N_REG_NAME", "操作人"),
        hidden("N_ZYSQ_ID"), hidden("N_REG_ID_FK"), hidden("N_REG_REMARK"), hidden("N_ZC_ID"),
    };
}

} // namespace

TfrmGDZCBianGeng_Qry::TfrmGDZCBianGeng_Qry(QWidget *parent)
    : AssetRequestQuery({QStringLiteral("资产变更查询"), QStringLiteral("状态："), columns(), changesql::querySql(),
                         QStringLiteral("D_ZR_DATE"), QStringLiteral("T_ZC_ZYSQ.N_STATE")},
                        parent)
{
}

Tfrmpattern_GDZC_Add *TfrmGDZCBianGeng_Qry::createDocumentScreen()
{
    // Opened as a child of this list, in the same change screen the menu opens.
    return new TfrmGDZCBianGengDJi(this);
}
