/*
 * Keeps monthly depreciation in three tables: T_ZC_ZJ_MONTH holds one row per asset and period,
 * T_ZC_ZJ_RUN one row per run month with a version counter, and T_ZC_ZJ_CLOSE the closed periods.
 * Months are integers from monthNumber and are stored as zero-padded yyyy-MM text, which compares
 * in date order. run(), close() and reopen() each check, inside a Transaction, that the month is
 * the allowed one and that the version or later-run count the user saw has not changed; only then
 * do they write rows and a log entry. load() and readPosted() gather each asset's terms and its
 * last posted state, which MonthlyDepreciation turns into a month's figures, both for runs and for
 * forecast(). The SQL builders, withSubtotals() and groupForecast() feed the reports.
 */
#include "depreciationledger.h"

#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include "amount.h"
#include "assetstates.h"
#include "clientdataset.h"
#include "datetext.h"
#include "loginvalues.h"
#include "monthlydepreciation.h"
#include "operationlog.h"
#include "sqlroutines.h"
#include "transaction.h"

namespace {

// Caps both the value tuples in one multi-row insert and the keys in one in (...) list in
// readPosted().
constexpr int RowsPerInsert = 500;

// Formats whole cents exactly, with no floating point. For example, -1234 gives "-12.34" and 5
// gives "0.05", because the remainder is padded to two digits.
QString centsText(long long cents)
{
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    const long long whole = cents < 0 ? -cents : cents;
    return sign + QString::number(whole / 100) + u'.' + QStringLiteral("%1").arg(whole % 100, 2, 10, QLatin1Char('0'));
}

// A stored date in any of the texts the system writes.
int storedMonth(const QVariant &value)
{
    // A value that parses to an invalid date yields -1 through monthOf().
    return DepreciationLedger::monthOf(datetext::parse(value.toString()).date());
}

QString quotedPeriod(int month)
{
    return sqlQuoted(DepreciationLedger::periodText(month));
}

DepreciationRefused refusal(const QString &text)
{
    return DepreciationRefused(text.toStdString());
}

// Column positions of a result, looked up once rather than per row.
class Fields
{
public:
    // Keeps a reference, so an index is valid only for the result that was open when it was looked
    // up. load() looks up all its indexes right after its query.
    explicit Fields(const ClientDataSet &data) : m_data(data) {}
    int operator[](const char *name) const { return m_data.fieldIndex(QLatin1String(name)); }

private:
    const ClientDataSet &m_data;
};

} // namespace

const QString DepreciationLedger::SubtotalText = QStringLiteral("小计");
const QString DepreciationLedger::TotalText = QStringLiteral("合计");
const QString DepreciationLedger::RunChangedMessage = QStringLiteral("该月折旧已被其他用户计提，请刷新后重试！");

// One asset as loaded. Its key and grouping columns are copied into each month row, terms drive
// the schedule, and posted is the state before the month being worked on.
struct DepreciationLedger::Line
{
    QString key;
    QString code;
    QString category;
    QString subCategory;
    QString department;
    QString method;
    AssetTerms terms;
    PostedState posted;
};

DepreciationLedger::DepreciationLedger(ClientDataSet &comm) : m_comm(comm)
{
}

// The year and month are padded to four and two digits, for example year 5 and month 3 give
// "0005-03". This padding keeps text comparisons of N_PERIOD in date order, which the < and >
// queries depend on.
QString DepreciationLedger::periodText(int month)
{
    return QStringLiteral("%1-%2").arg(yearOfMonth(month), 4, 10, QLatin1Char('0')).arg(monthOfYear(month), 2, 10,
                                                                                          QLatin1Char('0'));
}

int DepreciationLedger::periodMonth(const QString &text)
{
    // The text is trimmed first. A month outside 1..12, such as "2023-13", gives -1, as does any
    // text not of this form.
    static const QRegularExpression period(QStringLiteral("^(\\d{4})-(\\d{2})$"));
    const QRegularExpressionMatch match = period.match(text.trimmed());
    if (!match.hasMatch())
        return -1;
    const int month = match.captured(2).toInt();
    return month >= 1 && month <= 12 ? monthNumber(match.captured(1).toInt(), month) : -1;
}

