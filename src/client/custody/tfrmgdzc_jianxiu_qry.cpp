/*
 * Describes the overhaul query for the shared UpkeepQuery base and hands that description to the
 * base. The description gives a title, a date filter caption on D_WX_DATE, the browse SQL, the key
 * column N_JX_ID, a help topic number and the grid columns. A row opened from the grid is shown in
 * a new TfrmGdZc_JianXiu screen. The definition is built again on each constructor call.
 */
#include "tfrmgdzc_jianxiu_qry.h"

#include "tfrmgdzc_jianxiu.h"

namespace {

UpkeepQuery::Definition definition()
{
    // Field names are plain ASCII and read as Latin-1, while captions hold Chinese text and are
    // read as UTF-8; the width defaults to 90.
    const auto col = [](const char *field, const char *caption, int width = 90) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(caption), width};
    };
    // A hidden column has an empty caption but stays in the row, so its field can still be read
    // without being shown.
    const auto hidden = [](const char *field) { return GridColumn{QString::fromLatin1(field), QString()}.hidden(); };
    const QString date = QStringLiteral("YYYY-MM-DD");
    // The SQL joins T_ENTERPRISE on N_JX_SB_ID to add the asset number and class names, and it
    // drops rows without an overhaul number. In the footers, 合计 goes under the order number, the
    // row count under the request number and the fee total under 维修费用.
    return {
        QStringLiteral("资产检修查询"), QStringLiteral("维修日期：从"), QStringLiteral("D_WX_DATE"),
        QStringLiteral("select T_ZC_JX.*,N_M_ID, N_LB_ID, N_ZL_ID, N_XL_ID from T_ZC_JX  left join T_ENTERPRISE on "
                       "T_ENTERPRISE.N_ID = T_ZC_JX.N_JX_SB_ID where N_JX_ID is not null "),
        QStringLiteral("N_JX_ID"), 1121,
        {
            col("N_JX_ID", "资产检修单号", 110).withFooter(GridFooter::Text, QStringLiteral(" 合计：")),
            col("N_JX_D_ID", "资产请修单号", 110).withFooter(GridFooter::Count),
            col("D_WX_DATE", "维修日期").withFormat(date), col("N_M_ID", "资产编号", 120), col("N_LB_ID", "资产类别"),
            col("N_ZL_ID", "子类名"), col("N_XL_ID", "小类名"), col("N_JX_BUMEN", "检修部门"),
            col("N_WX_DANWEI", "维修单位"), col("D_PG_DATE", "报告日期").withFormat(date),
            col("D_FS_DATE", "发生日期").withFormat(date), col("N_JX_DANWEI", "检修部位"), col("N_WXH_STATE", "维修后状态"),
            col("F_WX_MONEY", "维修费用").withFormat(QStringLiteral("#,##0.00")).withFooter(GridFooter::Sum),
            col("N_GH_PART", "更换部件"), col("N_ZR_REN", "责任人"), col("N_FZ_REN", "负责人"),
            col("N_GZ_SHOMING", "故障说明", 120), col("N_FZ_CHULI", "责任处理"), col("N_WX_SHOMING", "维修说明", 120),
            hidden("N_REMARK"), hidden("N_REG_ID_FK"), col("N_REG_NAME", "操作人"), hidden("N_REG_REMARK"),
            hidden("N_JX_SB_ID"),
        },
    };
}

} // namespace

TfrmGdZc_JianXiu_Qry::TfrmGdZc_JianXiu_Qry(QWidget *parent)
    : UpkeepQuery(definition(), parent)
{
}

Tfrmpattern_GDZC_Add *TfrmGdZc_JianXiu_Qry::createDocumentScreen()
{
    // Each call makes a fresh overhaul screen owned by this query.
    return new TfrmGdZc_JianXiu(this);
}
