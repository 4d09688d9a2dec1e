// Measures monthly depreciation over 100,000 assets: a month's run (after
// a closed month, so what is posted is read too) and the month's summary
// by department and category. One figure per line.
#include <QApplication>
#include <QElapsedTimer>

#include "assetrows.h"
#include "clientbench.h"
#include "clientdataset.h"
#include "clientfixture.h"
#include "depreciationledger.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"

namespace {

constexpr int Assets = 100000;

// Methods, lives (8 to 12 years), prices and start months (2019 to 2025)
// vary, so every asset depreciates; 20 departments, 5 categories.
void fillAssets()
{
    // This list is indexed by i % 5, so the first method covers two of every five assets and each
    // of the others covers one.
    static const char *const methods[] = {"平均年限法", "平均年限法", "年数总和法", "双倍余额递减法", "工作量法"};
    ClientDataSet &comm = dataModule().ADOQryComm;
    insertAssetRows(
        Assets,
        QStringLiteral("N_ID, N_M_ID, N_LB_ID, N_ZL_ID, N_BUMEN, N_ZJ_TYPE, F_PRICE, F_JCHAN, I_SY_YEAR, I_SY_MONTH, "
                       "D_S_QIYONG, N_STATE, N_JIECHU"),
        [](int i) {
            // Rows with i % 5 == 4 take the last method and store 10000 in I_SY_YEAR. Every other
            // row stores a life of 8 + (i / 5) % 5 years.
            const bool work = i % 5 == 4;
            // Asset 30 gets category L0, sub-type Z0, department D10, price 1030, a life of 9
            // years and start date 2020-07-15, because (30 / 25) % 7 = 1 and 1 + 30 % 12 = 7.
            return QStringLiteral("('ZC%1', 'ZC%1', 'L%2', 'Z%2', 'D%3', '%4', %5, %6, %7, 0, '%8', '使用中', '未借出')")
                .arg(i)
                .arg(i % 5)
                .arg(i % 20)
                .arg(QString::fromUtf8(methods[i % 5]))
                .arg(1000 + i % 997)
                .arg(50)
                .arg(work ? 10000 : 8 + (i / 5) % 5)
                .arg(QStringLiteral("20%1-%2-15").arg(19 + (i / 25) % 7).arg(1 + i % 12, 2, 10, QLatin1Char('0')));
        },
        [&comm](const QString &sql) { ExecSql(comm, sql); });
}

} // namespace

int main(int argc, char **argv)
{
    useOffscreenPlatform();
    QApplication app(argc, argv);
    ClientFixture fixture;
    if (!startAsAdmin(fixture))
        return 1;
    fillAssets();

    // The first period posts January 2026. Closing it with its own run's version means the timed
    // run of the next period follows a closed month.
    DepreciationLedger book(dataModule().ADOQryComm);
    const int first = DepreciationLedger::periodMonth(QStringLiteral("2026-01"));
    const int posted = book.run(first, {}, -1);
    book.close(first, book.runVersion(first));

    // Only the second period's run is timed. Filling the register and the first run and close fall
    // outside the clock.
    QElapsedTimer timer;
    timer.start();
    const int rows = book.run(first + 1, {}, -1);
    const qint64 run = timer.elapsed();

    timer.restart();
    // The summary figure covers the grouped query and the adding of subtotal lines in this
    // process.
    ClientDataSet &comm = dataModule().ADOQryComm;
    OpenSql(comm, DepreciationLedger::groupedSql(first + 1));
    const ResultSet summary = DepreciationLedger::withSubtotals(comm.toResultSet());
    const qint64 summarised = timer.elapsed();

    print(QStringLiteral("monthly depreciation, %1 assets, run: %2 ms").arg(Assets).arg(run));
    print(QStringLiteral("monthly depreciation, %1 assets, summary: %2 ms").arg(Assets).arg(summarised));
    print(QStringLiteral("rows posted: %1 in the closed month, %2 in the run; summary lines: %3; backend: %4")
              .arg(posted)
              .arg(rows)
              .arg(summary.rows.size())
              .arg(TestServer::onPostgres() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite")));
    return 0;
}
