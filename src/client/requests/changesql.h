#pragma once

#include <QString>

#include "approvaltable.h"

// The change request's table and the lists its screens read.
namespace changesql {

// T_ZC_ZYSQ: key N_ZYSQ_ID, state N_STATE, approver N_SH_REN, reply N_PZ_HuiF.
ApprovalTable table();
QString browseSql();
// The pending requests with their asset, every column named once: the
// request's own "原资料" columns, the asset's number and types.
QString approvalListSql();
QString querySql();

} // namespace changesql
