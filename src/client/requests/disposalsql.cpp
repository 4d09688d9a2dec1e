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
    return QStringLiteral("select T_ZC_BFSQ.*,N_M_ID, N_LB_ID, N_ZL_ID, N_XL_ID from T_ZC_BFSQ left join T_ENTERPRISE on "
                          "T_ENTERPRISE.N_ID = T_ZC_BFSQ.N_ZC_ID")
           + table().pendingCondition();
}

QString querySql()
{
    return QStringLiteral("select T_ZC_BFSQ.*,N_M_ID, N_LB_ID, N_ZL_ID, N_XL_ID, F_PRICE from T_ZC_BFSQ left join T_ENTERPRISE "
                          "on T_ENTERPRISE.N_ID = T_ZC_BFSQ.N_ZC_ID where N_BFSQ_ID is not null ");
}

} // namespace disposalsql
