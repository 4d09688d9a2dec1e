#pragma once

#include <QString>
#include <QStringList>

// Every state text the register and its documents store. Screens, and the
// server's own counting of phone scans, use these names; none spells a state
// itself.
namespace assetstate {

// T_ENTERPRISE.N_STATE
inline const QString Unused = QStringLiteral("未使用");
inline const QString InUse = QStringLiteral("使用中");
inline const QString Changing = QStringLiteral("变更中");
inline const QString Disposing = QStringLiteral("清理中");
inline const QString Disposed = QStringLiteral("清理完成");
inline const QString Repairing = QStringLiteral("维修中");
inline const QString Maintaining = QStringLiteral("保养中");
inline const QString Overhauling = QStringLiteral("检修中");
inline const QString Deleted = QStringLiteral("已删除");

// The two states in which an asset may start a document.
inline const QStringList Available = {Unused, InUse};
// States that only the document which set them can end.
inline const QStringList Transitional = {Changing, Disposing, Repairing, Maintaining, Overhauling};

// T_ENTERPRISE.N_JIECHU
inline const QString NotLent = QStringLiteral("未借出");
inline const QString Lent = QStringLiteral("已借出");

} // namespace assetstate

// Purchase, change and disposal requests.
namespace requeststate {
inline const QString Pending = QStringLiteral("审核中");
inline const QString Approved = QStringLiteral("已批准");
inline const QString Rejected = QStringLiteral("未通过");
} // namespace requeststate

// T_ZC_JC.N_JC_TYPE: an open lending is stored as 借出 and shown as 未归还.
namespace lendingstate {
inline const QString Open = QStringLiteral("借出");
inline const QString OpenShown = QStringLiteral("未归还");
inline const QString Returned = QStringLiteral("已归还");
} // namespace lendingstate

// N_WC_STATE of maintenance and overhaul orders: empty while open.
namespace orderstate {
inline const QString Done = QStringLiteral("完成");
} // namespace orderstate
