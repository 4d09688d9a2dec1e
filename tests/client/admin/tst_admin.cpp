// Account-set administration against a real server: the list, deleting,
// initialisation, backup and restore.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>

#include <optional>

#include "accountsetcombo.h"
#include "backupfailurenotice.h"
#include "clientfixture.h"
#include "datagrid.h"
#include "datetext.h"
#include "docnumber.h"
#include "environment.h"
#include "loginvalues.h"
#include "remoteerror.h"
#include "serverini.h"
#include "sqlroutines.h"
#include "tfrm_dbcsh.h"
#include "tfrmdbbackup.h"
#include "tfrmdbrevert.h"
#include "tfrmset_zt.h"

using namespace Qt::StringLiterals;

// Each slot drives a real screen against the fixture's server. init clears the scripted prompt so
// each test sees only its own messages and answers. cleanup returns the list to account set 1 and
// the client to it, so every test starts from one set.
class TestAdmin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void addTakesTheSmallestFreeNumber();
    void addRefusesAnEleventhSet();
    void failedCreateLeavesNoRowAndNoLog();
    void rename_data();
    void rename();
    void deleteCases_data();
    void deleteCases();
    void raceAccountSetChangedElsewhere_data();
    void raceAccountSetChangedElsewhere();
    void initialisation_data();
    void initialisation();
    void initialisationRefusedWhileSetInUseElsewhere();
    void backupWritesTheChosenSet();
    void progressBarLeavesTheRowsTheirHeight();
    void backupOfAllSetsWritesOneFilePerSet();
    void backupOfMissingSetKeepsTheOldFile();
    void restoreFromBadFileFailsAndClientKeepsWorking();
    void restoreFromAnAutomaticCopy();
    void restoreAsksFirstAndEnterSaysNo();
    void failedAutomaticCopyIsToldAtStart();

private:
    // Statements on the master database through a connection of its own.
    void master(const QString &sql);
    // Inserts a ZT row. With withFile false the set is listed but has no database file, which
    // tests use to reach the limit or to model a missing file.
    void addAccountSetRow(int number, bool withFile = true);
    QStringList masterNumbers();
    bool removeFile(const QString &number);
    // Runs through the client's own connection, so it counts rows of the client's current account
    // set; an empty where counts all rows.
    int count(const QString &table, const QString &where = {});
    // Reads LogFile through the master connection and counts rows whose Remark equals the text
    // exactly.
    int logRows(const QString &remark);

    ClientFixture m_fixture;
    // A connection of its own signed in to set 10, used for ZT rows, logs and file creation or
    // removal.
    std::unique_ptr<RemoteClient> m_master;
    // The exit code a screen asked to end the program with; empty while none did.
    std::optional<int> m_ended;
};

void TestAdmin::initTestCase()
{
    QVERIFY(m_fixture.start());
    m_fixture.logInAsAdmin();
    // The master's own connection works from account set 10, so it never
    // counts as another workstation in account set 1.
    m_master = m_fixture.server.connectToAccountSet();
    m_master->call(u"CreateZT"_s, {u"10"_s});
    TestServer::signInAsAdmin(*m_master, u"10"_s);
    m_master->call(u"ConnectZT0"_s);
    // Ending the program is redirected into m_ended, so screens that end it after initialisation
    // or restore leave the test process running.
    environment::setProgramEnd([this](int code) { m_ended = code; });
}

void TestAdmin::init()
{
    m_fixture.prompt.messages.clear();
    m_fixture.prompt.answers.clear();
    m_fixture.prompt.fileAnswers.clear();
    m_ended.reset();
}

void TestAdmin::cleanup()
{
    // Back to account set 1 only, with the client on it.
    for (const QString &number : masterNumbers()) {
        // Row 10 is deleted too, so the list is back to set 1 alone, while its file stays for the
        // master connection.
        if (number != u"1") {
            master(u"delete from ZT where ZTBH = "_s + number);
            if (number != u"10") // the master connection's own
                QVERIFY(removeFile(number));
        }
    }
    // Tests such as deleteCases change the client's current set text, so it is set back here.
    loginValues().CurZtNo = u"1"_s;
    loginValues().CurZtText = u"1.基础帐套"_s;
}

void TestAdmin::master(const QString &sql)
{
    m_master->exec(u"DataSetProviderSetZT"_s, sql);
}

