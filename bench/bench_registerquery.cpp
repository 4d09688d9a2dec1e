// The register query screen over 100,000 assets (--assets N for another
// count): "查询" from click to a filled grid, sorting the grid by a text and
// by an amount column, and the client's peak resident memory over it all.
// One figure per line.
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QToolButton>

#include "assetrows.h"
#include "clientbench.h"
#include "clientdataset.h"
#include "clientfixture.h"
#include "datagrid.h"
#include "environment.h"
#include "tfrmgdzcdengji_qry.h"

namespace {

constexpr int DefaultAssets = 100000;

// This returns the field's position among the visible columns, which is the index sortByColumn
// takes. It returns -1 when the field is hidden or absent.
int columnOf(const DataGrid &grid, const QString &field)
{
    const QList<GridColumn> visible = grid.visibleColumns();
    for (int i = 0; i < visible.size(); ++i) {
        if (visible[i].field == field)
            return i;
    }
    return -1;
}

qint64 timeSort(DataGrid &grid, const QString &field)
{
    QElapsedTimer timer;
    timer.start();
    // One processEvents pass runs inside the timed span, so work the view queues for the sort is
    // included.
    grid.view()->sortByColumn(columnOf(grid, field), Qt::DescendingOrder);
    QCoreApplication::processEvents();
    return timer.elapsed();
}

// The process's peak resident set (VmHWM), in MiB.
qint64 peakResidentMiB()
{
    // Without /proc this returns -1. A line such as "VmHWM:  123456 kB" yields the first field
    // after the tag, and 123456 / 1024 gives 120 MiB.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    }
    return -1;
}

int assetCount(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption assets(QStringLiteral("assets"), QStringLiteral("Asset cards to query."),
                                    QStringLiteral("N"), QString::number(DefaultAssets));
    parser.addOption(assets);
    parser.process(app);
    bool ok = false;
    const int count = parser.value(assets).toInt(&ok);
    // The count falls back to 100,000 when --assets is not a positive integer, for example 0 or a
    // word.
    return ok && count > 0 ? count : DefaultAssets;
}

} // namespace

int main(int argc, char *argv[])
{
    useOffscreenPlatform();
    QApplication app(argc, argv);
    const int assets = assetCount(app);
    ClientFixture fixture;
    if (!fixture.start()) {
        print(QStringLiteral("server did not start"));
        return 1;
    }
    fixture.logInAsAdmin();
    // The rows go in through a separate account-set connection that lasts only for this statement,
    // not through the screen's client.
    insertAssetRows(*fixture.server.connectToAccountSet(), assets);
    // Today is fixed before the screen is built, so the screen reads the same date on every run.
    environment::setToday([] { return QDate(2026, 1, 31); });

    TfrmGDZCDengJi_Qry query;
    query.show();
    // Starting the screen and one event pass happen before the clock starts, so only the click and
    // the events it queues are timed.
    query.start();
    QCoreApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    query.ToolBtnQry->click();
    QCoreApplication::processEvents();
    const qint64 queryMs = timer.elapsed();
    // The printed count is the number of records the query returned, not the number that was asked
    // for.
    print(QStringLiteral("register query, %1 assets, click to filled grid: %2 ms").arg(query.ADOQryTotal->recordCount()).arg(queryMs));
    // Both sorts are descending. The price sort runs second, on a grid already ordered by asset
    // number.
    print(QStringLiteral("register query, sort by asset number: %1 ms").arg(timeSort(*query.DBGridTotal, QStringLiteral("N_M_ID"))));
    print(QStringLiteral("register query, sort by price: %1 ms").arg(timeSort(*query.DBGridTotal, QStringLiteral("F_PRICE"))));
    print(QStringLiteral("register query, client peak resident memory: %1 MiB").arg(peakResidentMiB()));
    return 0;
}
