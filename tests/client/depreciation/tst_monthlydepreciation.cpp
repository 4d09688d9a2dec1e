// The month's arithmetic, worked by hand: shares of the schedule year,
// the year's remainder in its last month, the convention for added and
// disposed assets, units of work, and re-deriving after a card change.
#include <QDate>
#include <QTest>

#include "depreciationledger.h"
#include "monthlydepreciation.h"

namespace {

// Turns "yyyy-MM" text into the ledger's month number; periods() shows that a negative result
// means the text was not a valid period.
int month(const QString &period)
{
    return DepreciationLedger::periodMonth(period);
}

// An empty start gives an invalid QDate to monthOf, which the "no start date" row expects to yield
// no months. An empty disposal gives -1, meaning the asset is not disposed.
AssetTerms terms(const QString &method, double price, double salvage, double life, const QString &start,
                 const QString &disposed = {})
{
    AssetTerms t;
    t.method = depreciationMethodFromName(method.toStdString());
    t.price = price;
    t.salvage = salvage;
    t.life = life;
    t.startMonth = DepreciationLedger::monthOf(QDate::fromString(start, Qt::ISODate));
    t.disposedMonth = disposed.isEmpty() ? -1 : month(disposed);
    return t;
}

// Every month from the first after the start, nothing posted before,
// each month posted as it comes.
QList<MonthFigures> wholeLife(const AssetTerms &t)
{
    // The month of addition gets nothing, so the walk starts one month after startMonth.
    const MonthlyDepreciation depreciation(t);
    QList<MonthFigures> months;
    PostedState state;
    // The bound of 101 years only stops the loop if a schedule never stops including months. The
    // life ends at the first month that is not included.
    for (int m = t.startMonth + 1; m <= t.startMonth + 12 * 101; ++m) {
        const MonthFigures figures = depreciation.month(m, state);
        if (!figures.included)
            break;
        months << figures;
        // The state is carried forward through after(), so each month sees exactly what the months
        // before it posted.
        state = MonthlyDepreciation::after(state, figures);
    }
    return months;
}

// Works in whole cents and compares as text, so no test depends on floating-point equality: 20000
// gives "200.00", 33333 gives "333.33".
QString cents(long long value)
{
    return QString::number(value / 100.0, 'f', 2);
}

} // namespace

class TestMonthlyDepreciation : public QObject
{
    Q_OBJECT

private slots:
    void monthAmount_data();
    void monthAmount();
    void lifeAddsUp_data();
    void lifeAddsUp();
    void unitsOfWork_data();
    void unitsOfWork();
    void cardChangedAfterClose();
    void periods_data();
    void periods();
};