void TestAdmin::addAccountSetRow(int number, bool withFile)
{
    // %1 fills both the number and the name, e.g. 2 gives the name 帐套2, which the delete log texts
    // "删除帐套：帐套2" rely on.
    master(u"insert into ZT(ZTBH, ZTMC, BZ, CJSJ) values(%1, '帐套%1', '', '2026-01-01')"_s.arg(number));
    if (withFile)
        m_master->call(u"CreateZT"_s, {QString::number(number)});
}

bool TestAdmin::removeFile(const QString &number)
{
    // A test's other connections end on the server a moment later.
    return QTest::qWaitFor([&] {
        try {
            m_master->call(u"DelZT"_s, {number});
            return true;
        } catch (const ConnectionLost &) {
            throw;
        } catch (const RemoteError &) {
            return false;
        }
    });
}

QStringList TestAdmin::masterNumbers()
{
    // Ordered by number, so the lists compare in a fixed order.
    const ResultSet rows = m_master->open(u"DataSetProviderSetZT"_s, u"select ZTBH from ZT order by ZTBH"_s);
    QStringList numbers;
    for (const QVariantList &row : rows.rows)
        numbers << row.value(0).toString();
    return numbers;
}

int TestAdmin::count(const QString &table, const QString &where)
{
    ClientDataSet &query = dataModule().ADOQryComm2;
    OpenSql(query, u"select count(*) as N from "_s + table + (where.isEmpty() ? QString() : u" where "_s + where));
    return int(query.integer(u"N"_s));
}

int TestAdmin::logRows(const QString &remark)
{
    const ResultSet rows = m_master->open(u"DataSetProviderLogFile"_s,
                                          u"select * from LogFile where Remark = '"_s + remark + u'\'');
    return int(rows.rows.size());
}

