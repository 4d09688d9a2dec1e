#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <stdexcept>

#include "resultset.h"

class ClientDataSet;
struct AssetTerms;

// A run, close or reopen the user may not do now; what() is the message.
class DepreciationRefused : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The posted months of the account set: runs (rows per asset and month),
// closes and reopens, the month's lists and summaries, and forecasts of
// months nobody has posted. Periods are stored as yyyy-MM.
class DepreciationLedger
{
public:
    explicit DepreciationLedger(ClientDataSet &comm);

    static QString periodText(int month);
    static int periodMonth(const QString &text); // -1 when not yyyy-MM
    static int monthOf(const QDate &date);       // -1 when invalid

    int lastClosed();
    // The month a run may be for: the one after the last closed, else the
    // earliest run month; -1 when anything up to this month may be run.
    int openMonth();
    bool hasRun(int month);
    // The row version of the month's run as loaded; -1 when it has none.
    int runVersion(int month);

    // Replaces the month's rows by a new run; `work` is the work done per
    // asset key for units of work (missing: none). `loadedVersion` is the
    // run the user saw (runVersion()): a run another workstation made
    // meanwhile refuses this one, so two at once give one run, not two.
    // Before anything is closed a run of another month gives way, but only
    // the one the user agreed to replace (`replacing`, -1: none).
    // Returns the rows written.
    int run(int month, const QHash<QString, double> &work, int loadedVersion, int replacing = -1);

    static const QString RunChangedMessage;
    // Closes the month's run as the user saw it (`loadedVersion`).
    void close(int month, int loadedVersion);
    // Reopens the last closed month, dropping the runs of later months; the
    // user was told of `laterRuns` of them.
    void reopen(int month, int laterRuns);
    // Later months holding runs, which a reopen of `month` drops.
    int runsAfter(int month);

    // Per asset over the months: the amount of the range, accumulated and
    // net value at its end, nothing stored; units of work count no work.
    ResultSet forecast(int from, int to);

    // The month's rows; empty filters take every department, category, method.
    struct Filter
    {
        QString department;
        QString category;
        QString method;
    };
    static QString monthSql(int month, const Filter &filter = {});
    static QString groupedSql(int month);
    static QString ledgerSql(const QString &assetKey);
    // Department x category rows with a subtotal per department and a grand
    // total, from rows of (N_BUMEN, N_LB_ID, I_COUNT, F_ZJ_MONEY) in order.
    static ResultSet withSubtotals(const ResultSet &grouped);
    // The same grouping of a forecast.
    static ResultSet groupForecast(const ResultSet &forecast);

    // The month of the server's date: the server decides "this month".
    static int serverMonth();

    static const QString SubtotalText;
    static const QString TotalText;

private:
    struct Line;
    QList<Line> load(int month);
    void readPosted(int month, QList<Line> &lines);
    static bool mayHaveOlderRows(const AssetTerms &terms, int month, int latest);
    void checkRunnable(int month);

    ClientDataSet &m_comm;
};
