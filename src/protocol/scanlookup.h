#pragma once

#include <QString>

// How a stock-take scan finds its asset and what it counted as: the
// workstation's counter and the server's (for phones) look up, name and
// record scans the same way.
namespace scanlookup {

// What a scan counted as, stored with it and shown on both.
inline const QString Counted = QStringLiteral("已计数");
inline const QString OutOfScope = QStringLiteral("不在盘点范围");
inline const QString Unknown = QStringLiteral("无此资产");
inline const QString Disposed = QStringLiteral("已清理完成，不计数");
inline const QString Deleted = QStringLiteral("已删除，不计数");

// The columns of sql()'s rows, in order.
enum Column { Key, Number, Barcode, Category, SubCategory, Kind, Configuration, Department, State };

// The asset a scanned or typed code names: a barcode first, an asset number
// second; of several sharing it, one still on the books.
QString sql(const QString &code);

// The most particular type name, then the configuration: how people name an
// asset when they see it.
QString assetName(const QString &category, const QString &subCategory, const QString &kind,
                  const QString &configuration);

} // namespace scanlookup