void TestMonthlyDepreciation::monthAmount_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("salvage");
    QTest::addColumn<double>("life");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("disposed");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("amount"); // empty: the asset gets nothing that month

    const QString straight = QStringLiteral("平均年限法");
    const QString years = QStringLiteral("年数总和法");
    const QString declining = QStringLiteral("双倍余额递减法");
    // (12,345.67 - 345.67) / 60 months is 200.00 a month. A start on 2026-01-15 makes February the
    // first month.
    QTest::newRow("straight line, added 2026-01-15: nothing in January")
        << straight << 12345.67 << 345.67 << 5.0 << "2026-01-15" << "" << "2026-01" << "";
    QTest::newRow("straight line, first month February") << straight << 12345.67 << 345.67 << 5.0 << "2026-01-15" << ""
                                                         << "2026-02" << "200.00";
    // February 2026 through January 2031 is sixty months, so January 2031 is the last to carry
    // 200.00 and February 2031 gets nothing.
    QTest::newRow("straight line, sixtieth month") << straight << 12345.67 << 345.67 << 5.0 << "2026-01-15" << ""
                                                   << "2031-01" << "200.00";
    QTest::newRow("straight line, fully depreciated after sixty") << straight << 12345.67 << 345.67 << 5.0
                                                                  << "2026-01-15" << "" << "2031-02" << "";
    // The month of disposal still depreciates; only the months after it are left out.
    QTest::newRow("disposed in June: June still") << straight << 12345.67 << 345.67 << 5.0 << "2026-01-15"
                                                  << "2026-06" << "2026-06" << "200.00";
    QTest::newRow("disposed in June: July not") << straight << 12345.67 << 345.67 << 5.0 << "2026-01-15" << "2026-06"
                                                << "2026-07" << "";
    // Year 1 of 12,000.00 over 1+2+3+4+5 is 4,000.00.
    QTest::newRow("sum of years, first month") << years << 12500.0 << 500.0 << 5.0 << "2025-12-10" << "" << "2026-01"
                                               << "333.33";
    // Starting 2025-12-10 puts schedule year 1 on January to December 2026. 4,000.00 / 12 rounds
    // to 333.33 for each month but the last.
    QTest::newRow("sum of years, eleventh month") << years << 12500.0 << 500.0 << 5.0 << "2025-12-10" << ""
                                                  << "2026-11" << "333.33";
    // 4,000.00 - 11 × 333.33 = 4,000.00 - 3,666.63 = 333.37.
    QTest::newRow("sum of years, twelfth takes the remainder") << years << 12500.0 << 500.0 << 5.0 << "2025-12-10"
                                                               << "" << "2026-12" << "333.37";
    // 12,000.00 × 4/15 = 3,200.00, and 3,200.00 / 12 rounds to 266.67.
    QTest::newRow("sum of years, year 2 (3,200.00)") << years << 12500.0 << 500.0 << 5.0 << "2025-12-10" << ""
                                                     << "2027-01" << "266.67";
    // 3,200.00 - 11 × 266.67 = 3,200.00 - 2,933.37 = 266.63.
    QTest::newRow("sum of years, year 2's last month") << years << 12500.0 << 500.0 << 5.0 << "2025-12-10" << ""
                                                       << "2027-12" << "266.63";
    // The card's double declining balance of 1000/100/5: 400, 240, 144, 58, 58.
    QTest::newRow("double declining, year 1") << declining << 1000.0 << 100.0 << 5.0 << "2026-03-31" << ""
                                              << "2026-04" << "33.33";
    // A start on 2026-03-31 makes schedule years run April to March, so June 2028 falls in year 3:
    // 144 / 12 = 12.00.
    QTest::newRow("double declining, year 3") << declining << 1000.0 << 100.0 << 5.0 << "2026-03-31" << ""
                                              << "2028-06" << "12.00";
    // Year 5 runs April 2030 to March 2031: 58 / 12 = 4.833, which rounds to 4.83. Year 1 was 400
    // / 12 = 33.33.
    QTest::newRow("double declining, year 5") << declining << 1000.0 << 100.0 << 5.0 << "2026-03-31" << ""
                                              << "2031-01" << "4.83";
    QTest::newRow("no depreciation") << QStringLiteral("不计提折旧") << 1000.0 << 0.0 << 5.0 << "2026-01-01" << ""
                                     << "2026-05" << "";
    QTest::newRow("no start date") << straight << 1000.0 << 0.0 << 5.0 << "" << "" << "2026-05" << "";
}

// Nothing posted before: the earlier months are taken as the schedule has them.
void TestMonthlyDepreciation::monthAmount()
{
    QFETCH(QString, method);
    QFETCH(double, price);
    QFETCH(double, salvage);
    QFETCH(double, life);
    QFETCH(QString, start);
    QFETCH(QString, disposed);
    QFETCH(QString, period);
    QFETCH(QString, amount);

    const MonthFigures figures =
        MonthlyDepreciation(terms(method, price, salvage, life, start, disposed)).month(month(period), PostedState());
    // Whether the month is included must match whether an amount is expected. The amount is
    // compared only for included months.
    QCOMPARE(figures.included, !amount.isEmpty());
    if (figures.included)
        QCOMPARE(cents(figures.amountCents), amount);
}