int DepreciationLedger::monthOf(const QDate &date)
{
    return date.isValid() ? monthNumber(date.year(), date.month()) : -1;
}

int DepreciationLedger::serverMonth()
{
    return monthOf(datetext::parse(ServerDate(QStringLiteral("Date"))).date());
}

// max() over yyyy-MM text gives the latest closed period; -1 when there is none.
int DepreciationLedger::lastClosed()
{
    OpenSql(m_comm, QStringLiteral("select max(N_PERIOD) as N_PERIOD from T_ZC_ZJ_CLOSE"));
    return periodMonth(m_comm.text(QStringLiteral("N_PERIOD")));
}

// Before any close, the earliest run month is the open one. With no runs either, -1 lets run()
// accept any month the other checks allow.
int DepreciationLedger::openMonth()
{
    const int closed = lastClosed();
    if (closed >= 0)
        return closed + 1;
    OpenSql(m_comm, QStringLiteral("select min(N_PERIOD) as N_PERIOD from T_ZC_ZJ_RUN"));
    return periodMonth(m_comm.text(QStringLiteral("N_PERIOD")));
}

bool DepreciationLedger::hasRun(int month)
{
    OpenSql(m_comm, QStringLiteral("select count(*) as I_COUNT from T_ZC_ZJ_RUN where N_PERIOD = ") + quotedPeriod(month));
    return m_comm.integer(QStringLiteral("I_COUNT")) > 0;
}

int DepreciationLedger::runVersion(int month)
{
    OpenSql(m_comm, QStringLiteral("select I_VERSION from T_ZC_ZJ_RUN where N_PERIOD = ") + quotedPeriod(month));
    // With no row the result is -1, which matches the loadedVersion a screen holds for a month
    // that has not been run.
    return m_comm.isEmpty() ? -1 : int(m_comm.integer(QStringLiteral("I_VERSION")));
}

int DepreciationLedger::runsAfter(int month)
{
    // The count uses text comparison of the padded periods.
    OpenSql(m_comm, QStringLiteral("select count(*) as I_COUNT from T_ZC_ZJ_RUN where N_PERIOD > ") + quotedPeriod(month));
    return int(m_comm.integer(QStringLiteral("I_COUNT")));
}

// Read inside the run's transaction: writers queue, so what is closed
// cannot change under the run.
void DepreciationLedger::checkRunnable(int month)
{
    if (month < 0)
        throw refusal(QStringLiteral("请选择计提月份！"));
    if (month > serverMonth())
        throw refusal(QStringLiteral("不能计提以后月份的折旧！"));
    const int closed = lastClosed();
    if (closed >= 0 && month <= closed)
        throw refusal(periodText(month) + QStringLiteral("已结账，不能再计提！"));
    // For example, if the last close is at month m, only m+1 can be run. Months at or before m
    // were refused above, and later months are refused here.
    if (closed >= 0 && month != closed + 1)
        throw refusal(QStringLiteral("只能计提%1的折旧！").arg(periodText(closed + 1)));
}

