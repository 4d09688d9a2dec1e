#pragma once

#include <QString>

// What a stock-take scan counted as. Stored with each scan and shown on the
// desktop and on the phone: the desktop's counter and the server's count
// with these same texts.
namespace scanoutcome {

inline const QString Counted = QStringLiteral("已计数");
inline const QString OutOfScope = QStringLiteral("不在盘点范围");
inline const QString Unknown = QStringLiteral("无此资产");
inline const QString Disposed = QStringLiteral("已清理完成，不计数");
inline const QString Deleted = QStringLiteral("已删除，不计数");

} // namespace scanoutcome
