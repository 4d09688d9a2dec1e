/*
 * SQL texts for disposal requests stored in T_ZC_BFSQ. Each joins the asset in T_ENTERPRISE, which
 * adds the asset's cost (F_PRICE) to the browse and query lists; the approval list adds the posted
 * figures from T_ZC_ZJ_MONTH and the pending condition.
 */
#include "disposalsql.h"

namespace disposalsql {

ApprovalTable table()
{
    return {QStringLiteral("T_ZC_BFSQ"), QStringLiteral("N_BFSQ_ID"), QStringLiteral("N_STATE"), QStringLiteral("N_SH_REN"),
            QStringLiteral("N_PZ_HuiF")};
}

QString browseSql()
{
    return QStringLiteral("select T_ZC_BFSQ.*,N_M_ID, N_LB_ID, N_ZL_ID, N_XL_ID,  N_TX_NUM, F_PRICE from T_ZC_BFSQ left join "
                          "T_ENTERPRISE on T_ENTERPRISE.N_ID = T_ZC_BFSQ.N_ZC_ID");
}

QString approvalListSql()
{
    // Beside the figure typed into the request, what the monthly runs have
    // posted for the asset by now and up to which month.
    return QStringLiteral("select T_ZC_BFSQ.*,N_M_ID, N_LB_ID, N_ZL_ID, N_XL_ID, "
                          "(select m.F_ZJ_A_MONEY from T_ZC_ZJ_MONTH m where m.N_ZC_ID = T_ZC_BFSQ.N_ZC_ID and "
                          "m.N_PERIOD = (select max(p.N_PERIOD) from T_ZC_ZJ_MONTH p where p.N_ZC_ID = T_ZC_BFSQ.N_ZC_ID)) "
                          "as F_ZJ_POSTED, "
                          "(select max(p.N_PERIOD) from T_ZC_ZJ_MONTH p where p.N_ZC_ID = T_ZC_BFSQ.N_ZC_ID) as N_ZJ_PERIOD "
                          "from T_ZC_BFSQ left join T_ENTERPRISE on T_ENTERPRISE.N_ID = T_ZC_BFSQ.N_ZC_ID")
           + table().pendingCondition();
}

QString querySql()
{
    // The trailing where clause is there for the query screen's filters to extend.
    return QStringLiteral("select T_ZC_BFSQ.*,N_M_ID, N_LB_ID, N_ZL_ID, N_XL_ID, F_PRICE from T_ZC_BFSQ left join T_ENTERPRISE "
                          "on T_ENTERPRISE.N_ID = T_ZC_BFSQ.N_ZC_ID where N_BFSQ_ID is not null ");
}

} // namespace disposalsql