// Every asset that may depreciate, with what was posted before `month`.
QList<DepreciationLedger::Line> DepreciationLedger::load(int month)
{
    // Maps each asset key to the month of its latest approved disposal.
    QHash<QString, int> disposed;
    OpenSql(m_comm, QStringLiteral("select N_ZC_ID, max(D_BF_DATE) as D_BF_DATE from T_ZC_BFSQ where N_STATE = ")
                        + sqlQuoted(requeststate::Approved) + QStringLiteral(" group by N_ZC_ID"));
    for (int row = 0; row < m_comm.recordCount(); ++row)
        disposed.insert(m_comm.valueAt(row, 0).toString(), storedMonth(m_comm.valueAt(row, 1)));

    // Selects every asset that has a depreciation method other than none and is not deleted,
    // including disposed ones.
    OpenSql(m_comm, QStringLiteral("select N_ID, N_M_ID, N_LB_ID, N_ZL_ID, N_BUMEN, N_ZJ_TYPE, F_PRICE, F_JCHAN, "
                                   "I_SY_YEAR, I_SY_MONTH, D_S_QIYONG, N_STATE from T_ENTERPRISE where N_ZJ_TYPE <> ")
                        + sqlQuoted(QString::fromStdString(depreciationMethodName(DepreciationMethod::None)))
                        + QStringLiteral(" and N_STATE <> ") + sqlQuoted(assetstate::Deleted));
    const Fields at(m_comm);
    const int key = at["N_ID"], code = at["N_M_ID"], category = at["N_LB_ID"], subCategory = at["N_ZL_ID"];
    const int department = at["N_BUMEN"], method = at["N_ZJ_TYPE"], price = at["F_PRICE"], salvage = at["F_JCHAN"];
    const int life = at["I_SY_YEAR"], used = at["I_SY_MONTH"], start = at["D_S_QIYONG"], state = at["N_STATE"];
    QList<Line> lines;
    lines.reserve(m_comm.recordCount());
    for (int row = 0; row < m_comm.recordCount(); ++row) {
        Line line;
        line.key = m_comm.valueAt(row, key).toString();
        line.code = m_comm.valueAt(row, code).toString();
        line.category = m_comm.valueAt(row, category).toString();
        line.subCategory = m_comm.valueAt(row, subCategory).toString();
        line.department = m_comm.valueAt(row, department).toString();
        line.method = m_comm.valueAt(row, method).toString();
        line.terms.method = depreciationMethodFromName(line.method.toStdString());
        line.terms.price = m_comm.valueAt(row, price).toDouble();
        line.terms.salvage = m_comm.valueAt(row, salvage).toDouble();
        line.terms.life = m_comm.valueAt(row, life).toDouble();
        line.terms.workBefore = m_comm.valueAt(row, used).toDouble();
        line.terms.startMonth = storedMonth(m_comm.valueAt(row, start));
        // A disposal without a date is taken as long past.
        if (m_comm.valueAt(row, state).toString() == assetstate::Disposed)
            line.terms.disposedMonth = std::max(disposed.value(line.key, 0), 0);
        lines << line;
    }
    // Assets that were never posted keep a default PostedState.
    readPosted(month, lines);
    return lines;
}

// The latest row before `month` of every line. Months are run one after
// the other, so nearly every asset is found in the latest posted month;
// only those missing there that may have older rows are looked up, by key,
// so a long history is never grouped whole.
void DepreciationLedger::readPosted(int month, QList<Line> &lines)
{
    OpenSql(m_comm, QStringLiteral("select max(N_PERIOD) as N_PERIOD from T_ZC_ZJ_MONTH where N_PERIOD < ")
                        + quotedPeriod(month));
    // `latest` is the most recent month before `month` that has any posted rows. If there is none,
    // every line keeps its default state.
    const int latest = periodMonth(m_comm.text(QStringLiteral("N_PERIOD")));
    if (latest < 0)
        return;
    QHash<QString, PostedState> posted;
    // Reads the open result by position: the key, the accumulated amount rounded to cents, and the
    // accumulated work. The later query asks only for keys that are absent, so no entry is
    // overwritten.
    const auto keep = [this, &posted] {
        for (int row = 0; row < m_comm.recordCount(); ++row) {
            posted.insert(m_comm.valueAt(row, 0).toString(),
                          {true, toCents(m_comm.valueAt(row, 1).toDouble()), m_comm.valueAt(row, 2).toDouble()});
        }
    };
    OpenSql(m_comm, QStringLiteral("select N_ZC_ID, F_ZJ_A_MONEY, F_WORK_A from T_ZC_ZJ_MONTH where N_PERIOD = ")
                        + quotedPeriod(latest));
    keep();
    QStringList missing;
    for (const Line &line : lines) {
        // Assets found in `latest` need nothing older. The rest are looked up only when a row
        // before `latest` could still affect `month`.
        if (!posted.contains(line.key) && mayHaveOlderRows(line.terms, month, latest))
            missing << sqlQuoted(line.key);
    }
    // Keys are sent in chunks of RowsPerInsert. For example, 1200 missing keys take three queries
    // of 500, 500 and 200 keys.
    for (qsizetype start = 0; start < missing.size(); start += RowsPerInsert) {
        // For each key, the join picks its row in the last period before `latest`.
        OpenSql(m_comm, QStringLiteral("select m.N_ZC_ID, m.F_ZJ_A_MONEY, m.F_WORK_A from T_ZC_ZJ_MONTH m inner join "
                                       "(select N_ZC_ID, max(N_PERIOD) as N_LAST from T_ZC_ZJ_MONTH where N_PERIOD < ")
                            + quotedPeriod(latest) + QStringLiteral(" and N_ZC_ID in (")
                            + missing.mid(start, RowsPerInsert).join(u',')
                            + QStringLiteral(") group by N_ZC_ID) g on m.N_ZC_ID = g.N_ZC_ID and m.N_PERIOD = g.N_LAST"));
        keep();
    }
    // Looking up an absent key gives a default-constructed PostedState.
    for (Line &line : lines)
        line.posted = posted.value(line.key);
}

