#pragma once

#include <QDate>
#include <QString>

// How late a lent asset came back.
namespace lateness {

// Whole days from the planned return date (as stored) to the return date;
// 0 when the asset came back on time or early, or when no return date was
// planned.
int daysLate(const QString &plannedDate, const QDate &returned);

} // namespace lateness