void TestAdmin::addTakesTheSmallestFreeNumber()
{
    // With sets 1, 2 and 4 listed, the gap at 3 must be taken rather than 5. The save must show no
    // prompt, create the file, show the saved name in the grid and log exactly once.
    addAccountSetRow(2);
    addAccountSetRow(4);
    TfrmSet_zt screen;
    screen.addAccountSet();
    QVERIFY(screen.editing());
    screen.nameEdit()->setText(u"第三套"_s);
    screen.saveAccountSet();
    QCOMPARE(m_fixture.prompt.texts(), QStringList());
    QCOMPARE(masterNumbers(), QStringList({u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    QVERIFY(m_fixture.server.hasDatabase(3));
    QCOMPARE(screen.grid()->dataSet()->text(u"ZTMC"_s), u"第三套"_s);
    QCOMPARE(logRows(u"新增帐套：第三套"_s), 1);
    // The new set is a working copy of the template.
    auto other = m_fixture.server.connectToAccountSet(u"3"_s);
    QVERIFY(!other->open(u"DataSetProvider1"_s, u"select * from YH"_s).rows.isEmpty());
}

void TestAdmin::addRefusesAnEleventhSet()
{
    // Rows 2 to 10 make ten sets with set 1; their files are not created, as the test needs only
    // the list.
    for (int number = 2; number <= 10; ++number)
        addAccountSetRow(number, false);
    TfrmSet_zt screen;
    screen.addAccountSet();
    QVERIFY(!screen.editing());
    QCOMPARE(m_fixture.prompt.texts(), QStringList({u"帐套数量不能多于10个！"_s}));
}

void TestAdmin::failedCreateLeavesNoRowAndNoLog()
{
    // A stray file of set 2 that another connection holds open: the copy
    // cannot replace it.
    m_master->call(u"CreateZT"_s, {u"2"_s});
    auto elsewhere = m_fixture.server.connectToAccountSet(u"2"_s);
    TfrmSet_zt screen;
    screen.addAccountSet();
    screen.nameEdit()->setText(u"占用"_s);
    screen.saveAccountSet();
    // Exactly one prompt, the failure notice, is expected; no row, no log and no editing state may
    // remain. The holding connection is closed before the stray file is removed.
    QCOMPARE(m_fixture.prompt.messages.size(), 1);
    QCOMPARE(m_fixture.prompt.messages[0].caption, u"提示!"_s);
    QCOMPARE(m_fixture.prompt.messages[0].text, u"帐套创建失败！"_s);
    QCOMPARE(masterNumbers(), QStringList({u"1"_s}));
    QCOMPARE(logRows(u"新增帐套：占用"_s), 0);
    QVERIFY(!screen.editing());
    elsewhere.reset();
    QVERIFY(removeFile(u"2"_s));
}

void TestAdmin::rename_data()
{
    // Set 2 starts as Set2 and set 3 as 帐套3. Another set's name is refused; the set's own name in
    // another case is stored as typed; a quote is stored literally; a blank name is refused.
    // stored is ZTMC afterwards.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::addColumn<QString>("stored");
    QTest::newRow("another set's name") << u"帐套3"_s << u"帐套名称重复，请重新输入!"_s << u"Set2"_s;
    QTest::newRow("own name, other case") << u"SET2"_s << QString() << u"SET2"_s;
    QTest::newRow("new name with a quote") << u"O'Neil"_s << QString() << u"O'Neil"_s;
    QTest::newRow("empty") << u"  "_s << u"帐套名称不能为空!"_s << u"Set2"_s;
}

void TestAdmin::rename()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    master(u"insert into ZT(ZTBH, ZTMC, BZ, CJSJ) values(2, 'Set2', '', '2026-01-01')"_s);
    addAccountSetRow(3, false);
    TfrmSet_zt screen;
    QVERIFY(screen.grid()->dataSet()->locate(u"ZTBH"_s, 2));
    screen.modifyAccountSet();
    QVERIFY(screen.editing());
    screen.nameEdit()->setText(name);
    screen.saveAccountSet();
    // Editing must stay on exactly when a message was shown.
    QCOMPARE(m_fixture.prompt.texts(), message.isEmpty() ? QStringList() : QStringList({message}));
    QCOMPARE(screen.editing(), !message.isEmpty());
    const ResultSet row = m_master->open(u"DataSetProviderSetZT"_s, u"select ZTMC from ZT where ZTBH = 2"_s);
    QCOMPARE(row.rows.value(0).value(0).toString(), stored);
}

void TestAdmin::deleteCases_data()
{
    // current is written to CurZtText; with "2.帐套2", set 2 is the client's current set. Set 2
    // always exists, and fileMissing leaves it without a file.
    QTest::addColumn<QString>("current");    // the client's set, as its login text
    QTest::addColumn<QString>("number");     // the row to delete
    QTest::addColumn<bool>("fileMissing");
    QTest::addColumn<bool>("usedElsewhere");
    QTest::addColumn<QString>("message");    // empty: deleted
    QTest::newRow("base set") << u"2.帐套2"_s << u"1"_s << false << false << u"基础帐套不能删除！"_s;
    QTest::newRow("current set") << u"2.帐套2"_s << u"2"_s << false << false << u"当前帐套不能删除!"_s;
    QTest::newRow("in use elsewhere") << u"1.基础帐套"_s << u"2"_s << false << true << u"该帐套正在使用，不能删除！"_s;
    QTest::newRow("file missing") << u"1.基础帐套"_s << u"2"_s << true << false << QString();
    QTest::newRow("unused") << u"1.基础帐套"_s << u"2"_s << false << false << QString();
}

void TestAdmin::deleteCases()
{
    QFETCH(QString, current);
    QFETCH(QString, number);
    QFETCH(bool, fileMissing);
    QFETCH(bool, usedElsewhere);
    QFETCH(QString, message);
    addAccountSetRow(2, !fileMissing);
    std::unique_ptr<RemoteClient> elsewhere;
    if (usedElsewhere)
        elsewhere = m_fixture.server.connectToAccountSet(u"2"_s);
    loginValues().CurZtText = current;
    // hadFile and logged are read before deleting. A refusal can then be checked to change
    // nothing, and a deletion to add exactly one log row even when earlier tests logged the same
    // text.
    const bool hadFile = m_fixture.server.hasDatabase(number.toInt());
    const int logged = logRows(u"删除帐套：帐套"_s + number);

    TfrmSet_zt screen;
    QVERIFY(screen.grid()->dataSet()->locate(u"ZTBH"_s, number.toLongLong()));
    screen.deleteAccountSet();

    const QStringList texts = m_fixture.prompt.texts();
    if (message.isEmpty()) {
        // A deletion shows only the confirmation question, and removes the row, the file and adds
        // one log row.
        QCOMPARE(texts, QStringList({u"确实要删除该帐套吗?"_s}));
        QVERIFY(!masterNumbers().contains(number));
        QVERIFY(!m_fixture.server.hasDatabase(number.toInt()));
        QCOMPARE(logRows(u"删除帐套：帐套"_s + number), logged + 1);
    } else {
        // A refusal's message is the last one shown; the row, the file's presence and the log are
        // unchanged.
        QCOMPARE(texts.last(), message);
        QVERIFY(masterNumbers().contains(number));
        QCOMPARE(m_fixture.server.hasDatabase(number.toInt()), hadFile);
        QCOMPARE(logRows(u"删除帐套：帐套"_s + number), logged);
    }
}

void TestAdmin::raceAccountSetChangedElsewhere_data()
{
    // Each row pairs the other workstation's action (rename to 仓库帐, or delete) with this one's
    // (rename or delete). A later action on a deleted row gets the deleted message; on a renamed
    // row it gets the modified message.
    QTest::addColumn<QString>("elsewhere"); // what another workstation's 帐套设置 wrote
    QTest::addColumn<bool>("deleting");     // this one then deletes, else renames
    QTest::addColumn<QString>("message");
    const QString renamed = u"update ZT set ZTMC = '仓库帐' where ZTBH = 2"_s;
    const QString deleted = u"delete from ZT where ZTBH = 2"_s;
    QTest::newRow("rename after a rename") << renamed << false << u"该资料已被其他用户修改，请刷新后重试！"_s;
    QTest::newRow("rename after a delete") << deleted << false << u"该资料已被其他用户删除！"_s;
    QTest::newRow("delete after a rename") << renamed << true << u"该资料已被其他用户修改，请刷新后重试！"_s;
    QTest::newRow("delete after a delete") << deleted << true << u"该资料已被其他用户删除！"_s;
}

// Two workstations list the same account set; what the other stored
// meanwhile stays, the file too, and this one logs nothing.
void TestAdmin::raceAccountSetChangedElsewhere()
{
    QFETCH(QString, elsewhere);
    QFETCH(bool, deleting);
    QFETCH(QString, message);
    addAccountSetRow(2);
    TfrmSet_zt screen;
    // The screen reads the list before the other write, so its copy of row 2 is stale when it
    // saves or deletes.
    QVERIFY(screen.grid()->dataSet()->locate(u"ZTBH"_s, 2));
    if (!deleting) {
        screen.modifyAccountSet();
        screen.nameEdit()->setText(u"办公帐"_s);
    }
    master(elsewhere);
    const QStringList stored = masterNumbers();
    // Earlier tests may have logged the same texts.
    const auto logged = [this] { return logRows(u"修改帐套：办公帐"_s) + logRows(u"删除帐套：帐套2"_s); };
    const int loggedBefore = logged();

    if (deleting)
        screen.deleteAccountSet();
    else
        screen.saveAccountSet();
    QCOMPARE(m_fixture.prompt.lastText(), message);
    QCOMPARE(masterNumbers(), stored);
    QVERIFY(m_fixture.server.hasDatabase(2));
    QCOMPARE(logged(), loggedBefore);
    // When the other workstation renamed, its name survives.
    if (stored.contains(u"2"_s)) {
        const ResultSet row = m_master->open(u"DataSetProviderSetZT"_s, u"select ZTMC from ZT where ZTBH = 2"_s);
        QCOMPARE(row.rows.value(0).value(0).toString(), u"仓库帐"_s);
    }
    if (!deleting) {
        // The typed name stays until "取消" reads the list again.
        QVERIFY(screen.editing());
        QCOMPARE(screen.nameEdit()->text(), u"办公帐"_s);
        screen.cancelEdit();
        QVERIFY(!screen.editing());
    }
    // After the other workstation's delete, only the file of set 2 is left. It is removed here
    // because cleanup removes files only for listed sets.
    if (!stored.contains(u"2"_s))
        QVERIFY(removeFile(u"2"_s));
}

void TestAdmin::initialisation_data()
{
    // Boxes in screen order: all, archive, types, departments, locations,
    // sources, uses, suppliers.
    QTest::addColumn<QString>("ticks");
    // ticks has one character per box, '1' meaning ticked, e.g. "00100000" ticks only types.
    // emptied lists tables that must lose their seeded rows, kept lists tables that must keep
    // them; T_ZC_JC is emptied in every row.
    QTest::addColumn<QStringList>("emptied"); // of the tables below
    QTest::addColumn<QStringList>("kept");
    const QString register_ = u"T_ENTERPRISE"_s;
    QTest::newRow("everything") << u"11111111"_s
                                << QStringList{u"T_ZC_TYPE"_s, u"JCGL_BMWH"_s, u"T_DIC_M"_s, u"T_ZC_GONGYINGS"_s,
                                               u"DN"_s, u"T_ZC_JC"_s, register_}
                                << QStringList{u"YH"_s};
    QTest::newRow("types only") << u"00100000"_s << QStringList{u"T_ZC_TYPE"_s, u"T_ZC_JC"_s}
                                << QStringList{u"JCGL_BMWH"_s, u"T_DIC_M"_s, u"T_ZC_GONGYINGS"_s, u"DN"_s, register_,
                                               u"YH"_s};
    QTest::newRow("archive without suppliers")
        << u"01111110"_s << QStringList{u"T_ZC_TYPE"_s, u"JCGL_BMWH"_s, u"T_DIC_M"_s, u"DN"_s, u"T_ZC_JC"_s}
        << QStringList{u"T_ZC_GONGYINGS"_s, register_, u"YH"_s};
    QTest::newRow("departments and locations only")
        << u"00010100"_s << QStringList{u"JCGL_BMWH"_s, u"T_ZC_JC"_s}
        << QStringList{u"T_ZC_TYPE"_s, u"T_DIC_M"_s, u"T_ZC_GONGYINGS"_s, u"DN"_s, register_};
}

void TestAdmin::initialisation()
{
    QFETCH(QString, ticks);
    QFETCH(QStringList, emptied);
    QFETCH(QStringList, kept);

    // One row of each kind, keyed through DH as the screens key them.
    ClientDataSet &sql = dataModule().ADOQryComm2;
    // Only dictionary kinds 22 to 24 and the other tables are cleared, so each seeded row is the
    // only one of its kind and a zero or non-zero count is conclusive.
    ExecSql(sql, u"delete from T_DIC_M where N_KEY_FK in ('22','23','24')"_s);
    for (const char *table : {"T_ZC_TYPE", "JCGL_BMWH", "T_ZC_GONGYINGS", "DN", "T_ENTERPRISE", "T_ZC_JC", "DH"})
        ExecSql(sql, u"delete from "_s + QLatin1String(table));
    ExecSql(sql, u"insert into T_ZC_TYPE(N_TYPE_ID, N_TYPE_Z_ID, N_TYPE_F_ID) values('"_s
                     + NextDocNo(u"T_ZC_TYPE"_s, DocNoMode::Counter) + u"', '办公设备', '0')"_s);
    ExecSql(sql, u"insert into JCGL_BMWH(BMCODE, BMMC, PARENTCODE) values('BM"_s
                     + NextDocNo(u"JCGL_BMWH"_s, DocNoMode::Counter) + u"', '财务部', 'BM')"_s);
    for (const char *kind : {"22", "23", "24"}) {
        ExecSql(sql, u"insert into T_DIC_M(N_DIC_MR_ID, N_KEY_FK, N_DIC_INFO) values('"_s
                         + NextDocNo(u"T_DIC_M"_s, DocNoMode::Counter) + u"', '"_s + QLatin1String(kind) + u"', 'x')"_s);
    }
    ExecSql(sql, u"insert into T_ZC_GONGYINGS(N_GYS_ID, N_GYS_NAME) values('"_s
                     + NextDocNo(u"T_ZC_GONGYINGS"_s, DocNoMode::Counter) + u"', '供应商')"_s);
    ExecSql(sql, u"insert into DN(DNCODE, MC, DNLBCODE) values('DN00000001', '张三', 1)"_s);
    // The asset is marked under repair and lent, and T_ZC_JC holds its lending, so keeping
    // T_ENTERPRISE shows whether these states are reset.
    ExecSql(sql, u"insert into T_ENTERPRISE(N_ID, N_STATE, N_JIECHU) values('ZCXX20260101001', '维修中', '已借出')"_s);
    ExecSql(sql, u"insert into T_ZC_JC(N_JC_ID, N_ZC_ID) values('ZCJC00000001', 'ZCXX20260101001')"_s);

    TFrm_dbCsh screen;
    for (int i = 0; i < ticks.size(); ++i)
        screen.boxes()[i]->setChecked(ticks[i] == u'1');
    // The first question, about backing up first, is answered No and the confirmation Yes.
    m_fixture.prompt.answers = {QMessageBox::No, QMessageBox::Yes};
    screen.startInitialisation();

    QCOMPARE(m_fixture.prompt.texts(), QStringList({u"系统初始化前，是否先备份！"_s, u"确定要初始化系统数据吗？"_s,
                                                    u"初始化完成！现在需要重新登陆软件！"_s}));
    // Initialisation ends with a request to end the program with code 0.
    QCOMPARE(m_ended, std::optional<int>(0));
    for (const QString &table : emptied)
        QVERIFY2(count(table, table == u"T_DIC_M" ? u"N_KEY_FK in ('22','23','24')"_s : QString()) == 0, qPrintable(table));
    for (const QString &table : kept)
        QVERIFY2(count(table) > 0, qPrintable(table));
    if (kept.contains(u"T_ENTERPRISE"_s)) {
        // Its lending and its repair were deleted: the asset is free again.
        QCOMPARE(count(u"T_ENTERPRISE"_s, u"N_STATE = '未使用' and N_JIECHU = '未借出'"_s), 1);
    }
    // The server ini flag is "1" only when the first box, all, was ticked, and empty otherwise. It
    // is removed so the next data row starts without it.
    QCOMPARE(serverIni().value(u"caoz"_s, u"GDZC_xd"_s), ticks.startsWith(u'1') ? u"1"_s : QString());
    serverIni().remove(u"caoz"_s, u"GDZC_xd"_s);

    // Kept or emptied, types, departments and dictionary entries take new keys.
    ExecSql(sql, u"insert into T_ZC_TYPE(N_TYPE_ID, N_TYPE_Z_ID, N_TYPE_F_ID) values('"_s
                     + NextDocNo(u"T_ZC_TYPE"_s, DocNoMode::Counter) + u"', '车辆', '0')"_s);
    ExecSql(sql, u"insert into JCGL_BMWH(BMCODE, BMMC, PARENTCODE) values('BM"_s
                     + NextDocNo(u"JCGL_BMWH"_s, DocNoMode::Counter) + u"', '行政部', 'BM')"_s);
    ExecSql(sql, u"insert into T_DIC_M(N_DIC_MR_ID, N_KEY_FK, N_DIC_INFO) values('"_s
                     + NextDocNo(u"T_DIC_M"_s, DocNoMode::Counter) + u"', '24', 'y')"_s);
    // Each name appears exactly once, so the new keys did not collide with kept rows.
    QCOMPARE(count(u"T_ZC_TYPE"_s, u"N_TYPE_Z_ID = '车辆'"_s), 1);
    QCOMPARE(count(u"JCGL_BMWH"_s, u"BMMC = '行政部'"_s), 1);
}

void TestAdmin::initialisationRefusedWhileSetInUseElsewhere()
{
    ClientDataSet &sql = dataModule().ADOQryComm2;
    ExecSql(sql, u"delete from JCGL_BMWH"_s);
    ExecSql(sql, u"insert into JCGL_BMWH(BMCODE, BMMC, PARENTCODE) values('BM99999999', '留下', 'BM')"_s);
    // A second connection signed in to set 1 counts as another workstation.
    auto elsewhere = m_fixture.server.connectToAccountSet(u"1"_s);
    TFrm_dbCsh screen;
    m_fixture.prompt.answers = {QMessageBox::No, QMessageBox::Yes};
    screen.startInitialisation();
    QCOMPARE(m_fixture.prompt.lastText(), u"其他工作站正在使用当前帐套，不能初始化！请其他用户退出本帐套后再试。"_s);
    QVERIFY(!m_ended);
    // The refusal comes before anything is emptied: the single department row survives and nothing
    // ends the program.
    QCOMPARE(count(u"JCGL_BMWH"_s), 1);
}

void TestAdmin::backupWritesTheChosenSet()
{
    addAccountSetRow(2);
    QTemporaryDir folder;
    // Today is pinned so the suggested name is predictable: the date 20260312 followed by the
    // set's file name, tvk_jxc2.bak for set 2. It is reset right after the suggestion is made.
    environment::setToday([] { return QDate(2026, 3, 12); });
    TfrmDbBackup screen;
    QCOMPARE(screen.accountSets()->currentText(), u"1.基础帐套"_s);
    QVERIFY(screen.accountSets()->selectNumber(u"2"_s));
    m_fixture.prompt.fileAnswers = {folder.filePath(u"copy.bak"_s)};
    screen.choosePath();
    environment::setToday({});
    QCOMPARE(m_fixture.prompt.fileSuggestions.last(), u"20260312tvk_jxc2.bak"_s);
    QCOMPARE(screen.pathEdit()->text(), folder.filePath(u"copy.bak"_s));
    screen.start();
    QCOMPARE(m_fixture.prompt.texts(), QStringList({u"数据备份成功！"_s}));
    QFile copy(folder.filePath(u"copy.bak"_s));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    // The written copy must be an SQLite database file.
    QVERIFY(copy.readAll().startsWith("SQLite format 3"));
    // The server also keeps its own copy of the set under DataBack.
    QVERIFY(QFileInfo::exists(m_fixture.server.root() + u"/DataBack/tvk_jxc2.mdb"_s));
    QCOMPARE(logRows(u"备份帐套：2.帐套2"_s), 1);
}

// The fixed-size dialog shows its progress bar without squeezing its rows.
void TestAdmin::progressBarLeavesTheRowsTheirHeight()
{
    TfrmDbBackup screen;
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    const QList<QWidget *> rows = {screen.pathEdit(), screen.accountSets()};
    QList<QRect> before;
    for (QWidget *row : rows)
        before.append(row->geometry());
    // The bar is shown, then events are processed and the layout forced, so geometries are final
    // before they are compared.
    screen.progressBar()->setVisible(true);
    QCoreApplication::processEvents();
    screen.layout()->activate();
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i]->geometry(), before[i]);
        QVERIFY(rows[i]->height() >= rows[i]->sizeHint().height());
    }
    QVERIFY(screen.progressBar()->height() >= screen.progressBar()->sizeHint().height());
    QVERIFY(screen.rect().contains(screen.progressBar()->geometry()));
}