void TestMonthlyDepreciation::lifeAddsUp_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("salvage");
    QTest::addColumn<double>("life");
    QTest::addColumn<int>("months");
    QTest::addColumn<QString>("total");

    QTest::newRow("straight line") << QStringLiteral("平均年限法") << 12345.67 << 345.67 << 5.0 << 60 << "12000.00";
    QTest::newRow("straight line, thirds") << QStringLiteral("平均年限法") << 1000.0 << 0.0 << 3.0 << 36 << "1000.00";
    QTest::newRow("sum of years") << QStringLiteral("年数总和法") << 12500.0 << 500.0 << 5.0 << 60 << "12000.00";
    QTest::newRow("sum of years, 7 years") << QStringLiteral("年数总和法") << 9999.99 << 0.0 << 7.0 << 84 << "9999.99";
    QTest::newRow("double declining") << QStringLiteral("双倍余额递减法") << 1000.0 << 100.0 << 5.0 << 60 << "900.00";
    QTest::newRow("double declining, 3 years") << QStringLiteral("双倍余额递减法") << 777.77 << 7.0 << 3.0 << 36
                                               << "770.77";
    QTest::newRow("straight line, 0.07 a year") << QStringLiteral("平均年限法") << 0.21 << 0.0 << 3.0 << 36 << "0.21";
}

// Twelve months make the schedule's year to the cent, the life its total.
void TestMonthlyDepreciation::lifeAddsUp()
{
    QFETCH(QString, method);
    QFETCH(double, price);
    QFETCH(double, salvage);
    QFETCH(double, life);
    QFETCH(int, months);
    QFETCH(QString, total);

    // The start on 2026-01-15 makes February 2026 the first month, so months 0 to 11 of the walk
    // are schedule year 1.
    const AssetTerms t = terms(method, price, salvage, life, QStringLiteral("2026-01-15"));
    const QList<MonthFigures> all = wholeLife(t);
    // The walk must stop after exactly life × 12 months. It must end with price - salvage
    // accumulated, and with the net value equal to the salvage to the cent.
    QCOMPARE(all.size(), months);
    QCOMPARE(cents(all.last().accumulatedCents), total);
    QCOMPARE(cents(all.last().netCents), QString::number(salvage, 'f', 2));
    const DepreciationSchedule schedule = buildSchedule(t.method, price, salvage, life, 0);
    for (int year = 0; year < months / 12; ++year) {
        long long sum = 0;
        for (int m = 0; m < 12; ++m)
            sum += all[year * 12 + m].amountCents;
        // Each schedule row, rounded to cents, may differ from the sum of its twelve months by at
        // most one cent. For example, the 0.21 row spreads 7 cents a year over twelve months.
        QVERIFY2(std::llabs(sum - toCents(schedule.rows[std::size_t(year)].amount)) <= 1,
                 qPrintable(QStringLiteral("year %1: %2").arg(year + 1).arg(cents(sum))));
    }
}

void TestMonthlyDepreciation::unitsOfWork_data()
{
    QTest::addColumn<double>("workBefore");
    QTest::addColumn<double>("work");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("accumulated");

    // (5000 - 1000) / 1000 per unit.
    QTest::newRow("250 units") << 0.0 << 250.0 << "1000.00" << "1000.00";
    // A month with no work typed is still included, at 0.00.
    QTest::newRow("no work typed") << 0.0 << 0.0 << "0.00" << "0.00";
    // 500 units already on the card at 4.00 each is 2,000.00 accumulated, plus 100 × 4.00 =
    // 400.00, giving 2,400.00.
    QTest::newRow("after 500 done on the card") << 500.0 << 100.0 << "400.00" << "2400.00";
    // Only 100 of the 1,000 units remain, so 300 units of work are capped at 400.00. The
    // accumulated total stops at 5,000 - 1,000.
    QTest::newRow("more work than is left") << 900.0 << 300.0 << "400.00" << "4000.00";
}

