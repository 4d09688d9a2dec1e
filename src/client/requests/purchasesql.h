#pragma once

#include <QString>

#include "approvaltable.h"

// The purchase request's table and the lists its screens read.
namespace purchasesql {

// T_ZC_SG: key N_SG_ID, state N_SG_STATE, approver N_PZ_REN, reply N_PZ_HUIF.
ApprovalTable table();
QString browseSql();
// Names of the top-level asset types.
QString topTypesSql();
// The second-level types under the top-level type(s) named `topName`, and
// the third-level types under the second-level type(s) named `secondName`;
// types are matched by name, so one name under two parents offers both.
QString secondLevelSql(const QString &topName);
QString thirdLevelSql(const QString &secondName);

} // namespace purchasesql