void TestAdmin::backupOfAllSetsWritesOneFilePerSet()
{
    addAccountSetRow(3);
    QTemporaryDir folder;
    TfrmDbBackup screen;
    // Index 0 is the all-sets choice. The typed file name is not used; one dated file per listed
    // set, here 1 and 3, is written into its folder.
    screen.accountSets()->setCurrentIndex(0);
    QVERIFY(screen.accountSets()->allChosen());
    screen.pathEdit()->setText(folder.filePath(u"any.bak"_s));
    screen.start();
    QCOMPARE(m_fixture.prompt.texts(), QStringList({u"数据备份成功！"_s}));
    const QString day = environment::today().toString(u"yyyyMMdd"_s);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files, QDir::Name),
             QStringList({day + u"tvk_jxc1.bak"_s, day + u"tvk_jxc3.bak"_s}));
}

void TestAdmin::backupOfMissingSetKeepsTheOldFile()
{
    // Set 7 is listed without a file, so the backup is asked to overwrite and then must fail. The
    // old file must keep its bytes, no other file may appear, and the progress bar must be hidden
    // again.
    addAccountSetRow(7, false);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"old.bak"_s);
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the older backup");
    old.close();

    TfrmDbBackup screen;
    QVERIFY(screen.accountSets()->selectNumber(u"7"_s));
    screen.pathEdit()->setText(path);
    screen.start();
    const QStringList texts = m_fixture.prompt.texts();
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts[0], u"  文件已存在是否覆盖？  "_s);
    QVERIFY2(texts[1].startsWith(u"备份数据失败，请重试！"_s), qPrintable(texts[1]));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("the older backup"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList({u"old.bak"_s}));
    QVERIFY(!screen.progressBar()->isVisible());
}

