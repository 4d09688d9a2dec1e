#pragma once

#include <QString>
#include <QVariant>

// How grid cells turn dataset values into text and sort keys.
namespace gridformat {

enum class Kind { Text, Number, Amount, Date, Boolean, Blob };

// The format wins over the wire type, so a text column declared "0.00"
// still shows and sorts as a number. Two decimals ("0.00", "#,##0.00")
// declare an amount.
Kind kindOf(const QString &wireType, const QString &format);
// The same for a column of `field`: amount columns need no format.
Kind kindOf(const QString &field, const QString &wireType, const QString &format);

// The text a cell shows; NULL shows nothing, but an amount 0.00.
QString display(const QVariant &value, Kind kind, const QString &format);
// The value as plain text, as ClientDataSet::text gives it.
QString raw(const QVariant &value);
// Numbers as double, dates as QDateTime, booleans as int, text as text;
// NULL and unreadable values as an invalid QVariant.
QVariant sortKey(const QVariant &value, Kind kind);

bool toBoolean(const QVariant &value);

} // namespace gridformat
