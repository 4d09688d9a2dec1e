// Measures the stock-take screen over 100,000 assets in 2,000 groups:
// building the lines from the register, and saving them. One figure per line.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QToolButton>

#include "assetrows.h"
#include "clientbench.h"
#include "clientfixture.h"
#include "pickeredit.h"
#include "sqlroutines.h"
#include "stocktakelines.h"
#include "tfrmdatamodule.h"
#include "tfrmgdzcpandian.h"

namespace {

constexpr int Assets = 100000;
constexpr int Groups = 2000;

// Group g: 5 categories, 20 sub-types, 100 minor types, 20 departments;
// (g / 20, g % 20) tells every group apart.
void fillAssets()
{
    ClientDataSet &comm = dataModule().ADOQryComm;
    // Emptying the register first means the 2,000 groups come from these rows alone.
    ExecSql(comm, QStringLiteral("delete from T_ENTERPRISE"));
    insertAssetRows(
        Assets, QStringLiteral("N_ID, N_M_ID, N_LB_ID, N_ZL_ID, N_XL_ID, N_BUMEN, N_STATE, N_JIECHU, N_TX_NUM"),
        [](int i) {
            // With g = i % 2000, each group holds 50 assets. For g = 1234 the row gets L3, Z12,
            // X61 and D14, since 1234 / 400 = 3, / 100 = 12, / 20 = 61 and % 20 = 14.
            const int g = i % Groups;
            return QStringLiteral("('ZC%1', 'ZC%1', 'L%2', 'Z%3', 'X%4', 'D%5', '使用中', '未借出', 'B%1')")
                .arg(i).arg(g / 400).arg(g / 100).arg(g / 20).arg(g % 20);
        },
        [&comm](const QString &sql) { ExecSql(comm, sql); });
}

double millis(const QElapsedTimer &timer)
{
    // Nanoseconds give sub-millisecond readings, so 2,500,000 ns returns 2.5.
    return timer.nsecsElapsed() / 1e6;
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
    print(QStringLiteral("assets: %1 in %2 groups").arg(Assets).arg(Groups));

    for (int round = 1; round <= 3; ++round) {
        TFrmGDZCPanDian screen;
        screen.startNew();
        // Moving from this empty scope back to every department inside the timed span makes the
        // lines rebuild. The line count is checked right after.
        screen.EditBM->setText(QStringLiteral("-")); // a scope with no assets
        QElapsedTimer timer;
        timer.start();
        screen.EditBM->setText(QString()); // every department: all groups
        const double build = millis(timer);
        if (screen.lines()->count() != Groups) {
            print(QStringLiteral("wrong line count: %1").arg(screen.lines()->count()));
            return 1;
        }
        screen.lines()->setActual(0, 1);
        timer.restart();
        screen.ToolBtnSave->click();
        const double save = millis(timer);
        // A screen still editing after the click means the save did not go through. The prompts
        // the fixture captured are printed and the run stops.
        if (screen.isEditing()) {
            print(QStringLiteral("save failed: ") + fixture.prompt.texts().join(u'|'));
            return 1;
        }
        // Modify and then save again times the save of a stock take that already exists.
        screen.ToolBtnMod->click();
        timer.restart();
        screen.ToolBtnSave->click();
        const double resave = millis(timer);
        print(QStringLiteral("round %1: build lines %2 ms, save new %3 ms, save modified %4 ms")
                  .arg(round)
                  .arg(build, 0, 'f', 0)
                  .arg(save, 0, 'f', 0)
                  .arg(resave, 0, 'f', 0));
    }
    return 0;
}
