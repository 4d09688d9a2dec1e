// The register query screen over 100,000 assets: "查询" from click to a
// filled grid, and sorting the grid by a text and by an amount column.
// One figure per line.
#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTextStream>
#include <QToolButton>

#include "assetrows.h"
#include "clientdataset.h"
#include "clientfixture.h"
#include "datagrid.h"
#include "environment.h"
#include "tfrmgdzcdengji_qry.h"

namespace {

constexpr int AssetRows = 100000;

void print(const QString &line)
{
    QTextStream(stdout) << line << Qt::endl;
}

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
    grid.view()->sortByColumn(columnOf(grid, field), Qt::DescendingOrder);
    QCoreApplication::processEvents();
    return timer.elapsed();
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ClientFixture fixture;
    if (!fixture.start()) {
        print(QStringLiteral("server did not start"));
        return 1;
    }
    fixture.logInAsAdmin();
    insertAssetRows(*fixture.server.connectToAccountSet(), AssetRows);
    environment::setToday([] { return QDate(2026, 1, 31); });

    TfrmGDZCDengJi_Qry query;
    query.show();
    query.start();
    QCoreApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    query.ToolBtnQry->click();
    QCoreApplication::processEvents();
    const qint64 queryMs = timer.elapsed();
    print(QStringLiteral("register query, %1 assets, click to filled grid: %2 ms").arg(query.ADOQryTotal->recordCount()).arg(queryMs));
    print(QStringLiteral("register query, sort by asset number: %1 ms").arg(timeSort(*query.DBGridTotal, QStringLiteral("N_M_ID"))));
    print(QStringLiteral("register query, sort by price: %1 ms").arg(timeSort(*query.DBGridTotal, QStringLiteral("F_PRICE"))));
    return 0;
}
