// Monthly runs against a real server: the convention over seven closed
// months, closing and a price change after it, runs replacing runs, two
// workstations running one month at once, and the screen.
#include <QtTest>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QDateEdit>
#include <QTabWidget>
#include <QThread>
#include <QToolButton>

#include "amount.h"
#include "clientdataset.h"
#include "clientfixture.h"
#include "datagrid.h"
#include "depreciationledger.h"
#include "depreciationscreens.h"
#include "depreciationtab.h"
#include "help.h"
#include "helpwindow.h"
#include "loginvalues.h"
#include "printmenu.h"
#include "printtemplates.h"
#include "rights.h"
#include "screenregistry.h"
#include "serverini.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "tfrmgdzczhejiuyue.h"

namespace {

// Drives DepreciationLedger and the TfrmGDZCZheJiuYue screen over rows written straight into the
// server's tables. insertAssets and clearAll shape the cards and depreciation tables, posted and
// count read results back, and refusalOf turns a DepreciationRefused into its message so refusals
// can be compared as strings. Every helper works through the one shared dataModule().ADOQryComm,
// so each read replaces whatever that data set held before. initTestCase posts the months that
// sevenClosedMonths checks, and the tests after it each clear the tables and build their own
// cards. When the environment variable named by Workstation is set, main runs the binary as one
// workstation of the race instead of the tests.
const QString Workstation = QStringLiteral("DEPRECIATION_WORKSTATION");

// One card as insertAssets writes it. Price, salvage and life go in as numbers; for the
// units-of-work method life holds the total work, so ZJ7's 5000 price, 1000 salvage and 1000 life
// give (5000 - 1000) / 1000 = 4.00 per unit.
struct Asset
{
    QString key;
    QString method;
    double price;
    double salvage;
    double life;
    // Start date as text: empty is written as SQL null, and any other text goes in as given, which
    // is how the slash-dated ZJ8 card is stored.
    QString start;
    // Defaults used unless a test passes its own: initTestCase overrides the state for ZJ4 and
    // ZJ6, and summaryAndForecast overrides department and category to get subtotals.
    QString state = QStringLiteral("使用中");
    QString department = QStringLiteral("财务部");
    QString category = QStringLiteral("办公设备");
};

// Writes all given cards in one multi-row insert, using the key for both N_ID and N_M_ID and fixed
// values for the sub-category, the month-of-life column (0) and the lending state.
void insertAssets(const QList<Asset> &assets)
{
    QStringList values;
    for (const Asset &a : assets) {
        // The chained arg calls fill placeholders in order, four strings first. Price and salvage
        // use 'g' with 15 significant digits, so 12345.67 reaches the server unrounded.
        values << QStringLiteral("(%1, %1, %2, '子类', %3, %4, %5, %6, %7, 0, %8, %9, '未借出')")
                      .arg(sqlQuoted(a.key), sqlQuoted(a.category), sqlQuoted(a.department), sqlQuoted(a.method))
                      .arg(a.price, 0, 'g', 15)
                      .arg(a.salvage, 0, 'g', 15)
                      .arg(a.life)
                      .arg(a.start.isEmpty() ? QStringLiteral("null") : sqlQuoted(a.start), sqlQuoted(a.state));
    }
    ExecSql(dataModule().ADOQryComm,
            QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_LB_ID, N_ZL_ID, N_BUMEN, N_ZJ_TYPE, F_PRICE, "
                           "F_JCHAN, I_SY_YEAR, I_SY_MONTH, D_S_QIYONG, N_STATE, N_JIECHU) values ")
                + values.join(u','));
}

// Empties the cards, disposal requests, posted months, runs and closings, so a test starts with no
// run, no closed month and no cards.
void clearAll()
{
    for (const char *table : {"T_ENTERPRISE", "T_ZC_BFSQ", "T_ZC_ZJ_MONTH", "T_ZC_ZJ_RUN", "T_ZC_ZJ_CLOSE"})
        ExecSql(dataModule().ADOQryComm, QStringLiteral("delete from ") + QLatin1String(table));
}

// Turns a yyyy-MM literal into the integer month that run, close, reopen and runVersion take.
int month(const char *period)
{
    return DepreciationLedger::periodMonth(QLatin1String(period));
}

// amount|accumulated|net of a posted row, empty when the asset has none.
QString posted(const QString &key, const QString &period)
{
    ClientDataSet &comm = dataModule().ADOQryComm;
    OpenSql(comm, QStringLiteral("select F_ZJ_MONEY, F_ZJ_A_MONEY, F_ZJ_Y_MONEY from T_ZC_ZJ_MONTH where N_ZC_ID = ")
                      + sqlQuoted(key) + QStringLiteral(" and N_PERIOD = ") + sqlQuoted(period));
    if (comm.isEmpty())
        return {};
    // Only the current row is read, and each figure is fixed to two decimals, so 200 reads as
    // 200.00 and a whole string such as 200.00|200.00|12145.67 can be compared exactly.
    QStringList figures;
    for (const char *field : {"F_ZJ_MONEY", "F_ZJ_A_MONEY", "F_ZJ_Y_MONEY"})
        figures << QString::number(comm.real(QLatin1String(field)), 'f', 2);
    return figures.join(u'|');
}

// Returns the first column of the first row as a 64-bit integer, which suits the select count(*)
// queries passed to it.
qint64 count(const QString &sql)
{
    ClientDataSet &comm = dataModule().ADOQryComm;
    OpenSql(comm, sql);
    return comm.valueAt(0, 0).toLongLong();
}

// Runs step and returns the DepreciationRefused message, or an empty string when step finishes;
// any other exception passes through and fails the test.
QString refusalOf(const std::function<void()> &step)
{
    try {
        step();
    } catch (const DepreciationRefused &refused) {
        return QString::fromStdString(refused.what());
    }
    return {};
}

