/*
 * Computes depreciation schedules in plain C++. One table maps stored method names to the enum in
 * both directions. buildSchedule checks the life first, then fills rows through Builder, which
 * keeps the running total and the remaining value. The result holds either rows or a refusal text,
 * never both; no depreciation gives neither.
 */
#include "depreciation.h"

#include <algorithm>
#include <cmath>

namespace {

const char *const LifeNotPositive = "使用年限不能小于零！";
const char *const WorkloadNotPositive = "工作量不能小于零！";
const char *const LifeTooLong = "使用年限不能大于100年！";

struct Names
{
    DepreciationMethod method;
    const char *name;
};

// This order is the order depreciationMethodNames returns. Entry 0 (None) is the fallback name for
// an enum value missing from the table.
const Names AllNames[] = {
    {DepreciationMethod::None, "不计提折旧"},
    {DepreciationMethod::StraightLine, "平均年限法"},
    {DepreciationMethod::SumOfYears, "年数总和法"},
    {DepreciationMethod::UnitsOfWork, "工作量法"},
    {DepreciationMethod::DoubleDeclining, "双倍余额递减法"},
};

// Appends one period, keeping the running total and the remaining value.
class Builder
{
public:
    explicit Builder(double price) : m_price(price) {}

    void add(int period, double amount)
    {
        m_accumulated += amount;
        // The remaining value is the price less the accumulated total, not less salvage. Example:
        // price 1000, salvage 100, straight line over 3 years gives 300 a year, accumulated
        // 300/600/900, remaining 700/400/100.
        m_schedule.rows.push_back({period, amount, m_accumulated, m_price - m_accumulated});
    }
    double accumulated() const { return m_accumulated; }
    DepreciationSchedule take() { return std::move(m_schedule); }

private:
    double m_price;
    double m_accumulated = 0;
    DepreciationSchedule m_schedule;
};

DepreciationSchedule refused(const char *why)
{
    DepreciationSchedule schedule;
    schedule.refusal = why;
    return schedule;
}

} // namespace

std::vector<std::string> depreciationMethodNames()
{
    std::vector<std::string> names;
    for (const Names &entry : AllNames)
        names.emplace_back(entry.name);
    return names;
}

std::string depreciationMethodName(DepreciationMethod method)
{
    for (const Names &entry : AllNames) {
        if (entry.method == method)
            return entry.name;
    }
    return AllNames[0].name;
}

DepreciationMethod depreciationMethodFromName(const std::string &name)
{
    for (const Names &entry : AllNames) {
        if (name == entry.name)
            return entry.method;
    }
    return DepreciationMethod::None;
}

DepreciationSchedule buildSchedule(DepreciationMethod method, double price, double salvage, double life,
                                   double workDone)
{
    // No depreciation gives no rows and no refusal.
    if (method == DepreciationMethod::None)
        return {};
    // !(life > 0) also refuses NaN.
    if (!(life > 0))
        return refused(method == DepreciationMethod::UnitsOfWork ? WorkloadNotPositive : LifeNotPositive);
    // For units of work, life is the total workload, so the 100-year cap does not apply.
    if (method != DepreciationMethod::UnitsOfWork && life > MaxLifeYears)
        return refused(LifeTooLong);

    Builder builder(price);
    const double depreciable = price - salvage;
    switch (method) {
    case DepreciationMethod::None:
        break;
    case DepreciationMethod::StraightLine: {
        const double amount = depreciable / life;
        // Adds periods until the count reaches life, so a fractional life such as 2.5 gives
        // periods 1 to 3, each of depreciable/2.5.
        for (int period = 0; period < life;)
            builder.add(++period, amount);
        break;
    }
    case DepreciationMethod::SumOfYears: {
        // The life is truncated to whole years. A life of 0.5 passes the check above, but gives 0
        // years and no rows. Example: life 4 gives total 10 and amounts of 4/10, 3/10, 2/10 and
        // 1/10 of the depreciable value.
        const int years = int(life);
        const double total = double(years) * (years + 1) / 2;
        for (int k = years; k >= 1; --k)
            builder.add(years - k + 1, depreciable * k / total);
        break;
    }
    case DepreciationMethod::UnitsOfWork:
        // A single row. Example: price 1000, salvage 0, workload 500 and work done 50 give
        // 1000/500*50 = 100.
        builder.add(1, depreciable / life * workDone);
        break;
    case DepreciationMethod::DoubleDeclining: {
        // The rate falls on the net book value, salvage aside, as the
        // accounting standard has it; a year never takes the net value
        // below the salvage value.
        const double rate = 2 / life;
        int period = 0;
        // Declining rows run until two periods remain. For a life of 5, that is periods 1 to 3 at
        // a rate of 0.4.
        while (period + 2 < life) {
            const double net = price - builder.accumulated();
            // The amount is kept between 0 and net - salvage. std::max stops the upper bound
            // falling below 0, which std::clamp does not allow. Example: price 1000, salvage 100
            // gives 400, 240, 144.
            builder.add(++period, std::clamp(net * rate, 0.0, std::max(0.0, net - salvage)));
        }
        // The last periods share what is left above the salvage value, so
        // the schedule ends at the salvage value for every life, one year
        // included.
        const int lastPeriods = int(std::ceil(life)) - period;
        const double amount = (price - builder.accumulated() - salvage) / lastPeriods;
        while (period < life)
            builder.add(++period, amount);
        break;
    }
    }
    return builder.take();
}