void TestMonthlyDepreciation::unitsOfWork()
{
    QFETCH(double, workBefore);
    QFETCH(double, work);
    QFETCH(QString, amount);
    QFETCH(QString, accumulated);

    // For this method the life argument is the total units of work, 1,000 here.
    AssetTerms t = terms(QStringLiteral("工作量法"), 5000, 1000, 1000, QStringLiteral("2026-01-15"));
    t.workBefore = workBefore;
    // The month's work is passed to month() as its third argument. The work done before comes from
    // the terms, not from PostedState.
    const MonthFigures figures = MonthlyDepreciation(t).month(month(QStringLiteral("2026-03")), PostedState(), work);
    QVERIFY(figures.included);
    QCOMPARE(cents(figures.amountCents), amount);
    QCOMPARE(cents(figures.accumulatedCents), accumulated);
}

// Three months of 200.00 posted and closed, then the price goes up by
// 3,000.00: April on carries the rest over the 57 months left, and the
// life still ends at the new total.
void TestMonthlyDepreciation::cardChangedAfterClose()
{
    // A start on 2025-12-20 makes January 2026 the first month, at 12,000.00 / 60.
    const AssetTerms before = terms(QStringLiteral("平均年限法"), 12345.67, 345.67, 5, QStringLiteral("2025-12-20"));
    PostedState posted;
    for (const char *period : {"2026-01", "2026-02", "2026-03"}) {
        const MonthFigures figures = MonthlyDepreciation(before).month(month(QLatin1String(period)), posted);
        QCOMPARE(cents(figures.amountCents), QStringLiteral("200.00"));
        posted = MonthlyDepreciation::after(posted, figures);
    }
    // Three months of 200.00 is 600.00, held in cents.
    QCOMPARE(posted.accumulatedCents, 60000);

    AssetTerms after = before;
    after.price = 15345.67;
    const MonthlyDepreciation changed(after);
    // The new depreciable total is 15,345.67 - 345.67 = 15,000.00. Less the 600.00 posted, that
    // leaves 14,400.00 over the 57 remaining months of the 60.
    const MonthFigures april = changed.month(month(QStringLiteral("2026-04")), posted);
    QCOMPARE(cents(april.amountCents), QStringLiteral("252.63")); // 14,400.00 / 57
    // 600.00 + 252.63 = 852.63, and 15,345.67 - 852.63 = 14,493.04.
    QCOMPARE(cents(april.accumulatedCents), QStringLiteral("852.63"));
    QCOMPARE(cents(april.netCents), QStringLiteral("14493.04"));
    PostedState state = posted;
    int months = 0;
    // 2040-01 only bounds the loop. The life ends at the first month that is not included.
    for (int m = month(QStringLiteral("2026-04")); m < month(QStringLiteral("2040-01")); ++m) {
        const MonthFigures figures = changed.month(m, state);
        if (!figures.included)
            break;
        ++months;
        state = MonthlyDepreciation::after(state, figures);
    }
    QCOMPARE(months, 57);
    // Fifty-seven months at 252.63 would overshoot, so the last month's share must land the total
    // exactly on 15,000.00.
    QCOMPARE(cents(state.accumulatedCents), QStringLiteral("15000.00"));
}

void TestMonthlyDepreciation::periods_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "2026-02" << true;
    QTest::newRow("december") << "2025-12" << true;
    QTest::newRow("month 13") << "2026-13" << false;
    QTest::newRow("month 0") << "2026-00" << false;
    QTest::newRow("a date") << "2026-02-01" << false;
    QTest::newRow("empty") << "" << false;
}

void TestMonthlyDepreciation::periods()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const int number = DepreciationLedger::periodMonth(text);
    // A negative number marks invalid text. Valid text must round-trip through periodText
    // unchanged.
    QCOMPARE(number >= 0, valid);
    if (valid)
        QCOMPARE(DepreciationLedger::periodText(number), text);
}

QTEST_GUILESS_MAIN(TestMonthlyDepreciation)
#include "tst_monthlydepreciation.moc"