void TestAdmin::restoreFromBadFileFailsAndClientKeepsWorking()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"broken.bak"_s);
    QFile bad(path);
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("not a database at all");
    bad.close();

    TfrmDbRevert screen;
    // Set 1 is preselected.
    QCOMPARE(screen.accountSets()->number(), u"1"_s);
    // No automatic copies on the server: no list of them.
    QVERIFY(!screen.automaticCopies());
    screen.pathEdit()->setText(path);
    screen.start();
    // The failure text must carry a detail line after the fixed text, hence the length check.
    QVERIFY2(m_fixture.prompt.lastText().startsWith(u"恢复失败！请确认恢复文件的路径和名称是否正确！\n"_s),
             qPrintable(m_fixture.prompt.lastText()));
    QVERIFY(m_fixture.prompt.lastText().size() > QStringLiteral("恢复失败！请确认恢复文件的路径和名称是否正确！\n").size());
    QVERIFY(!m_ended);
    // The client is back on its account set.
    QVERIFY(count(u"YH"_s) > 0);

    screen.pathEdit()->setText(folder.filePath(u"nowhere.bak"_s));
    screen.start();
    // A path that does not exist gets a different message.
    QCOMPARE(m_fixture.prompt.lastText(), u"数据库恢复文件的路径和名称有误，请重新选择！"_s);
}

