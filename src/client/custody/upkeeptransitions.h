#pragma once

#include "lifecycle.h"

// The rows of the asset life cycle that repair requests, maintenance and
// overhauls write. Each screen names the transition; lifecycle::apply()
// turns it into the one conditional statement.
namespace upkeep {

// Repair request: new (available -> 维修中); delete or move (维修中 -> 未使用).
lifecycle::Transition repairStarts();
lifecycle::Transition repairEnds();

// Maintenance: new (available -> 保养中); complete, delete or move (保养中 -> 未使用).
lifecycle::Transition maintenanceStarts();
lifecycle::Transition maintenanceEnds();

// Overhaul: new from a request (维修中 and not lent -> 检修中) or from an
// asset (available -> 检修中); complete (检修中 -> 未使用 or 使用中, nothing
// else); delete (检修中 -> 维修中 when it answered a request, else 未使用).
lifecycle::Transition overhaulStartsFromRequest();
lifecycle::Transition overhaulStartsFromAsset();
lifecycle::Transition overhaulCompletes(const QString &stateAfter);
lifecycle::Transition overhaulBacksOut(bool answeredRequest);

// The order rows themselves: open (N_WC_STATE empty) -> 完成, or only
// "still open" for a modify or delete.
lifecycle::Transition maintenanceOrderCompletes();
lifecycle::Transition maintenanceOrderOpen();
lifecycle::Transition overhaulOrderCompletes();
lifecycle::Transition overhaulOrderOpen();

// The condition appended to a repair request's own update or delete: no
// overhaul refers to it.
QString requestNotTakenUp(const QString &requestKey);
// A statement that touches the request's row only while it belongs to
// `assetKey` and no overhaul has taken it up yet (expect one row).
QString requestFreeFor(const QString &requestKey, const QString &assetKey);

} // namespace upkeep