// One workstation of the race, in a process of its own: signs in, reads
// the month as the screen would, says "ready", waits for the start signal
// (a file) and runs.
int runAsWorkstation()
{
    // The variable holds port|server ini path|start-signal file|period, in the order
    // twoWorkstationsRunOneMonthAtOnce builds it.
    const QStringList parts = qEnvironmentVariable(Workstation.toLatin1()).split(u'|');
    setServerIniPath(parts[1]);
    // Each child builds its own data module, connects to the fixture's server on localhost and
    // signs in as admin, so the two stations are separate sessions on one server.
    TfrmDataModule data;
    data.connectToServer(QStringLiteral("127.0.0.1"), parts[0].toUShort());
    TestServer::signInAsAdmin(data.SocketConnection1);
    loginValues().CurUserName = QStringLiteral("admin");
    DepreciationLedger book(data.ADOQryComm);
    const int period = DepreciationLedger::periodMonth(parts[3]);
    // The version is read before announcing ready, so both stations hold the same version when
    // they run; whichever commits second finds the run changed.
    const int version = book.runVersion(period);
    QTextStream out(stdout);
    out << "ready" << Qt::endl;
    // Polls every millisecond for the start file so both runs begin as close together as the two
    // processes allow.
    while (!QFile::exists(parts[2]))
        QThread::msleep(1);
    // Ran and refused both print one line and exit 0; any other exception prints failed and exits
    // 1, which the parent's exit-code check catches.
    try {
        const int rows = book.run(period, {}, version);
        out << "ran " << rows << Qt::endl;
    } catch (const DepreciationRefused &refused) {
        out << "refused " << QString::fromStdString(refused.what()) << Qt::endl;
    } catch (const std::exception &error) {
        out << "failed " << error.what() << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace

// QtTest runs these slots in declaration order, which the tests depend on: the clerk sign-in in
// the last slot is never undone.
class TestDepreciationRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sevenClosedMonths_data();
    void sevenClosedMonths();
    void closedMonthsStayAfterPriceChange();
    void openingAccumulatedAndPriceColumns();
    void runAgainReplaces();
    void assetsMissingFromTheLastMonth();
    void twoWorkstationsRunOneMonthAtOnce();
    void screenRunsClosesAndReopens();
    void typedWorkOutlivesAnotherRun();
    void summaryAndForecast();
    void cardShowsWhatIsPosted();
    void helpPage();
    void closingNeedsItsOwnRight(); // last: signs in as a clerk

private:
    // Server, working folder, ini path and scripted prompt shared by every test; it lives from
    // initTestCase to cleanupTestCase.
    std::unique_ptr<ClientFixture> m_fixture;
};

// Seven months, each run and closed, over one asset of every kind.
void TestDepreciationRun::initTestCase()
{
    // Starts the fixture and signs in as admin before any card is written; a failed start in
    // initTestCase stops the whole run.
    m_fixture = std::make_unique<ClientFixture>();
    QVERIFY(m_fixture->start());
    m_fixture->logInAsAdmin();
    const QString straight = QStringLiteral("平均年限法");
    // Each card feeds a case in sevenClosedMonths_data: ZJ4 is disposed in June, ZJ5 uses the
    // method that table calls no depreciation, ZJ6 is marked deleted, and ZJ8 repeats ZJ1 with a
    // slash date.
    insertAssets({
        {QStringLiteral("ZJ1"), straight, 12345.67, 345.67, 5, QStringLiteral("2026-01-15")},
        {QStringLiteral("ZJ2"), QStringLiteral("年数总和法"), 12500, 500, 5, QStringLiteral("2025-12-10")},
        {QStringLiteral("ZJ3"), QStringLiteral("双倍余额递减法"), 1000, 100, 5, QStringLiteral("2025-12-31")},
        {QStringLiteral("ZJ4"), straight, 12345.67, 345.67, 5, QStringLiteral("2026-01-15"), QStringLiteral("清理完成")},
        {QStringLiteral("ZJ5"), QStringLiteral("不计提折旧"), 1000, 0, 5, QStringLiteral("2025-01-01")},
        {QStringLiteral("ZJ6"), straight, 1000, 0, 5, QStringLiteral("2025-01-01"), QStringLiteral("已删除")},
        {QStringLiteral("ZJ7"), QStringLiteral("工作量法"), 5000, 1000, 1000, QStringLiteral("2026-01-05")},
        // Dates as older workstations stored them.
        {QStringLiteral("ZJ8"), straight, 12345.67, 345.67, 5, QStringLiteral("2026/1/15")},
    });
    // An approved disposal request for ZJ4 dated June 10: June is still posted for it and July is
    // not.
    ExecSql(dataModule().ADOQryComm, QStringLiteral("insert into T_ZC_BFSQ (N_BFSQ_ID, N_ZC_ID, D_BF_DATE, N_STATE) "
                                                    "values ('ZCQL00000001', 'ZJ4', '2026/6/10', '已批准')"));
    DepreciationLedger book(dataModule().ADOQryComm);
    // Runs and closes January to July in order, since the ledger refuses a month past the open
    // one. The -1 means no earlier run of the month is expected, and the close names the version
    // the run just made.
    for (int m = month("2026-01"); m <= month("2026-07"); ++m) {
        QHash<QString, double> work;
        // Only February gets typed work, 250 units for ZJ7. March, with none typed, posts 0.00 but
        // keeps the accumulated 1000.00.
        if (m == month("2026-02"))
            work.insert(QStringLiteral("ZJ7"), 250);
        book.run(m, work, -1);
        book.close(m, book.runVersion(m));
    }
}

void TestDepreciationRun::cleanupTestCase()
{
    m_fixture.reset();
}

void TestDepreciationRun::sevenClosedMonths_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("figures"); // amount|accumulated|net; empty: no row

    // Worked figures: ZJ1 spreads 12000 over 60 months, 200.00 a month from the month after its
    // January 15 start, so July is its sixth month at 1200.00. ZJ2 takes 5/15 of 12000 in its
    // first year, 333.33 a month, and seven rounded months make 2333.31. ZJ3 takes 2/5 of 1000 a
    // year, 33.33 a month.
    QTest::newRow("added 2026-01-15: nothing in January") << "ZJ1" << "2026-01" << "";
    QTest::newRow("added 2026-01-15: February first") << "ZJ1" << "2026-02" << "200.00|200.00|12145.67";
    QTest::newRow("straight line, July") << "ZJ1" << "2026-07" << "200.00|1200.00|11145.67";
    QTest::newRow("sum of years, January") << "ZJ2" << "2026-01" << "333.33|333.33|12166.67";
    QTest::newRow("sum of years, July") << "ZJ2" << "2026-07" << "333.33|2333.31|10166.69";
    QTest::newRow("double declining, January") << "ZJ3" << "2026-01" << "33.33|33.33|966.67";
    QTest::newRow("disposed in June: June still") << "ZJ4" << "2026-06" << "200.00|1000.00|11345.67";
    QTest::newRow("disposed in June: July not") << "ZJ4" << "2026-07" << "";
    QTest::newRow("no depreciation") << "ZJ5" << "2026-03" << "";
    QTest::newRow("deleted card") << "ZJ6" << "2026-03" << "";
    QTest::newRow("started 2026/1/15: February first") << "ZJ8" << "2026-02" << "200.00|200.00|12145.67";
    QTest::newRow("units of work, 250 of 1000") << "ZJ7" << "2026-02" << "1000.00|1000.00|4000.00";
    QTest::newRow("units of work, none typed") << "ZJ7" << "2026-03" << "0.00|1000.00|4000.00";
}

