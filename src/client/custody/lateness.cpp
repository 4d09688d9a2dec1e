/*
 * Counts the whole days a lent asset came back after its planned date.
 */
#include "lateness.h"

#include "datetext.h"

namespace lateness {

int daysLate(const QString &plannedDate, const QDate &returned)
{
    const QDate planned = datetext::parse(plannedDate.trimmed()).date();
    if (!planned.isValid() || !returned.isValid())
        return 0;
    // daysTo is negative for an early return, e.g. -2, which max clamps to 0.
    return int(std::max<qint64>(0, planned.daysTo(returned)));
}

} // namespace lateness