// Rows older than the latest posted month matter only for an asset that
// depreciates in `month` and had months before `latest`; one past its life
// by the schedule stays done.
bool DepreciationLedger::mayHaveOlderRows(const AssetTerms &terms, int month, int latest)
{
    // The asset is treated as having no rows before `latest` when its start month plus one reaches
    // `latest`. For example, start 10 and latest 11 returns false.
    if (terms.method == DepreciationMethod::None || terms.startMonth < 0 || terms.startMonth + 1 >= latest)
        return false;
    // An asset disposed before `month` is not looked up.
    if (terms.disposedMonth >= 0 && terms.disposedMonth < month)
        return false;
    // Units of work has no life cut-off here, so such an asset is always looked up.
    if (terms.method == DepreciationMethod::UnitsOfWork)
        return true;
    // Life in years, capped at MaxLifeYears and rounded up, bounds the months since start. For
    // example, life 2.5 gives 36 months, so start 10 with month 50 (40 months on) returns false. A
    // life of zero or less also returns false.
    return terms.life > 0 && month - terms.startMonth <= int(std::ceil(std::min(terms.life, double(MaxLifeYears)))) * 12;
}

int DepreciationLedger::run(int month, const QHash<QString, double> &work, int loadedVersion, int replacing)
{
    // Read once before the transaction; it stamps the run row.
    const QString today = ServerDate(QStringLiteral("Date"));
    const QString period = quotedPeriod(month);
    int count = 0;
    long long total = 0;
    {
        Transaction transaction;
        // Each refusal throws DepreciationRefused before anything is written, and commit() is
        // never reached.
        checkRunnable(month);
        // `version` is the stored run version or -1. The new run row stores version + 1, so a
        // first run gets 0.
        const int version = runVersion(month);
        if (version != loadedVersion)
            throw refusal(RunChangedMessage);
        // Nothing closed yet: the first month may still be chosen anew,
        // and a run of another month gives way to this one.
        const bool firstMonth = lastClosed() < 0;
        const int open = openMonth();
        // For example, with nothing closed, a run stored for month 5 and a request to run month 6,
        // the run is refused unless `replacing` is 5.
        if (firstMonth && open >= 0 && open != month && open != replacing)
            throw refusal(RunChangedMessage);
        // Before any close, the rows and runs of every month are deleted, so the run being
        // replaced goes along with this month's old one. After a close, only this month's rows and
        // run are deleted.
        const QString which = firstMonth ? QString() : QStringLiteral(" where N_PERIOD = ") + period;
        ExecSql(m_comm, QStringLiteral("delete from T_ZC_ZJ_MONTH") + which);
        ExecSql(m_comm, QStringLiteral("delete from T_ZC_ZJ_RUN") + which);

        QStringList values;
        // Writes the queued tuples as one multi-row insert and empties the queue. It does nothing
        // when the queue is empty.
        const auto flush = [&] {
            if (values.isEmpty())
                return;
            ExecSql(m_comm, QStringLiteral("insert into T_ZC_ZJ_MONTH (N_PERIOD,N_ZC_ID,N_M_ID,N_LB_ID,N_ZL_ID,N_BUMEN,"
                                           "N_ZJ_TYPE,F_WORK,F_WORK_A,F_ZJ_MONEY,F_ZJ_A_MONEY,F_ZJ_Y_MONEY) values ")
                                + values.join(u','));
            values.clear();
        };
        for (const Line &line : load(month)) {
            // An asset missing from `work` gets 0 work for the month.
            const MonthFigures figures = MonthlyDepreciation(line.terms).month(month, line.posted, work.value(line.key));
            // An asset the schedule leaves out this month gets no row and is not counted.
            if (!figures.included)
                continue;
            values << u'(' + period + u',' + sqlQuoted(line.key) + u',' + sqlQuoted(line.code) + u','
                          + sqlQuoted(line.category) + u',' + sqlQuoted(line.subCategory) + u','
                          + sqlQuoted(line.department) + u',' + sqlQuoted(line.method) + u',' + amount::sqlNumber(figures.work)
                          + u',' + amount::sqlNumber(figures.workAccumulated) + u',' + centsText(figures.amountCents) + u','
                          + centsText(figures.accumulatedCents) + u',' + centsText(figures.netCents) + u')';
            ++count;
            // The total adds whole cents, so F_ZJ_MONEY in the run row carries no rounding drift
            // from adding doubles.
            total += figures.amountCents;
            if (values.size() == RowsPerInsert)
                flush();
        }
        // Writes the tail that is smaller than RowsPerInsert. For example, 1234 rows go out as
        // 500, 500 and 234.
        flush();
        // The run row records the count, the total and the next version. Other workstations
        // compare that version with their loadedVersion.
        ExecSql(m_comm, QStringLiteral("insert into T_ZC_ZJ_RUN (N_PERIOD,I_ZJ_COUNT,F_ZJ_MONEY,D_REG_DATE,N_REG_NAME,"
                                       "I_VERSION) values (")
                            + period + u',' + QString::number(count) + u',' + centsText(total) + u','
                            + sqlQuoted(today) + u',' + sqlQuoted(loginValues().CurUserName) + u','
                            + QString::number(version + 1) + u')');
        // The server writes the log row with the commit.
        WriteLog(QStringLiteral("固定资产"), QStringLiteral("月度折旧计提：") + periodText(month), QStringLiteral("计提"));
        transaction.commit();
    }
    return count;
}

