#pragma once

#include <QString>

#include "approvaltable.h"

// The disposal request's table and the lists its screens read.
namespace disposalsql {

// T_ZC_BFSQ: key N_BFSQ_ID, state N_STATE, approver N_SH_REN, reply N_PZ_HuiF.
ApprovalTable table();
QString browseSql();
QString approvalListSql();
QString querySql();

} // namespace disposalsql
