/*
 * SQL texts for change requests stored in T_ZC_ZYSQ. Each list joins the request's asset row in
 * T_ENTERPRISE for its number and types, and only the approval list appends the table's pending
 * condition.
 */
#include "changesql.h"

namespace changesql {

ApprovalTable table()
{
    // The values follow ApprovalTable's field order: table, key, state, approver, reply.
    return {QStringLiteral("T_ZC_ZYSQ"), QStringLiteral("N_ZYSQ_ID"), QStringLiteral("N_STATE"), QStringLiteral("N_SH_REN"),
            QStringLiteral("N_PZ_HuiF")};
}

QString browseSql()
{
    // The left join keeps a request whose asset row is missing, with the asset's columns left
    // null.
    return QStringLiteral("select T_ZC_ZYSQ.*, N_M_ID, N_LB_ID, N_ZL_ID, N_XL_ID, N_TX_NUM, N_PEIZHIE from T_ZC_ZYSQ left join "
                          "T_ENTERPRISE on T_ENTERPRISE.N_ID = T_ZC_ZYSQ.N_ZC_ID");
}

QString approvalListSql()
{
    return QStringLiteral("select T_ZC_ZYSQ.N_ZYSQ_ID, T_ZC_ZYSQ.N_ZC_ID, T_ZC_ZYSQ.D_ZR_DATE, T_ZC_ZYSQ.N_REMARK, "
                          "T_ZC_ZYSQ.N_STATE, T_ZC_ZYSQ.N_BUMEN, T_ZC_ZYSQ.N_ADD, T_ZC_ZYSQ.N_BGYUAN, T_ZC_ZYSQ.N_BUMEN_Old, "
                          "T_ZC_ZYSQ.N_ADD_Old, T_ZC_ZYSQ.N_BGYUAN_Old, T_ZC_ZYSQ.N_CZ_REN, T_ZC_ZYSQ.N_SH_REN, "
                          "T_ZC_ZYSQ.N_SH_DATE, T_ZC_ZYSQ.N_PZ_HuiF, T_ZC_ZYSQ.D_REG_DATE, T_ZC_ZYSQ.N_REG_ID_FK, "
                          "T_ZC_ZYSQ.N_REG_NAME, T_ZC_ZYSQ.N_REG_REMARK, T_ENTERPRISE.N_M_ID, T_ENTERPRISE.N_LB_ID, "
                          "T_ENTERPRISE.N_ZL_ID, T_ENTERPRISE.N_XL_ID, T_ENTERPRISE.N_TONGYSHANG from T_ZC_ZYSQ left join "
                          "T_ENTERPRISE on T_ENTERPRISE.N_ID = T_ZC_ZYSQ.N_ZC_ID")
           + table().pendingCondition();
}

QString querySql()
{
    // The N_ZYSQ_ID test only opens a where clause, which AssetRequestQuery's date, number and
    // state filters then extend.
    return QStringLiteral("select T_ZC_ZYSQ.*, N_M_ID, N_LB_ID, N_ZL_ID, N_XL_ID,  N_PEIZHIE from T_ZC_ZYSQ left join "
                          "T_ENTERPRISE on T_ENTERPRISE.N_ID = T_ZC_ZYSQ.N_ZC_ID where N_ZYSQ_ID is not null");
}

} // namespace changesql