void DepreciationLedger::close(int month, int loadedVersion)
{
    const QString today = ServerDate(QStringLiteral("Date"));
    {
        Transaction transaction;
        const int open = openMonth();
        // An open month of -1, with nothing run and nothing closed, lets any month through to the
        // hasRun() check.
        if (open >= 0 && month != open)
            throw refusal(QStringLiteral("只能结账%1！").arg(periodText(open)));
        if (!hasRun(month))
            throw refusal(periodText(month) + QStringLiteral("尚未计提折旧，不能结账！"));
        // Refuses when the run was redone after the user loaded it, so a close covers only the
        // figures the user saw.
        if (runVersion(month) != loadedVersion)
            throw refusal(RunChangedMessage);
        ExecSql(m_comm, QStringLiteral("insert into T_ZC_ZJ_CLOSE (N_PERIOD,D_REG_DATE,N_REG_NAME) values (")
                            + quotedPeriod(month) + u',' + sqlQuoted(today) + u','
                            + sqlQuoted(loginValues().CurUserName) + u')');
        WriteLog(QStringLiteral("固定资产"), QStringLiteral("月度折旧结账：") + periodText(month), QStringLiteral("结账"));
        transaction.commit();
    }
}

void DepreciationLedger::reopen(int month, int laterRuns)
{
    {
        Transaction transaction;
        const int closed = lastClosed();
        if (closed < 0)
            throw refusal(QStringLiteral("没有已结账的月份！"));
        // Only the latest close can be undone, so closes come off one month at a time from the
        // end.
        if (month != closed)
            throw refusal(QStringLiteral("只能反结账最后结账的月份%1！").arg(periodText(closed)));
        // `laterRuns` is the count the user was warned of. A different count means runs were added
        // or removed in the meantime.
        if (runsAfter(month) != laterRuns)
            throw refusal(RunChangedMessage);
        const QString period = quotedPeriod(month);
        ExecSql(m_comm, QStringLiteral("delete from T_ZC_ZJ_CLOSE where N_PERIOD = ") + period);
        // Later months' rows and runs are dropped. The reopened month keeps its own run, so it can
        // be closed again or run anew.
        ExecSql(m_comm, QStringLiteral("delete from T_ZC_ZJ_MONTH where N_PERIOD > ") + period);
        ExecSql(m_comm, QStringLiteral("delete from T_ZC_ZJ_RUN where N_PERIOD > ") + period);
        WriteLog(QStringLiteral("固定资产"), QStringLiteral("月度折旧反结账：") + periodText(month), QStringLiteral("反结账"));
        transaction.commit();
    }
}

