/*
 * Configures the shared request query for disposal requests. It supplies the grid columns, the
 * query SQL, D_BF_DATE as the date column and T_ZC_BFSQ.N_STATE as the state column. Rows open in
 * the disposal request screen, found by N_BFSQ_ID.
 */
#include "tfrmgdzc_clear_apply_qry.h"

#include "disposalsql.h"
#include "tfrmgdzc_clear_apply.h"

namespace {

// The visible columns come in grid order. The first carries the total caption in its footer, the
// category column counts rows, and the cost column sums. Hidden columns such as N_BFSQ_ID stay in
// the row, and documentKeyColumn reads that one.
QList<GridColumn> columns()
{
    const auto col = [](const char *field, const char *caption, int width = 90) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(caption), width};
    };
    // Hidden columns get no caption, since they are never shown.
    const auto hidden = [](const char *field) { return GridColumn{QString::fromLatin1(field), QString()}.hidden(); };
    return {
        col("N_M_ID", "资产编号", 120).withFooter(GridFooter::Text, QStringLiteral(" 合计：")),
        col("N_LB_ID", "资产类别").withFooter(GridFooter::Count), col("N_ZL_ID", "子类名"), col("N_XL_ID", "小类名"),
        col("D_BF_DATE", "报废日期").withFormat(QStringLiteral("YYYY-MM-DD")),
        col("F_PRICE", "成本").withFormat(QStringLiteral("#,##0.00")).withFooter(GridFooter::Sum),
        col("N_BF_TYPE", "报废类型"), col("F_ZJ_PRICE", "已提折旧").withFormat(QStringLiteral("0.00")),
        col("N_JS_REN", "经手人"), col("N_SH_REN", "审核人"), col("N_PRICE", "评估价格"), col("N_STATE", "状态", 70),
        col("N_BF_RES", "报损原因", 120), col("N_BF_YJ", "建议", 120), col("N_REG_NAME", "操作人"),
        hidden("N_BFSQ_ID"), hidden("N_REMARK"), hidden("N_REG_ID_FK"), hidden("N_REG_REMARK"), hidden("F_Y_PRICE"),
        hidden("N_ZC_ID"),
    };
}

} // namespace

TfrmGdZc_clear_Apply_Qry::TfrmGdZc_clear_Apply_Qry(QWidget *parent)
    : AssetRequestQuery({QStringLiteral("资产清理查询"), QStringLiteral("审核状态："), columns(), disposalsql::querySql(),
                         QStringLiteral("D_BF_DATE"), QStringLiteral("T_ZC_BFSQ.N_STATE")},
                        parent)
{
}

Tfrmpattern_GDZC_Add *TfrmGdZc_clear_Apply_Qry::createDocumentScreen()
{
    // Opened as a child of this list, in the same disposal screen the menu opens.
    return new TfrmGdZc_clear_Apply(this);
}
