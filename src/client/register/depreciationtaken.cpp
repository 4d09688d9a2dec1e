/*
 * Works out how much an asset has depreciated so far, and what was posted in each year of its
 * schedule for the card to show beside the schedule's own figures. Both functions run every query
 * on the data set the caller passes in. Each OpenSql replaces what that data set held, so each
 * result is read before the next query opens. depreciationTaken trusts the monthly postings first.
 * It falls back to the card's schedule only when nothing has been posted for the asset.
 */
#include "depreciationtaken.h"

#include <QDate>

#include <cmath>

#include "amount.h"
#include "clientdataset.h"
#include "datetext.h"
#include "environment.h"
#include "sqlroutines.h"
#include "sqltext.h"

DepreciationTaken depreciationTaken(ClientDataSet &comm, const QString &assetKey)
{
    const QString key = sqlQuoted(assetKey);
    // Newest period first, so the row read next is the latest posting, and its period text becomes
    // the basis, e.g. 已计提至2026-03.
    OpenSql(comm, QStringLiteral("select N_PERIOD, F_ZJ_A_MONEY from T_ZC_ZJ_MONTH where N_ZC_ID = ") + key
                      + QStringLiteral(" order by N_PERIOD desc"));
    if (!comm.isEmpty()) {
        return {amount::storedValue(comm.value(QStringLiteral("F_ZJ_A_MONEY"))).value_or(0.0),
                QStringLiteral("已计提至") + comm.text(QStringLiteral("N_PERIOD"))};
    }
    // Nothing posted: the schedule's years the asset has been in use, as
    // the card counts them.
    OpenSql(comm, QStringLiteral("select D_S_QIYONG from T_ENTERPRISE where N_ID = ") + key);
    const QDate start = datetext::parse(comm.text(QStringLiteral("D_S_QIYONG"))).date();
    // Counts whole 365-day spans since the start date, so 800 days gives 2. A missing or
    // unparsable date gives 0 years.
    const int years = start.isValid() ? int(start.daysTo(environment::today()) / 365) : 0;
    OpenSql(comm, QStringLiteral("select N_ZJ_DANWEI, F_ZJ_A_MONEY from T_ZC_ZHEJIOU where N_ZC_ID_FK = ") + key);
    if (comm.isEmpty())
        return {0, QStringLiteral("无折旧数据")};
    double through = 0;
    int latest = 0;
    for (int row = 0; row < comm.recordCount(); ++row) {
        // Keeps the highest schedule period that is not past the years in use. With years at 3 and
        // periods 1 to 10, the row of period 3 wins. A blank or non-numeric period reads as 0 and
        // is never taken, and with years at 0 no row is. The estimate then stays 0 while keeping
        // its "按折旧表估算" basis.
        const int period = comm.valueAt(row, 0).toString().trimmed().toInt();
        if (period <= years && period > latest) {
            latest = period;
            through = amount::storedValue(comm.valueAt(row, 1)).value_or(0.0);
        }
    }
    return {through, QStringLiteral("按折旧表估算（未计提）")};
}

QMap<int, double> postedByScheduleYear(ClientDataSet &comm, const QString &assetKey, const QDate &start)
{
    QMap<int, double> years;
    if (!start.isValid())
        return years;
    OpenSql(comm, QStringLiteral("select N_PERIOD, F_ZJ_MONEY from T_ZC_ZJ_MONTH where N_ZC_ID = ") + sqlQuoted(assetKey));
    // Counts months from year zero, so two periods subtract directly. With a start of 2024-03-15,
    // the period 2024-04 is life month 1.
    const int startMonth = start.year() * 12 + start.month() - 1;
    for (int row = 0; row < comm.recordCount(); ++row) {
        const QString period = comm.valueAt(row, 0).toString().trimmed(); // yyyy-MM
        const int month = period.left(4).toInt() * 12 + period.mid(5, 2).toInt() - 1;
        const int lifeMonth = month - startMonth;
        // The start month itself (life month 0) and any earlier period are skipped, as is any
        // period that is not exactly "yyyy-MM".
        if (period.size() != 7 || lifeMonth < 1)
            continue;
        // Whole cents, so a year's months add up as the ledger's do.
        const double cents = std::round(amount::storedValue(comm.valueAt(row, 1)).value_or(0.0) * 100);
        // Life months 1 to 12 fall in year 1 and month 13 starts year 2. So 2025-03 adds to year 1
        // and 2025-04 to year 2 for a start of 2024-03.
        years[(lifeMonth - 1) / 12 + 1] += cents;
    }
    // Totals were summed in whole cents and turn back into amounts only here, once per year.
    for (double &total : years)
        total /= 100;
    return years;
}