// The columns are set before the range is checked, so an invalid range still returns the same
// shape with no rows.
ResultSet DepreciationLedger::forecast(int from, int to)
{
    ResultSet result;
    for (const char *name : {"N_PERIOD", "N_ZC_ID", "N_M_ID", "N_LB_ID", "N_ZL_ID", "N_BUMEN", "N_ZJ_TYPE"})
        result.columns << Column{QLatin1String(name), QStringLiteral("text")};
    for (const char *name : {"F_ZJ_MONEY", "F_ZJ_A_MONEY", "F_ZJ_Y_MONEY"})
        result.columns << Column{QLatin1String(name), QStringLiteral("real")};
    if (from < 0 || to < from)
        return result;
    // Months between the last run and the range are worked out too, so
    // the range starts from where they leave each asset.
    OpenSql(m_comm, QStringLiteral("select max(N_PERIOD) as N_PERIOD from T_ZC_ZJ_RUN"));
    const int lastRun = periodMonth(m_comm.text(QStringLiteral("N_PERIOD")));
    // For example, with the last run at month 10 and a range of 13..14, months 11 and 12 are
    // worked out first but not summed. With no run, or a range that starts at or before lastRun +
    // 1, the work starts at `from`.
    const int first = lastRun >= 0 && lastRun + 1 < from ? lastRun + 1 : from;
    const QString period = from == to ? periodText(from) : periodText(from) + QStringLiteral("至") + periodText(to);
    // Posted state is loaded as of `first`, the earliest month worked out.
    for (const Line &line : load(first)) {
        const MonthlyDepreciation depreciation(line.terms);
        PostedState state = line.posted;
        long long amount = 0;
        bool included = false;
        for (int month = first; month <= to; ++month) {
            const MonthFigures figures = depreciation.month(month, state, 0);
            if (month >= from && figures.included) {
                included = true;
                amount += figures.amountCents;
            }
            // The state carries forward from month to month through after(), including the months
            // before `from`, so each month starts where the previous one left off.
            state = MonthlyDepreciation::after(state, figures);
        }
        if (!included)
            continue;
        // Net value at the end of `to` is the price in cents less everything accumulated.
        const long long net = toCents(line.terms.price) - state.accumulatedCents;
        // The amount covers only the range's months, while the accumulated value also counts every
        // month before it.
        result.rows << QVariantList{period, line.key, line.code, line.category, line.subCategory, line.department,
                                    line.method, amount / 100.0, state.accumulatedCents / 100.0, net / 100.0};
    }
    return result;
}

QString DepreciationLedger::monthSql(int month, const Filter &filter)
{
    // 期初: what was accumulated before the month, in the first run month
    // the months before the system came.
    QString sql = QStringLiteral("select T_ZC_ZJ_MONTH.*, F_ZJ_A_MONEY - F_ZJ_MONEY as F_ZJ_QC_MONEY "
                                 "from T_ZC_ZJ_MONTH where N_PERIOD = ")
                  + quotedPeriod(month);
    // A blank or whitespace-only filter adds no condition. Any other value is trimmed and then
    // quoted.
    const auto condition = [&sql](const char *column, const QString &value) {
        if (!value.trimmed().isEmpty())
            sql += QStringLiteral(" and ") + QLatin1String(column) + QStringLiteral(" = ") + sqlQuoted(value.trimmed());
    };
    condition("N_BUMEN", filter.department);
    condition("N_LB_ID", filter.category);
    condition("N_ZJ_TYPE", filter.method);
    // Rows are ordered by asset code, then key.
    return sql + QStringLiteral(" order by N_M_ID, N_ZC_ID");
}

