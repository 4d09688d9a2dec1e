#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The one place for the date and time texts the system stores and exchanges.
namespace datetext {

inline constexpr char DateFormat[] = "yyyy-MM-dd";
inline constexpr char DateTimeFormat[] = "yyyy-MM-dd hh:mm:ss";

QString date(const QDate &date);
// "yyyy-mm-dd hh:mm:ss", or only the date when the time is exactly midnight.
QString dateTime(const QDateTime &moment);
// Accepts "yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss" and "yyyy/m/d"; invalid otherwise.
QDateTime parse(const QString &text);

} // namespace datetext
