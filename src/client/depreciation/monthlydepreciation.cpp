#include "monthlydepreciation.h"

#include <algorithm>
#include <cmath>

long long toCents(double amount)
{
    return std::llround(amount * 100);
}

MonthlyDepreciation::MonthlyDepreciation(const AssetTerms &terms) : m_terms(terms), m_priceCents(toCents(terms.price))
{
    if (terms.method == DepreciationMethod::UnitsOfWork) {
        m_totalCents = toCents(terms.price - terms.salvage);
        return;
    }
    const DepreciationSchedule schedule = buildSchedule(terms.method, terms.price, terms.salvage, terms.life, 0);
    // Years from the rounded running total: each year is within a cent of
    // its row, and the years add up to the schedule's total exactly.
    long long before = 0;
    for (const DepreciationRow &row : schedule.rows) {
        const long long through = toCents(row.accumulated);
        m_yearCents.push_back(through - before);
        before = through;
    }
    m_totalCents = before;
}

bool MonthlyDepreciation::timeBased() const
{
    return m_terms.method != DepreciationMethod::None && m_terms.method != DepreciationMethod::UnitsOfWork;
}

long long MonthlyDepreciation::scheduledCents(int lifeMonth) const
{
    if (lifeMonth < 1 || lifeMonth > lifeMonths())
        return 0;
    const long long year = m_yearCents[std::size_t((lifeMonth - 1) / 12)];
    long long share = std::llround(double(year) / 12);
    // A year of less than 0.66: eleven rounded shares would pass the year
    // and leave the twelfth month negative.
    if (11 * share > year)
        share = year / 12;
    return (lifeMonth - 1) % 12 == 11 ? year - 11 * share : share;
}

long long MonthlyDepreciation::scheduledThrough(int lifeMonth) const
{
    lifeMonth = std::clamp(lifeMonth, 0, lifeMonths());
    long long total = 0;
    const int wholeYears = lifeMonth / 12;
    for (int year = 0; year < wholeYears; ++year)
        total += m_yearCents[std::size_t(year)];
    for (int month = wholeYears * 12 + 1; month <= lifeMonth; ++month)
        total += scheduledCents(month);
    return total;
}

MonthFigures MonthlyDepreciation::figures(long long accumulated, long long amount) const
{
    MonthFigures result;
    result.included = true;
    result.amountCents = amount;
    result.accumulatedCents = accumulated + amount;
    result.netCents = m_priceCents - result.accumulatedCents;
    return result;
}

MonthFigures MonthlyDepreciation::month(int month, const PostedState &before, double workDone) const
{
    const int lifeMonth = month - m_terms.startMonth;
    // Added in a month: from the next month on. Disposed of in a month:
    // that month still, none after.
    if (m_terms.startMonth < 0 || lifeMonth < 1)
        return {};
    if (m_terms.disposedMonth >= 0 && month > m_terms.disposedMonth)
        return {};
    if (m_terms.method == DepreciationMethod::UnitsOfWork)
        return m_terms.life > 0 ? byWork(before, workDone) : MonthFigures{};
    if (!timeBased() || m_yearCents.empty())
        return {};
    const long long accumulated = before.posted ? before.accumulatedCents : scheduledThrough(lifeMonth - 1);
    return byTime(lifeMonth, accumulated);
}

MonthFigures MonthlyDepreciation::byTime(int lifeMonth, long long accumulated) const
{
    const long long remaining = m_totalCents - accumulated;
    if (remaining <= 0)
        return {}; // fully depreciated
    long long amount = 0;
    const long long expectedBefore = scheduledThrough(lifeMonth - 1);
    if (lifeMonth >= lifeMonths()) {
        amount = remaining; // the last month of life takes what is left
    } else if (accumulated == expectedBefore) {
        amount = scheduledCents(lifeMonth);
    } else {
        // The card changed since months were posted: what is left is
        // spread over the rest of life in the schedule's proportions.
        const long long rest = m_totalCents - expectedBefore;
        amount = rest > 0 ? std::llround(double(remaining) * double(scheduledCents(lifeMonth)) / double(rest))
                          : remaining;
    }
    return figures(accumulated, std::clamp(amount, 0LL, remaining));
}

MonthFigures MonthlyDepreciation::byWork(const PostedState &before, double workDone) const
{
    const double workBefore = before.posted ? before.work : m_terms.workBefore;
    const long long accumulated =
        before.posted ? before.accumulatedCents
                      : toCents((m_terms.price - m_terms.salvage) / m_terms.life * m_terms.workBefore);
    const long long remaining = m_totalCents - accumulated;
    if (remaining <= 0)
        return {};
    const double workLeft = m_terms.life - workBefore;
    long long amount = remaining;
    if (workDone <= 0)
        amount = 0;
    else if (workDone < workLeft)
        amount = std::llround(double(remaining) * workDone / workLeft);
    MonthFigures result = figures(accumulated, std::clamp(amount, 0LL, remaining));
    result.work = std::max(workDone, 0.0);
    result.workAccumulated = workBefore + result.work;
    return result;
}

PostedState MonthlyDepreciation::after(const PostedState &before, const MonthFigures &figures)
{
    if (!figures.included)
        return before;
    return {true, figures.accumulatedCents, figures.workAccumulated};
}