// Only reads, so it depends on the months initTestCase posted and must run before the first test
// that calls clearAll.
void TestDepreciationRun::sevenClosedMonths()
{
    QFETCH(QString, key);
    QFETCH(QString, period);
    QFETCH(QString, figures);
    QCOMPARE(posted(key, period), figures);
}

// Closed months never change; after a price change the run re-derives
// the rest from what is posted.
void TestDepreciationRun::closedMonthsStayAfterPriceChange()
{
    clearAll();
    // P1 starts December 20, so January is its first month, at 12000 / 60 = 200.00.
    insertAssets({{QStringLiteral("P1"), QStringLiteral("平均年限法"), 12345.67, 345.67, 5, QStringLiteral("2025-12-20")}});
    DepreciationLedger book(dataModule().ADOQryComm);
    // January to March are closed at the old price; the checks below expect these rows unchanged
    // after the update.
    for (const char *period : {"2026-01", "2026-02", "2026-03"}) {
        book.run(month(period), {}, -1);
        book.close(month(period), book.runVersion(month(period)));
    }
    // The price is changed on the card only; the posted rows keep the old figures.
    ExecSql(dataModule().ADOQryComm, QStringLiteral("update T_ENTERPRISE set F_PRICE = 15345.67 where N_ID = 'P1'"));

    // Three refusals in turn: March is closed, May skips the open April, and April has no run to
    // close yet.
    QCOMPARE(refusalOf([&] { book.run(month("2026-03"), {}, -1); }), QStringLiteral("2026-03已结账，不能再计提！"));
    QCOMPARE(refusalOf([&] { book.run(month("2026-05"), {}, -1); }), QStringLiteral("只能计提2026-04的折旧！"));
    QCOMPARE(refusalOf([&] { book.close(month("2026-04"), -1); }), QStringLiteral("2026-04尚未计提折旧，不能结账！"));
    // The second run passes version 0, the first run's, so it replaces that run and raises the
    // version to 1; closing with 0 then names a run that is no longer current.
    book.run(month("2026-04"), {}, -1);
    // Closing a run the user did not see: another workstation ran it again.
    book.run(month("2026-04"), {}, 0);
    QCOMPARE(refusalOf([&] { book.close(month("2026-04"), 0); }), DepreciationLedger::RunChangedMessage);
    // March keeps the old 200.00 figures. April's net is the new price less all posted: 15345.67 -
    // 852.63 = 14493.04.
    QCOMPARE(posted(QStringLiteral("P1"), QStringLiteral("2026-03")), QStringLiteral("200.00|600.00|11745.67"));
    // 14,400.00 left over 57 months.
    QCOMPARE(posted(QStringLiteral("P1"), QStringLiteral("2026-04")), QStringLiteral("252.63|852.63|14493.04"));

    // Only the last closed month can be reopened, so February is refused while March stays closed.
    QCOMPARE(refusalOf([&] { book.reopen(month("2026-02"), 0); }), QStringLiteral("只能反结账最后结账的月份2026-03！"));
    // runsAfter counts April's one run. reopen's second argument is the count the user was shown,
    // so 0 is refused below and 1 is accepted.
    QCOMPARE(book.runsAfter(month("2026-03")), 1);
    // The user was told of no later run: one made meanwhile is not dropped unsaid.
    QCOMPARE(refusalOf([&] { book.reopen(month("2026-03"), 0); }), DepreciationLedger::RunChangedMessage);
    // Reopening March drops April's run and rows and leaves February as the last closed month.
    book.reopen(month("2026-03"), 1);
    QCOMPARE(book.lastClosed(), month("2026-02"));
    QCOMPARE(posted(QStringLiteral("P1"), QStringLiteral("2026-04")), QString()); // dropped with the reopen
    QCOMPARE(posted(QStringLiteral("P1"), QStringLiteral("2026-03")), QStringLiteral("200.00|600.00|11745.67"));
    // March is rerun with its current version: 251.72 a month gives accumulated 651.72 and net
    // 15345.67 - 651.72 = 14693.95, while closed February keeps the old price's 11945.67.
    book.run(month("2026-03"), {}, book.runVersion(month("2026-03")));
    // 14,600.00 left over 58 months, in the schedule's proportions.
    QCOMPARE(posted(QStringLiteral("P1"), QStringLiteral("2026-03")), QStringLiteral("251.72|651.72|14693.95"));
    QCOMPARE(posted(QStringLiteral("P1"), QStringLiteral("2026-02")), QStringLiteral("200.00|400.00|11945.67"));
}

