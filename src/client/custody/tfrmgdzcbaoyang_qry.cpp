/*
 * Describes the maintenance query for the UpkeepQuery base: its title, a start-date filter on
 * D_QY_DATE, the browse SQL, the key N_BY_ID, a help topic number and the grid columns. Rows open
 * in a new TfrmGDZCBaoYang screen. The SQL joins each order to its asset and to that asset's
 * supplier name, and it keeps only orders that have an asset. In the footers, 合计 goes under the
 * start date, the row count under the asset number and the sum under the fee.
 */
#include "tfrmgdzcbaoyang_qry.h"

#include "tfrmgdzcbaoyang.h"

namespace {

UpkeepQuery::Definition definition()
{
    // Captions are read as UTF-8 because they hold Chinese text; the width defaults to 90.
    const auto col = [](const char *field, const char *caption, int width = 90) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(caption), width};
    };
    // Hidden columns, such as the key and the supplier id, stay in the row but are not shown.
    const auto hidden = [](const char *field) { return GridColumn{QString::fromLatin1(field), QString()}.hidden(); };
    const QString date = QStringLiteral("YYYY-MM-DD");
    return {
        QStringLiteral("资产保养查询"), QStringLiteral("启用日期：从"), QStringLiteral("D_QY_DATE"),
        QStringLiteral("select A.*, T_ZC_GONGYINGS.N_GYS_NAME from( select T_ZC_BY.*, N_M_ID, N_LB_ID, N_ZL_ID, N_XL_ID, "
                       "N_TONGYSHANG from T_ZC_BY left join T_ENTERPRISE on T_ENTERPRISE.N_ID = T_ZC_BY.N_ZC_ID)A left join "
                       "T_ZC_GONGYINGS on T_ZC_GONGYINGS.N_GYS_ID = A.N_TONGYSHANG where N_ZC_ID is not null "),
        QStringLiteral("N_BY_ID"), 1117,
        {
            hidden("N_BY_ID"),
            col("D_QY_DATE", "启用日期").withFormat(date).withFooter(GridFooter::Text, QStringLiteral(" 合计：")),
            col("N_M_ID", "资产编号", 120).withFooter(GridFooter::Count), col("N_LB_ID", "资产类别"),
            col("N_ZL_ID", "子类名"), col("N_XL_ID", "小类名"), hidden("N_TONGYSHANG"), col("N_GYS_NAME", "供应商", 120),
            col("D_BY_DATE", "保养日期").withFormat(date), col("N_BY_FZ_REN", "负责人"),
            col("F_BY_MONEY", "保养费用").withFormat(QStringLiteral("#,##0.00")).withFooter(GridFooter::Sum),
            col("N_BY_SHUOMING", "保养说明", 140), hidden("N_REG_ID_FK"), col("N_REG_NAME", "操作人"),
            hidden("N_REG_REMARK"), hidden("N_ZC_ID"),
        },
    };
}

} // namespace

TfrmGDZCBaoYang_Qry::TfrmGDZCBaoYang_Qry(QWidget *parent)
    : UpkeepQuery(definition(), parent)
{
}

Tfrmpattern_GDZC_Add *TfrmGDZCBaoYang_Qry::createDocumentScreen()
{
    // Each opened row gets a fresh maintenance screen owned by this query.
    return new TfrmGDZCBaoYang(this);
}
