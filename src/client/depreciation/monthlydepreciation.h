#pragma once

#include <vector>

#include "depreciation.h"

// A month as one number, so months count and compare as integers.
constexpr int monthNumber(int year, int month)
{
    return year * 12 + month - 1;
}
constexpr int yearOfMonth(int number)
{
    return number / 12;
}
constexpr int monthOfYear(int number)
{
    return number % 12 + 1;
}

// What the card says about an asset at the time of a run.
struct AssetTerms
{
    DepreciationMethod method = DepreciationMethod::None;
    double price = 0;
    double salvage = 0;
    double life = 0;        // years, or the total workload for units of work
    double workBefore = 0;  // work done before the first posted month (units of work)
    int startMonth = -1;    // the month of the start date; negative: none
    int disposedMonth = -1; // the month the asset was disposed of; negative: still held
};

// Where an asset stands after its last posted month.
struct PostedState
{
    bool posted = false; // false: nothing posted yet, the schedule tells
    long long accumulatedCents = 0;
    double work = 0; // accumulated work (units of work)
};

// One month of one asset.
struct MonthFigures
{
    bool included = false;
    long long amountCents = 0;
    long long accumulatedCents = 0;
    long long netCents = 0;
    double work = 0;
    double workAccumulated = 0;
};

// One asset's depreciation by month, by the convention of the accounting
// standard: a month's share of the schedule year it falls in (the year
// counted from the month after the start), rounded to the cent, the
// year's last month taking the remainder. When what is posted differs
// from the schedule (the card changed after a close), the rest of the
// schedule is scaled to what is left, so nothing is depreciated twice or lost.
class MonthlyDepreciation
{
public:
    explicit MonthlyDepreciation(const AssetTerms &terms);

    // The figures of `month` after the state `before` (the asset's last
    // posted month); `workDone` counts for units of work only.
    MonthFigures month(int month, const PostedState &before, double workDone = 0) const;
    // The state a month leaves.
    static PostedState after(const PostedState &before, const MonthFigures &figures);

    // The schedule by months of life (1 = the first month depreciated).
    int lifeMonths() const { return int(m_yearCents.size()) * 12; }
    long long scheduledCents(int lifeMonth) const;
    long long scheduledThrough(int lifeMonth) const;
    long long totalCents() const { return m_totalCents; }

private:
    bool timeBased() const;
    MonthFigures byTime(int lifeMonth, long long accumulated) const;
    MonthFigures byWork(const PostedState &before, double workDone) const;
    MonthFigures figures(long long accumulated, long long amount) const;

    AssetTerms m_terms;
    std::vector<long long> m_yearCents;
    long long m_totalCents = 0;
    long long m_priceCents = 0;
};

long long toCents(double amount);