void TestDepreciationRun::runAgainReplaces()
{
    clearAll();
    // R1 and R2 take 1200 / 12 = 100.00 and 2400 / 12 = 200.00 a month, from February.
    insertAssets({{QStringLiteral("R1"), QStringLiteral("平均年限法"), 1200, 0, 1, QStringLiteral("2026-01-01")},
                  {QStringLiteral("R2"), QStringLiteral("平均年限法"), 2400, 0, 1, QStringLiteral("2026-01-01")}});
    DepreciationLedger book(dataModule().ADOQryComm);
    // run returns the number of cards posted, and the first run of a month has version 0.
    QCOMPARE(book.run(month("2026-02"), {}, -1), 2);
    const int first = book.runVersion(month("2026-02"));
    QCOMPARE(first, 0);
    // Rerunning with the version just read replaces the rows instead of adding to them, so the
    // table still holds two and the version becomes 1.
    QCOMPARE(book.run(month("2026-02"), {}, first), 2);
    QCOMPARE(count(QStringLiteral("select count(*) from T_ZC_ZJ_MONTH")), 2);
    QCOMPARE(posted(QStringLiteral("R2"), QStringLiteral("2026-02")), QStringLiteral("200.00|200.00|2200.00"));
    // Shown before the second run: refused, nothing changed.
    QCOMPARE(refusalOf([&] { book.run(month("2026-02"), {}, first); }), DepreciationLedger::RunChangedMessage);
    QCOMPARE(book.runVersion(month("2026-02")), 1);
    // Nothing closed: another first month replaces the run the user agreed
    // to replace, not one another workstation has just made.
    QCOMPARE(refusalOf([&] { book.run(month("2026-03"), {}, -1); }), DepreciationLedger::RunChangedMessage);
    // The fourth argument names the unclosed month being replaced: with it the March run removes
    // February's rows and leaves one run record, with March as the open month.
    QCOMPARE(book.run(month("2026-03"), {}, -1, month("2026-02")), 2);
    QCOMPARE(count(QStringLiteral("select count(*) from T_ZC_ZJ_MONTH where N_PERIOD = '2026-02'")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from T_ZC_ZJ_RUN")), 1);
    QCOMPARE(book.openMonth(), month("2026-03"));
    // A far later month is refused with its own message, not the one for a skipped month.
    QCOMPARE(refusalOf([&] { book.run(month("2099-01"), {}, -1); }), QStringLiteral("不能计提以后月份的折旧！"));
}

// An asset without a row in the last posted month carries on from its own
// last row: a fully depreciated one stays done, one that paused goes on.
void TestDepreciationRun::assetsMissingFromTheLastMonth()
{
    clearAll();
    insertAssets({{QStringLiteral("X1"), QStringLiteral("平均年限法"), 1200, 0, 1, QStringLiteral("2025-12-01")},
                  {QStringLiteral("U1"), QStringLiteral("工作量法"), 5000, 1000, 1000, QStringLiteral("2025-12-01")},
                  {QStringLiteral("T1"), QStringLiteral("平均年限法"), 1200, 0, 1, QStringLiteral("2025-12-01")}});
    DepreciationLedger book(dataModule().ADOQryComm);
    // U1 gets all of its 1000 units in January: 4.00 a unit is 4000.00, leaving net 1000.00, its
    // salvage.
    book.run(month("2026-01"), {{QStringLiteral("U1"), 1000}}, -1);
    book.close(month("2026-01"), book.runVersion(month("2026-01")));
    // T1 is switched to no depreciation just for February's run, so it has no February row, then
    // switched back before March.
    ExecSql(dataModule().ADOQryComm, QStringLiteral("update T_ENTERPRISE set N_ZJ_TYPE = '不计提折旧' where N_ID = 'T1'"));
    book.run(month("2026-02"), {}, -1);
    book.close(month("2026-02"), book.runVersion(month("2026-02")));
    ExecSql(dataModule().ADOQryComm, QStringLiteral("update T_ENTERPRISE set N_ZJ_TYPE = '平均年限法' where N_ID = 'T1'"));
    // U1's 10 units in March post nothing, as it is already fully depreciated.
    book.run(month("2026-03"), {{QStringLiteral("U1"), 10}}, -1);

    QCOMPARE(posted(QStringLiteral("U1"), QStringLiteral("2026-01")), QStringLiteral("4000.00|4000.00|1000.00"));
    QCOMPARE(posted(QStringLiteral("U1"), QStringLiteral("2026-02")), QString());
    QCOMPARE(posted(QStringLiteral("U1"), QStringLiteral("2026-03")), QString());
    QCOMPARE(posted(QStringLiteral("T1"), QStringLiteral("2026-02")), QString());
    // 1,100.00 left over the ten months of life left.
    QCOMPARE(posted(QStringLiteral("T1"), QStringLiteral("2026-03")), QStringLiteral("110.00|210.00|990.00"));
    // X1 never paused: January to March at 100.00 is 300.00, net 900.00.
    QCOMPARE(posted(QStringLiteral("X1"), QStringLiteral("2026-03")), QStringLiteral("100.00|300.00|900.00"));
}

// Two processes signed in as two workstations read the month, then run it
// at the same moment: one run is posted, the other is told and writes nothing.
void TestDepreciationRun::twoWorkstationsRunOneMonthAtOnce()
{
    clearAll();
    QList<Asset> assets;
    // 3000 cards, written 500 to a statement, so each run has many rows to post.
    for (int i = 0; i < 3000; ++i)
        assets << Asset{QStringLiteral("W%1").arg(i), QStringLiteral("平均年限法"), 1200, 0, 1, QStringLiteral("2026-01-01")};
    for (qsizetype start = 0; start < assets.size(); start += 500)
        insertAssets(assets.mid(start, 500));

    const QString go = m_fixture->folder.filePath(QStringLiteral("go"));
    QList<QProcess *> stations;
    for (int i = 0; i < 2; ++i) {
        auto *station = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Each child gets port|ini path|go file|2026-05 and starts this same binary, which main
        // routes to runAsWorkstation.
        env.insert(Workstation, QStringLiteral("%1|%2|%3|2026-05").arg(m_fixture->server.port()).arg(m_fixture->iniPath, go));
        station->setProcessEnvironment(env);
        station->start(QCoreApplication::applicationFilePath(), {});
        stations << station;
    }
    // Waits for each child, up to a minute, to have read the month's version and printed ready.
    for (QProcess *station : stations) {
        QVERIFY(station->waitForReadyRead(60000));
        QCOMPARE(station->readLine().trimmed(), QByteArray("ready"));
    }
    // Creating the go file releases both children at once; the temporary QFile closes it straight
    // away.
    QFile(go).open(QIODevice::WriteOnly);
    QStringList outcomes;
    for (QProcess *station : stations) {
        QVERIFY(station->waitForFinished(120000));
        QCOMPARE(station->exitCode(), 0);
        outcomes << QString::fromUtf8(station->readAllStandardOutput()).trimmed();
    }
    // Sorting removes which station won from the comparison: ran 3000 sorts before the refused
    // line.
    outcomes.sort();
    QCOMPARE(outcomes, (QStringList{QStringLiteral("ran 3000"), QStringLiteral("refused ") + DepreciationLedger::RunChangedMessage}));
    // Only the winner's rows and run record exist. W7, started January 1, has February to May at
    // 100.00: 400.00, net 800.00.
    QCOMPARE(count(QStringLiteral("select count(*) from T_ZC_ZJ_MONTH")), 3000);
    QCOMPARE(count(QStringLiteral("select count(*) from T_ZC_ZJ_RUN")), 1);
    QCOMPARE(posted(QStringLiteral("W7"), QStringLiteral("2026-05")), QStringLiteral("100.00|400.00|800.00"));
    qDeleteAll(stations);
}

// The month list says what was accumulated before the month (in the first
// run month: before the system), the ledger the price each month used.
void TestDepreciationRun::openingAccumulatedAndPriceColumns()
{
    clearAll();
    // Q1 takes 1200 / 60 = 20.00 a month from July 2025, six months before January's first run.
    insertAssets({{QStringLiteral("Q1"), QStringLiteral("平均年限法"), 1200, 0, 5, QStringLiteral("2025-06-15")}});
    DepreciationLedger book(dataModule().ADOQryComm);
    for (const char *period : {"2026-01", "2026-02"}) {
        book.run(month(period), {}, -1);
        book.close(month(period), book.runVersion(month(period)));
    }
    // The price changes after February is closed and before March is run, so only March's ledger
    // row shows 1,500.00.
    ExecSql(dataModule().ADOQryComm, QStringLiteral("update T_ENTERPRISE set F_PRICE = 1500 where N_ID = 'Q1'"));
    book.run(month("2026-03"), {}, -1);

    ClientDataSet &comm = dataModule().ADOQryComm;
    // Formats a field of the shared query's given row through amount::displayText, which groups
    // thousands as in 1,200.00.
    const auto money = [&comm](int row, const char *field) {
        return amount::displayText(comm.valueAt(row, comm.fieldIndex(QLatin1String(field))));
    };
    // Seven months of 20.00 by January, six of them before the first run.
    OpenSql(comm, DepreciationLedger::monthSql(month("2026-01")));
    QCOMPARE(money(0, "F_ZJ_QC_MONEY"), QStringLiteral("120.00"));
    QCOMPARE(money(0, "F_ZJ_MONEY"), QStringLiteral("20.00"));
    QCOMPARE(money(0, "F_ZJ_A_MONEY"), QStringLiteral("140.00"));

    // One ledger row per run month: January and February at the old price, March at the new, with
    // opening accumulated 120, 140 and 160.
    OpenSql(comm, DepreciationLedger::ledgerSql(QStringLiteral("Q1")));
    QCOMPARE(comm.recordCount(), 3);
    QCOMPARE(money(0, "F_PRICE"), QStringLiteral("1,200.00"));
    QCOMPARE(money(1, "F_PRICE"), QStringLiteral("1,200.00"));
    QCOMPARE(money(1, "F_ZJ_QC_MONEY"), QStringLiteral("140.00"));
    QCOMPARE(money(2, "F_PRICE"), QStringLiteral("1,500.00")); // the month after the change
    QCOMPARE(money(2, "F_ZJ_QC_MONEY"), QStringLiteral("160.00"));

    // The ledger grid must show the price and opening accumulated columns among its visible ones;
    // on failure the message lists the captions it did show.
    TfrmGDZCZheJiuYue screen;
    screen.start();
    screen.showLedger(QStringLiteral("Q1"));
    QStringList captions;
    for (const GridColumn &column : screen.GridLedger->visibleColumns())
        captions << column.caption;
    QVERIFY2(captions.contains(QStringLiteral("原值")) && captions.contains(QStringLiteral("期初累计折旧")),
             qPrintable(captions.join(u',')));
}

void TestDepreciationRun::screenRunsClosesAndReopens()
{
    clearAll();
    // S1 takes 100.00 a month; S2, by units of work, takes (1100 - 100) / 100 = 10.00 a unit.
    insertAssets({{QStringLiteral("S1"), QStringLiteral("平均年限法"), 1200, 0, 1, QStringLiteral("2026-10-01")},
                  {QStringLiteral("S2"), QStringLiteral("工作量法"), 1100, 100, 100, QStringLiteral("2026-10-01")}});
    ScriptedPrompt &prompt = m_fixture->prompt;
    TfrmGDZCZheJiuYue screen;
    screen.start();
    screen.showMonth(month("2026-11"));
    QCOMPARE(screen.LabelState->text(), QStringLiteral("未计提"));
    screen.ToolBtnRun->click();
    QCOMPARE(prompt.lastText(), QStringLiteral("2026-11折旧计提完成，共2项资产。"));
    QCOMPARE(screen.LabelState->text(), QStringLiteral("已计提，未结账"));
    QCOMPARE(screen.monthRows().recordCount(), 2);
    // Footer 7 totals the month: S1's 100.00 plus S2's 0.00, as no work has been typed yet.
    QCOMPARE(screen.GridMonth->footerText(7), QStringLiteral("100.00"));

    // Work typed into the grid counts on the next run, after asking.
    QVERIFY(screen.monthRows().locate(QStringLiteral("N_ZC_ID"), QStringLiteral("S2")));
    // 30 units typed for S2 and a yes to the rerun prompt give 30 × 10.00 = 300.00, net 800.00.
    // The confirmation is the second-last message and the completion the last.
    screen.monthRows().setValue(QStringLiteral("F_WORK"), 30);
    prompt.answers = {QMessageBox::Yes};
    screen.ToolBtnRun->click();
    QCOMPARE(prompt.messages.at(prompt.messages.size() - 2).text,
             QStringLiteral("2026-11已计提，重新计提将替换本月的计提数据，是否继续？"));
    QCOMPARE(posted(QStringLiteral("S2"), QStringLiteral("2026-11")), QStringLiteral("300.00|300.00|800.00"));

    // A stray Enter closes nothing: 否 is the default.
    prompt.pressEnter = true;
    screen.ToolBtnClose->click();
    prompt.pressEnter = false;
    // The declined close leaves the state label unchanged.
    QCOMPARE(prompt.messages.last().defaultButton, QMessageBox::No);
    QCOMPARE(screen.LabelState->text(), QStringLiteral("已计提，未结账"));
    prompt.answers = {QMessageBox::Yes};
    screen.ToolBtnClose->click();
    QCOMPARE(prompt.messages.at(prompt.messages.size() - 2).text,
             QStringLiteral("确定要结账2026-11吗？结账后该月折旧不能再修改。"));
    QCOMPARE(prompt.lastText(), QStringLiteral("2026-11已结账。"));
    // After closing, the screen moves on to the next month; going back shows the month closed, and
    // running it again is refused.
    QCOMPARE(screen.shownMonth(), month("2026-12"));
    screen.showMonth(month("2026-11"));
    QCOMPARE(screen.LabelState->text(), QStringLiteral("已结账"));
    screen.ToolBtnRun->click();
    QCOMPARE(prompt.lastText(), QStringLiteral("2026-11已结账，不能再计提！"));

    prompt.pressEnter = true;
    screen.ToolBtnReopen->click();
    prompt.pressEnter = false;
    QCOMPARE(prompt.lastText(), QStringLiteral("确定要反结账2026-11吗？"));
    QCOMPARE(prompt.messages.last().defaultButton, QMessageBox::No);
    QCOMPARE(screen.LabelState->text(), QStringLiteral("已结账"));
    prompt.answers = {QMessageBox::Yes};
    screen.ToolBtnReopen->click();
    QCOMPARE(prompt.lastText(), QStringLiteral("2026-11已反结账。"));
    QCOMPARE(screen.LabelState->text(), QStringLiteral("已计提，未结账"));
    // Reopening writes exactly one log entry, with the month in its remark.
    ClientDataSet &log = dataModule().ClientDataSetLogFile;
    OpenSql(log, QStringLiteral("select count(*) from LogFile where Remark = '月度折旧反结账：2026-11' and Ting = '反结账'"));
    QCOMPARE(log.valueAt(0, 0).toLongLong(), 1);

    // Asking for a card's ledger switches the page control to the ledger page and fills the asset
    // edit with its key.
    screen.showLedger(QStringLiteral("S1"));
    QCOMPARE(screen.PageControl->currentIndex(), int(TfrmGDZCZheJiuYue::LedgerPage));
    QCOMPARE(screen.ledger().recordCount(), 1);
    QCOMPARE(screen.EditAsset->text(), QStringLiteral("S1"));
}

// Another workstation runs the month while this one types work: the run
// here is refused, the typed work stays on the screen, and the retry keeps
// the other's figures for what was not typed here.
void TestDepreciationRun::typedWorkOutlivesAnotherRun()
{
    clearAll();
    insertAssets({{QStringLiteral("U2"), QStringLiteral("工作量法"), 1100, 100, 100, QStringLiteral("2026-10-01")},
                  {QStringLiteral("U3"), QStringLiteral("工作量法"), 1100, 100, 100, QStringLiteral("2026-10-01")}});
    ScriptedPrompt &prompt = m_fixture->prompt;
    TfrmGDZCZheJiuYue screen;
    screen.start();
    screen.showMonth(month("2026-11"));
    // The screen runs November with no work typed, so both cards post 0.00.
    screen.ToolBtnRun->click();

    DepreciationLedger other(dataModule().ADOQryComm);
    // A second ledger on the same connection reruns the month with 20 units for U2 at the current
    // version, moving the version past the one the screen holds.
    other.run(month("2026-11"), {{QStringLiteral("U2"), 20}}, other.runVersion(month("2026-11")));
    QVERIFY(screen.monthRows().locate(QStringLiteral("N_ZC_ID"), QStringLiteral("U3")));
    screen.monthRows().setValue(QStringLiteral("F_WORK"), 10);
    prompt.answers = {QMessageBox::Yes};
    screen.ToolBtnRun->click();
    QCOMPARE(prompt.lastText(), DepreciationLedger::RunChangedMessage);
    // Refreshing the month keeps the 10 units typed for U3, and closing is refused while that
    // typed work is not yet run.
    screen.ToolBtnQry->click();
    QVERIFY(screen.monthRows().locate(QStringLiteral("N_ZC_ID"), QStringLiteral("U3")));
    QCOMPARE(screen.monthRows().value(QStringLiteral("F_WORK")).toDouble(), 10.0);
    screen.ToolBtnClose->click();
    QCOMPARE(prompt.lastText(), QStringLiteral("本月工作量已修改但尚未计提，请先计提后再结账！"));

    prompt.answers = {QMessageBox::Yes};
    // The retry posts U2's 20 units from the other run, 200.00, and U3's typed 10, 100.00, each at
    // 10.00 a unit.
    screen.ToolBtnRun->click();
    QCOMPARE(prompt.lastText(), QStringLiteral("2026-11折旧计提完成，共2项资产。"));
    QCOMPARE(posted(QStringLiteral("U2"), QStringLiteral("2026-11")), QStringLiteral("200.00|200.00|900.00"));
    QCOMPARE(posted(QStringLiteral("U3"), QStringLiteral("2026-11")), QStringLiteral("100.00|100.00|1000.00"));
}

// The summary by department and category with subtotals, its print, and a
// forecast of the next months that stores nothing.
void TestDepreciationRun::summaryAndForecast()
{
    clearAll();
    // A1, A2 and A3 take 100, 200 and 300 a month, so one department holds two categories and the
    // other one.
    insertAssets({
        {QStringLiteral("A1"), QStringLiteral("平均年限法"), 1200, 0, 1, QStringLiteral("2026-01-01"), QStringLiteral("使用中"),
         QStringLiteral("财务部"), QStringLiteral("电脑")},
        {QStringLiteral("A2"), QStringLiteral("平均年限法"), 2400, 0, 1, QStringLiteral("2026-01-01"), QStringLiteral("使用中"),
         QStringLiteral("财务部"), QStringLiteral("家具")},
        {QStringLiteral("A3"), QStringLiteral("平均年限法"), 3600, 0, 1, QStringLiteral("2026-01-01"), QStringLiteral("使用中"),
         QStringLiteral("生产部"), QStringLiteral("电脑")},
    });
    DepreciationLedger book(dataModule().ADOQryComm);
    book.run(month("2026-02"), {}, -1);

    TfrmGDZCZheJiuYue screen;
    screen.start();
    // The screen opens on February, the month with the unclosed run.
    QCOMPARE(screen.shownMonth(), month("2026-02"));
    QList<QStringList> summary;
    // Reads the first four columns of each summary row: department, category, count and amount,
    // with a subtotal row per department and a grand total row.
    for (int row = 0; row < screen.summary().recordCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < 4; ++column)
            cells << screen.summary().valueAt(row, column).toString();
        summary << cells;
    }
    QCOMPARE(summary, (QList<QStringList>{
                          {"生产部", "电脑", "1", "300"},
                          {"生产部", "小计", "1", "300"},
                          {"财务部", "家具", "1", "200"},
                          {"财务部", "电脑", "1", "100"},
                          {"财务部", "小计", "2", "300"},
                          {"合计", "", "3", "600"},
                      }));

    // Choosing a department filters the month rows down to its one card, A3.
    screen.ComboBumen->setCurrentText(QStringLiteral("生产部"));
    QCOMPARE(screen.monthRows().recordCount(), 1);

    screen.PageControl->setCurrentIndex(TfrmGDZCZheJiuYue::SummaryPage);
    // Copies the report layout into a temporary report folder and points the layout root there; it
    // is cleared again after both renders.
    QTemporaryDir layouts;
    QVERIFY(QDir().mkpath(layouts.filePath(QStringLiteral("report"))));
    QVERIFY(QFile::copy(QStringLiteral(REPORT_DIR "/GDZCZheJiu.html"), layouts.filePath(QStringLiteral("report/GDZCZheJiu.html"))));
    setLayoutRoot(layouts.path());
    const QString html = screen.printMenu()->render();
    QVERIFY(html.contains(QStringLiteral("折旧汇总表 2026-02")));
    QVERIFY(html.contains(QStringLiteral("<meta name=\"orientation\" content=\"landscape\">")));
    QVERIFY(html.contains(QStringLiteral("小计")));
    // The month's sheet says it is one department's, with its total.
    screen.PageControl->setCurrentIndex(TfrmGDZCZheJiuYue::MonthPage);
    // Rendering on the month page prints the month sheet, headed with the filtered department and
    // its 300.00 total.
    const QString sheet = screen.printMenu()->render();
    setLayoutRoot(QString());
    QVERIFY2(sheet.contains(QStringLiteral("固定资产折旧计提表 2026-02（部门：生产部）")), qPrintable(sheet));
    QVERIFY2(sheet.contains(QStringLiteral("本月折旧额：300.00")), qPrintable(sheet));

    // February posted: March on is worked out from it.
    screen.runForecast(month("2026-03"), month("2026-12"));
    // A3 over March to December: ten months at 300.00 is 3000.00, plus February's posted 300.00
    // makes 3300.00. The posted table still holds only February's three rows.
    QCOMPARE(screen.forecast().recordCount(), 3);
    QVERIFY(screen.forecast().locate(QStringLiteral("N_ZC_ID"), QStringLiteral("A3")));
    QCOMPARE(screen.forecast().real(QStringLiteral("F_ZJ_MONEY")), 3000.0);
    QCOMPARE(screen.forecast().real(QStringLiteral("F_ZJ_A_MONEY")), 3300.0);
    QCOMPARE(screen.GridForecastSummary->dataSet()->recordCount(), 6);
    QCOMPARE(count(QStringLiteral("select count(*) from T_ZC_ZJ_MONTH")), 3);
}

void TestDepreciationRun::cardShowsWhatIsPosted()
{
    clearAll();
    // C1 takes 100.00 a month; C2 starts in June, after the three closed months.
    insertAssets({{QStringLiteral("C1"), QStringLiteral("平均年限法"), 1200, 0, 1, QStringLiteral("2026-01-01")},
                  {QStringLiteral("C2"), QStringLiteral("平均年限法"), 2400, 0, 1, QStringLiteral("2026-06-01")}});
    DepreciationLedger book(dataModule().ADOQryComm);
    for (const char *period : {"2026-02", "2026-03", "2026-04"}) {
        book.run(month(period), {}, -1);
        book.close(month(period), book.runVersion(month(period)));
    }
    DepreciationTab tab;
    const auto shown = [&tab](const char *name) {
        return tab.findChild<QLineEdit *>(QLatin1String(name))->text();
    };
    // showAsset reads the posted figures by key. C1 has February to April posted: 3 months,
    // 300.00, net 1200 - 300.
    AssetFigures figures;
    figures.key = QStringLiteral("C1");
    figures.price = 1200;
    tab.showAsset(figures);
    QCOMPARE(shown("EditPostedMonths"), QStringLiteral("3"));
    QCOMPARE(shown("EditPostedAccumulated"), QStringLiteral("300.00"));
    QCOMPARE(shown("EditNetValue"), QStringLiteral("900.00"));
    // Beside the schedule's year what was posted in it: after a price
    // change the schedule is new, the posted months are not.
    ExecSql(dataModule().ADOQryComm,
            QStringLiteral("insert into T_ZC_ZHEJIOU (N_ZJ_ID, N_ZC_ID_FK, N_ZJ_TYPE, N_ZJ_DANWEI, F_ZJ_MONEY, "
                           "F_ZJ_A_MONEY, F_ZJ_Y_MONEY) values ('ZC1', 'C1', ' ', '1', 1500, 1500, 0)"));
    // A first-year schedule row of 1500.00 for C1; with a start date set, the tab pairs it with
    // the 300.00 posted that year.
    figures.start = QDate(2026, 1, 1);
    tab.showAsset(figures);
    QCOMPARE(tab.schedule().recordCount(), 1);
    QCOMPARE(amount::displayText(tab.schedule().value(QStringLiteral("F_ZJ_MONEY"))), QStringLiteral("1,500.00"));
    QCOMPARE(amount::displayText(tab.schedule().value(QStringLiteral("F_ZJ_POSTED"))), QStringLiteral("300.00"));
    // The schedule row is removed here, as clearAll does not empty T_ZC_ZHEJIOU.
    ExecSql(dataModule().ADOQryComm, QStringLiteral("delete from T_ZC_ZHEJIOU where N_ZC_ID_FK = 'C1'"));
    figures.key = QStringLiteral("C2");
    figures.price = 2400;
    // C2 has nothing posted, so its net value is its whole price.
    tab.showAsset(figures);
    QCOMPARE(shown("EditPostedMonths"), QStringLiteral("0"));
    QCOMPARE(shown("EditPostedAccumulated"), QStringLiteral("0.00"));
    QCOMPARE(shown("EditNetValue"), QStringLiteral("2,400.00"));
}

void TestDepreciationRun::helpPage()
{
    TfrmGDZCZheJiuYue screen;
    screen.start();
    screen.show();
    // The help folder is set only around the F1 press. The help window it opens is found as a
    // child of the screen and must show the monthly depreciation page.
    setHelpDir(QStringLiteral(HELP_DIR));
    QTest::keyClick(&screen, Qt::Key_F1);
    setHelpDir(QString());
    HelpWindow *help = screen.findChild<HelpWindow *>();
    QVERIFY(help);
    QVERIFY2(help->currentPage().endsWith(QStringLiteral("/固定资产/zctj/月度折旧.html")), qPrintable(help->currentPage()));
}

// 月度折旧计提 alone runs a month but neither closes it on the screen nor
// past it on the server.
void TestDepreciationRun::closingNeedsItsOwnRight()
{
    clearAll();
    insertAssets({{QStringLiteral("K1"), QStringLiteral("平均年限法"), 1200, 0, 1, QStringLiteral("2026-01-01")}});
    // Signs in as a clerk holding one right: the run below succeeds and the close button is
    // refused.
    m_fixture->logInAsClerk({53});
    TfrmGDZCZheJiuYue screen;
    screen.start();
    screen.showMonth(month("2026-02"));
    ScriptedPrompt &prompt = m_fixture->prompt;
    screen.ToolBtnRun->click();
    QCOMPARE(prompt.lastText(), QStringLiteral("2026-02折旧计提完成，共1项资产。"));
    screen.ToolBtnClose->click();
    QCOMPARE(prompt.lastText(), QStringLiteral("您的权限不够，请与管理员联系！"));
    // Closing straight through the ledger must fail on the server as well. A DepreciationRefused
    // leaves refused false, so only some other std::exception passes, and no closing may be
    // recorded.
    DepreciationLedger book(dataModule().ADOQryComm);
    bool refused = false;
    try {
        book.close(month("2026-02"), book.runVersion(month("2026-02")));
    } catch (const DepreciationRefused &) {
    } catch (const std::exception &) {
        refused = true;
    }
    QVERIFY(refused);
    QCOMPARE(count(QStringLiteral("select count(*) from T_ZC_ZJ_CLOSE")), 0);

    // 月度折旧结账 alone opens the screen and closes; neither right opens nothing.
    registerDepreciationScreens(ScreenRegistry::instance());
    // Writes the clerk's rights on the server and into the local login values, so the server's
    // checks and the screen's see the same rights.
    const auto holdOnly = [this](const QString &rights) {
        m_fixture->server.connectToAccountSet()->exec(QStringLiteral("DataSetProvider1"),
                                                      QStringLiteral("update YH set YHQX = '%1' where YHMC = 'clerk'").arg(rights));
        loginValues().CurUserRights = padRights(rights, QStringLiteral("clerk"));
    };
    // A 110-character rights string with only CloseRight set; rights are numbered from 1, hence
    // the - 1.
    QString closer(110, u'0');
    closer[TfrmGDZCZheJiuYue::CloseRight - 1] = u'1';
    holdOnly(closer);
    std::unique_ptr<QDialog> opened(ScreenRegistry::instance().create(QStringLiteral("月度折旧"), nullptr));
    QVERIFY(opened);
    auto *closing = qobject_cast<TfrmGDZCZheJiuYue *>(opened.get());
    // With only the close right, the screen still opens on February, the month with the unclosed
    // run, and can close it.
    QCOMPARE(closing->shownMonth(), month("2026-02"));
    prompt.answers = {QMessageBox::Yes};
    closing->ToolBtnClose->click();
    QCOMPARE(prompt.lastText(), QStringLiteral("2026-02已结账。"));
    // With no rights the registry returns null and shows the not-enough-rights message.
    holdOnly(QString(110, u'0'));
    QVERIFY(!ScreenRegistry::instance().create(QStringLiteral("月度折旧"), nullptr));
    QCOMPARE(prompt.lastText(), QStringLiteral("您的权限不够，请与管理员联系！"));
}

int main(int argc, char **argv)
{
    // One QApplication serves both paths. A set Workstation variable makes this process a race
    // child and skips the tests.
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(Workstation.toLatin1()))
        return runAsWorkstation();
    TestDepreciationRun test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_depreciationrun.moc"
