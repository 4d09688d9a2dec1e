#pragma once

#include <string>
#include <vector>

// Depreciation schedules of an asset, computed without Qt or SQL.

enum class DepreciationMethod { None, StraightLine, SumOfYears, UnitsOfWork, DoubleDeclining };

struct DepreciationRow
{
    int period;
    double amount;
    double accumulated;
    double remaining;
};

struct DepreciationSchedule
{
    std::vector<DepreciationRow> rows;
    std::string refusal; // why no schedule was built; rows are empty then
};

// The longest service life, in years, a schedule is built for: every year
// is a stored row, and a mistyped life must not flood the database.
inline constexpr int MaxLifeYears = 100;

// The stored names, in the order the method list shows them.
std::vector<std::string> depreciationMethodNames();
std::string depreciationMethodName(DepreciationMethod method);
// Unknown names (and empty text) mean no depreciation.
DepreciationMethod depreciationMethodFromName(const std::string &name);

// price P, salvage value S, life L (years, or the total workload for units
// of work) and the work done W (units of work only). Double declining
// balance applies 2/L to the net book value P - A (salvage ignored) and
// spreads the net value less S evenly over the last two years.
DepreciationSchedule buildSchedule(DepreciationMethod method, double price, double salvage, double life,
                                   double workDone);