void TestAdmin::restoreFromAnAutomaticCopy()
{
    // A night's copy as the server leaves it, of account set 1 as it is now
    // (backed up by a connection signed in to it, as the server requires).
    const QByteArray copy = m_fixture.server.connectToAccountSet(u"1"_s)->call(u"BackUp_Data"_s, {u"1"_s}).toByteArray();
    const QString day = m_fixture.server.root() + u"/DataBack/auto/2026-12-12"_s;
    QVERIFY(QDir().mkpath(day));
    QFile file(day + u"/tvk_jxc1.mdb"_s);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(copy), copy.size());
    file.close();
    addAccountSetRow(3, true);

    TfrmDbRevert screen;
    QComboBox *copies = screen.automaticCopies();
    QVERIFY(copies);
    // Two items, with the copy at index 1.
    QCOMPARE(copies->count(), 2);
    QCOMPARE(copies->itemText(1), u"2026-12-12 帐套1"_s);
    screen.accountSets()->selectNumber(u"3"_s);
    copies->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the signal is emitted by hand as a user's choice
    // would emit it.
    emit copies->activated(1);
    // The path is shown relative to the server root.
    QCOMPARE(screen.pathEdit()->text(), u"DataBack/auto/2026-12-12/tvk_jxc1.mdb"_s);
    // The copy's own account set is chosen; the user may choose another.
    QCOMPARE(screen.accountSets()->number(), u"1"_s);
    screen.accountSets()->selectNumber(u"3"_s);
    screen.start();
    // An administrator who manages users gets the backup's users, and is told so.
    QCOMPARE(m_fixture.prompt.lastText(), u"已恢复备份中的用户、密码及权限\n成功恢复数据,单击确定后请重新运行软件！"_s);
    QCOMPARE(m_ended, std::optional<int>(0));
    // The log names the set restored into, set 3, by its text in the list.
    QCOMPARE(logRows(u"恢复帐套："_s + screen.accountSets()->currentText()), 1);
    // The server's copy stays for another restore.
    QVERIFY(QFileInfo::exists(day + u"/tvk_jxc1.mdb"_s));
}