QString DepreciationLedger::groupedSql(int month)
{
    return QStringLiteral("select N_BUMEN, N_LB_ID, count(*) as I_COUNT, sum(F_ZJ_MONEY) as F_ZJ_MONEY "
                          "from T_ZC_ZJ_MONTH where N_PERIOD = ")
           + quotedPeriod(month) + QStringLiteral(" group by N_BUMEN, N_LB_ID");
}

QString DepreciationLedger::ledgerSql(const QString &assetKey)
{
    // The month's 原值 is what its net value was taken from: a later price
    // change shows in the month it first counted.
    return QStringLiteral("select T_ZC_ZJ_MONTH.*, F_ZJ_A_MONEY + F_ZJ_Y_MONEY as F_PRICE, "
                          "F_ZJ_A_MONEY - F_ZJ_MONEY as F_ZJ_QC_MONEY from T_ZC_ZJ_MONTH where N_ZC_ID = ")
           + sqlQuoted(assetKey) + QStringLiteral(" order by N_PERIOD");
}

ResultSet DepreciationLedger::withSubtotals(const ResultSet &grouped)
{
    ResultSet result;
    result.columns = {{QStringLiteral("N_BUMEN"), QStringLiteral("text")},
                      {QStringLiteral("N_LB_ID"), QStringLiteral("text")},
                      {QStringLiteral("I_COUNT"), QStringLiteral("integer")},
                      {QStringLiteral("F_ZJ_MONEY"), QStringLiteral("real")}};
    // Counts and amounts build up for the current department, then fold into the grand totals.
    qint64 count = 0, allCount = 0;
    long long cents = 0, allCents = 0;
    QString department;
    // Sorted here, so both backends' collations give one order.
    QList<QVariantList> rows = grouped.rows;
    // Sorts by department, then by category, both as text. The sort is stable, so rows with equal
    // keys keep their input order.
    std::stable_sort(rows.begin(), rows.end(), [](const QVariantList &a, const QVariantList &b) {
        const int byDepartment = a.value(0).toString().compare(b.value(0).toString());
        return byDepartment != 0 ? byDepartment < 0 : a.value(1).toString() < b.value(1).toString();
    });
    // Emits the current department's subtotal row, adds it to the grand totals and resets the
    // running figures.
    const auto subtotal = [&] {
        result.rows << QVariantList{department, SubtotalText, count, cents / 100.0};
        allCount += count;
        allCents += cents;
        count = 0;
        cents = 0;
    };
    for (const QVariantList &row : rows) {
        // A change of department after at least one row closes the previous department. The first
        // row never triggers a subtotal.
        if (!result.rows.isEmpty() && row.value(0).toString() != department)
            subtotal();
        department = row.value(0).toString();
        // Amounts are added as cents to avoid floating drift, and each row also shows its amount
        // rounded to cents.
        const long long money = toCents(row.value(3).toDouble());
        result.rows << QVariantList{department, row.value(1).toString(), row.value(2).toLongLong(), money / 100.0};
        count += row.value(2).toLongLong();
        cents += money;
    }
    // Empty input gives only the total row, with a count of zero and an amount of zero.
    if (!grouped.rows.isEmpty())
        subtotal();
    result.rows << QVariantList{TotalText, QString(), allCount, allCents / 100.0};
    return result;
}

ResultSet DepreciationLedger::groupForecast(const ResultSet &forecast)
{
    // The QMap is keyed by (department, category), so the groups come out already in key order.
    // withSubtotals() sorts them again anyway.
    QMap<QPair<QString, QString>, QPair<qint64, long long>> groups;
    for (const QVariantList &row : forecast.rows) {
        // In a forecast row, column 5 is N_BUMEN, column 3 is N_LB_ID and column 7 is the range's
        // F_ZJ_MONEY. Each forecast row is one asset, so the count is the number of assets.
        auto &group = groups[{row.value(5).toString(), row.value(3).toString()}];
        ++group.first;
        group.second += toCents(row.value(7).toDouble());
    }
    ResultSet grouped;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        grouped.rows << QVariantList{it.key().first, it.key().second, it.value().first, it.value().second / 100.0};
    return withSubtotals(grouped);
}