// Restoring overwrites the whole set: the user is asked, told which backup
// and which set, and a stray Enter answers 否.
void TestAdmin::restoreAsksFirstAndEnterSaysNo()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"set1.bak"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The 3000 bytes give the question a size to show: at base 1024 with one decimal, the
    // traditional format gives 2.9 KB.
    const QByteArray copy(3000, 'x');
    QCOMPARE(file.write(copy), copy.size());
    file.close();

    TfrmDbRevert screen;
    screen.pathEdit()->setText(path);
    m_fixture.prompt.pressEnter = true;
    screen.start();
    m_fixture.prompt.pressEnter = false;
    QCOMPARE(m_fixture.prompt.messages.size(), 1);
    const ScriptedPrompt::Message asked = m_fixture.prompt.messages.first();
    // The question's default button is No, so an Enter press declines.
    QCOMPARE(asked.defaultButton, QMessageBox::No);
    QCOMPARE(asked.text, u"将用备份文件“set1.bak”（%1，%2）覆盖帐套“%3”，恢复后当前数据将丢失，确定吗？"_s
                             .arg(datetext::dateTime(QFileInfo(path).lastModified()),
                                  QLocale::c().formattedDataSize(copy.size(), 1, QLocale::DataSizeTraditionalFormat),
                                  screen.accountSets()->currentText()));
    // Nothing sent, nothing ended: the next answer (是) goes on to the restore.
    QVERIFY(!m_ended);
    QVERIFY(!screen.progressBar()->isVisible());
    // The second start asks again and, once answered, tries the restore. The restore fails because
    // the file holds 3000 'x' bytes rather than a database, making messages two and three.
    screen.start();
    QCOMPARE(m_fixture.prompt.messages.size(), 3);
    QVERIFY2(m_fixture.prompt.lastText().startsWith(u"恢复失败！"_s), qPrintable(m_fixture.prompt.lastText()));
}

void TestAdmin::failedAutomaticCopyIsToldAtStart()
{
    // Without a failure file nothing is shown.
    tellBackupFailure(nullptr);
    QVERIFY(m_fixture.prompt.messages.isEmpty());
    // What the server leaves when a night's copy fails.
    QFile failure(m_fixture.server.root() + u"/DataBack/auto-failed.txt"_s);
    QVERIFY(failure.open(QIODevice::WriteOnly));
    failure.write(u"2026-12-12 02:00:00 无法创建目录 DataBack/auto/2026-12-12.part\n"_s.toUtf8());
    failure.close();
    tellBackupFailure(nullptr);
    // The file's text, without its trailing newline, follows the fixed notice.
    QCOMPARE(m_fixture.prompt.lastText(),
             u"服务器的自动备份失败了，请尽快检查服务器并手工备份数据：\n2026-12-12 02:00:00 无法创建目录 DataBack/auto/2026-12-12.part"_s);
    // The failure file is removed so later tests start without the notice.
    QVERIFY(failure.remove());
}

QTEST_MAIN(TestAdmin)
#include "tst_admin.moc"
