// The services every screen uses, against a real server.
#include <QtTest>

#include <atomic>
#include <thread>

#include <QTreeWidget>
#include <QLineEdit>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QScreen>

#include "amount.h"
#include "amountedit.h"
#include "clientfixture.h"
#include "docnumber.h"
#include "environment.h"
#include "datagrid.h"
#include "excelexport.h"
#include "excelimport.h"
#include "sheetreader.h"
#include "help.h"
#include "inifile.h"
#include "lifecycle.h"
#include "loginvalues.h"
#include "operationlog.h"
#include "printtemplates.h"
#include "rights.h"
#include "sqlroutines.h"
#include "tfrmset_name.h"
#include "trees.h"
#include "readonlylook.h"
#include "remoteerror.h"
#include "windowplacement.h"

class TestCommonServices : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void followingNumbers_data();
    void followingNumbers();
    void nextDocNoIssuesAndRecords();
    void nextDocNoRestartsOnANewDay();
    void nextDocNoWaitsForAnotherWorkstation();
    void quotedValuesRoundTrip();
    void amounts_data();
    void amounts();
    void amountFieldShowsAmountsWhenReadOnly_data();
    void amountFieldShowsAmountsWhenReadOnly();
    void transitionGuards_data();
    void transitionGuards();
    void amountColumnsGetNumbers_data();
    void amountColumnsGetNumbers();
    void writeLogRecordsWhoWhereAndWhenAndFailsAloud();
    void serverDateKinds();
    void noRight_data();
    void noRight();
    void padRights_data();
    void padRights();
    void iniFileIgnoresLetterCase();
    void treesFillAddAndRename();
    void nameDialog();
    void copyPrintTemplate();
    void helpTopics();
    void readOnlyFieldsLookReadOnly();
    void screensReopenAtTheirLastSize();
    void exportGridToWorkbook();
    void importSheets_data();
    void importSheets();

private:
    std::unique_ptr<ClientFixture> m_fixture;
    QString dh(const QString &table);
};

void TestCommonServices::init()
{
    m_fixture = std::make_unique<ClientFixture>();
    QVERIFY(m_fixture->start());
    m_fixture->logInAsAdmin();
}

void TestCommonServices::cleanup()
{
    m_fixture.reset();
}

QString TestCommonServices::dh(const QString &table)
{
    OpenSql(dataModule().ADOQryComm2, QStringLiteral("select dh from DH where tableName = '%1'").arg(table));
    return dataModule().ADOQryComm2.text(QStringLiteral("dh"));
}

void TestCommonServices::followingNumbers_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("expected");
    QTest::newRow("dated, first") << 0 << "" << "20261212001";
    QTest::newRow("dated, next") << 0 << "20261212007" << "20261212008";
    QTest::newRow("dated, yesterday's") << 0 << "20261211042" << "20261212001";
    QTest::newRow("dated, beyond 999 keeps date and stays unique") << 0 << "20261212999" << "202612121000";
    QTest::newRow("dated, after 1000") << 0 << "202612121000" << "202612121001";
    QTest::newRow("counter, first") << 1 << "" << "00000001";
    QTest::newRow("counter, next") << 1 << "00000041" << "00000042";
    QTest::newRow("counter, past eight digits") << 1 << "99999999" << "100000000";
    QTest::newRow("read") << 2 << "00000005" << "00000005";
}

void TestCommonServices::followingNumbers()
{
    QFETCH(int, mode);
    QFETCH(QString, last);
    QFETCH(QString, expected);
    QCOMPARE(followingDocNo(DocNoMode(mode), last, QDate(2026, 12, 12)), expected);
}

void TestCommonServices::nextDocNoIssuesAndRecords()
{
    environment::setToday([] { return QDate(2026, 12, 12); });
    QCOMPARE(NextDocNo(QStringLiteral("T_ENTERPRISE"), DocNoMode::Dated), QStringLiteral("20261212001"));
    QCOMPARE(NextDocNo(QStringLiteral("T_ENTERPRISE"), DocNoMode::Dated), QStringLiteral("20261212002"));
    QCOMPARE(dh(QStringLiteral("T_ENTERPRISE")), QStringLiteral("20261212002"));

    QCOMPARE(NextDocNo(QStringLiteral("T_ZC_JC"), DocNoMode::Counter), QStringLiteral("00000001"));
    QCOMPARE(NextDocNo(QStringLiteral("T_ZC_JC"), DocNoMode::Counter), QStringLiteral("00000002"));
    QCOMPARE(NextDocNo(QStringLiteral("T_ZC_JC"), DocNoMode::Read), QStringLiteral("00000002"));
    QCOMPARE(NextDocNo(QStringLiteral("T_ZC_BY"), DocNoMode::Read), QString());

    ExecSql(dataModule().ADOQryComm, QStringLiteral("update DH set dh = '99999999' where tableName = 'T_ZC_JC'"));
    QCOMPARE(NextDocNo(QStringLiteral("T_ZC_JC"), DocNoMode::Counter), QStringLiteral("100000000"));

    OpenSql(dataModule().ADOQryComm2, QStringLiteral("select count(*) as n from DH"));
    QCOMPARE(dataModule().ADOQryComm2.integer(QStringLiteral("n")), 2); // one row per table
}

void TestCommonServices::nextDocNoRestartsOnANewDay()
{
    QDate today(2026, 12, 31);
    environment::setToday([&today] { return today; });
    NextDocNo(QStringLiteral("T_ZC_SG"), DocNoMode::Dated);
    QCOMPARE(NextDocNo(QStringLiteral("T_ZC_SG"), DocNoMode::Dated), QStringLiteral("20261231002"));
    today = QDate(2027, 1, 1);
    QCOMPARE(NextDocNo(QStringLiteral("T_ZC_SG"), DocNoMode::Dated), QStringLiteral("20270101001"));
    QCOMPARE(dh(QStringLiteral("T_ZC_SG")), QStringLiteral("20270101001"));
}

void TestCommonServices::nextDocNoWaitsForAnotherWorkstation()
{
    NextDocNo(QStringLiteral("T_ZC_JC"), DocNoMode::Counter);
    // Another workstation is in the middle of drawing number 5.
    std::atomic<bool> holding = false;
    const quint16 port = m_fixture->server.port();
    std::thread other([&] {
        RemoteClient client;
        client.connectToServer(QStringLiteral("127.0.0.1"), port);
        TestServer::signInAsAdmin(client);
        client.call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
        client.exec(QStringLiteral("DataSetProvider1"), QStringLiteral("update DH set dh = '00000005' where tableName = 'T_ZC_JC'"));
        holding = true;
        QThread::msleep(300);
        client.call(QStringLiteral("Sting"), {QStringLiteral("CommitTrans")});
    });
    while (!holding)
        QThread::msleep(5);
    QCOMPARE(NextDocNo(QStringLiteral("T_ZC_JC"), DocNoMode::Counter), QStringLiteral("00000006"));
    other.join();
    QCOMPARE(dh(QStringLiteral("T_ZC_JC")), QStringLiteral("00000006"));
}

void TestCommonServices::quotedValuesRoundTrip()
{
    const QString name = QStringLiteral("O'Brien '' x");
    ExecSql(dataModule().ADOQryComm, QStringLiteral("insert into YH (YHCODE, YHMC, YHMM, YHQX, BZ) values (2, '")
                                         + sqlEscape(name) + QStringLiteral("', '', '', '')"));
    OpenSql(dataModule().ADOQryComm, QStringLiteral("select YHMC from YH where YHMC = '") + sqlEscape(name) + u'\'');
    QCOMPARE(dataModule().ADOQryComm.text(QStringLiteral("YHMC")), name);
}

void TestCommonServices::amounts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "1234.50" << true << 1234.5;
    QTest::newRow("thousands") << "1,234.50" << true << 1234.5;
    QTest::newRow("currency") << "¥1,234.50元" << true << 1234.5;
    QTest::newRow("full-width yen, blank") << "￥ 12" << true << 12.0;
    QTest::newRow("full-width digits") << "１２３．５" << true << 123.5;
    QTest::newRow("empty is zero") << "" << true << 0.0;
    QTest::newRow("leading point") << ".5" << true << 0.5;
    QTest::newRow("trailing point") << "5." << true << 5.0;
    QTest::newRow("two points") << "1.2.3" << false << 0.0;
    QTest::newRow("unit inside") << "12元5" << false << 0.0;
    QTest::newRow("negative") << "-5" << false << 0.0;
    QTest::newRow("exponent") << "1e5" << false << 0.0;
    QTest::newRow("words") << "abc" << false << 0.0;
}

void TestCommonServices::amounts()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    const std::optional<double> parsed = amount::parse(text);
    QCOMPARE(parsed.has_value(), valid);
    if (valid)
        QCOMPARE(*parsed, value);
}

void TestCommonServices::amountFieldShowsAmountsWhenReadOnly_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("whole") << "5600" << "5,600.00";
    QTest::newRow("one decimal") << "8800.5" << "8,800.50";
    QTest::newRow("small") << "450" << "450.00";
    QTest::newRow("two decimals") << "1200.50" << "1,200.50";
    QTest::newRow("millions") << "1000000" << "1,000,000.00";
    QTest::newRow("empty") << "" << "0.00";
    QTest::newRow("pasted decorations") << "¥12,345.67元" << "12,345.67";
    QTest::newRow("no amount stays as typed") << "12元5" << "12元5";
}

// Browsing shows amounts as grids and prints do; editing gets the text back.
void TestCommonServices::amountFieldShowsAmountsWhenReadOnly()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    AmountEdit field(QStringLiteral("购买价格"));
    field.setText(typed);
    field.setReadOnly(true);
    QCOMPARE(field.text(), shown);
    QCOMPARE(field.isValid(), amount::parse(typed).has_value());
    if (field.isValid())
        QCOMPARE(field.value(), *amount::parse(typed));
    field.setReadOnly(false);
    QCOMPARE(field.text(), typed);

    // A value loaded while browsing (the next document) shows the same way,
    // also when it comes through the plain line edit.
    field.setReadOnly(true);
    field.setText(QStringLiteral("1"));
    field.setText(typed);
    QCOMPARE(field.text(), shown);
    field.setReadOnly(true);
    QCOMPARE(field.text(), shown);
    static_cast<QLineEdit &>(field).setText(QStringLiteral("2"));
    QCOMPARE(field.text(), QStringLiteral("2.00"));
    static_cast<QLineEdit &>(field).setText(typed);
    QCOMPARE(field.text(), shown);
    field.setReadOnly(false);
    QCOMPARE(field.text(), typed);
}

void TestCommonServices::transitionGuards_data()
{
    QTest::addColumn<QString>("state"); // "NULL" for none
    QTest::addColumn<QString>("lending");
    QTest::addColumn<bool>("available");   // guard: available asset
    QTest::addColumn<QStringList>("states"); // otherwise: one of these
    QTest::addColumn<bool>("changed");
    QTest::newRow("available") << "使用中" << "未借出" << true << QStringList() << true;
    QTest::newRow("available but lent") << "使用中" << "已借出" << true << QStringList() << false;
    QTest::newRow("in repair, asked available") << "维修中" << "未借出" << true << QStringList() << false;
    QTest::newRow("in repair, asked repair") << "维修中" << "未借出" << false << QStringList{"维修中"} << true;
    QTest::newRow("one of two") << "检修中" << "未借出" << false << QStringList{"维修中", "检修中"} << true;
    QTest::newRow("none of two") << "清理完成" << "未借出" << false << QStringList{"维修中", "检修中"} << false;
    QTest::newRow("empty asked, null stored") << "NULL" << "未借出" << false << QStringList{""} << true;
    QTest::newRow("empty asked, empty stored") << "" << "未借出" << false << QStringList{""} << true;
    QTest::newRow("empty asked, state stored") << "使用中" << "未借出" << false << QStringList{""} << false;
}

void TestCommonServices::transitionGuards()
{
    QFETCH(QString, state);
    QFETCH(QString, lending);
    QFETCH(bool, available);
    QFETCH(QStringList, states);
    QFETCH(bool, changed);
    ClientDataSet &comm = dataModule().ADOQryComm;
    ExecSql(comm, QStringLiteral("insert into T_ENTERPRISE (N_ID, N_STATE, N_JIECHU) values ('ZC1', %1, '%2')")
                      .arg(state == u"NULL" ? QStringLiteral("NULL") : u'\'' + state + u'\'', lending));
    const lifecycle::Transition transition = lifecycle::assetTransition(
        available ? lifecycle::availableAsset() : lifecycle::assetInAny(states), {{QStringLiteral("N_STATE"), QStringLiteral("变更中")}});
    bool stale = false;
    try {
        lifecycle::apply(comm, transition, QStringLiteral("ZC1"), {{QStringLiteral("N_BUMEN"), QStringLiteral("O'Neil")}});
    } catch (const lifecycle::StaleState &error) {
        stale = true;
        QCOMPARE(QString::fromStdString(error.what()), QStringLiteral("该资产的状态已被其他用户改变，请刷新后重试！"));
    }
    QCOMPARE(stale, !changed);
    OpenSql(comm, QStringLiteral("select N_STATE, N_BUMEN from T_ENTERPRISE"));
    QCOMPARE(comm.text(QStringLiteral("N_STATE")), changed ? QStringLiteral("变更中") : (state == u"NULL" ? QString() : state));
    QCOMPARE(comm.text(QStringLiteral("N_BUMEN")), changed ? QStringLiteral("O'Neil") : QString());

    // A statement that changes more than one row is refused as well.
    ExecSql(comm, QStringLiteral("insert into T_ENTERPRISE (N_ID, N_STATE) values ('ZC2', '使用中')"));
    QVERIFY_THROWS_EXCEPTION(lifecycle::StaleState,
                             lifecycle::expectOneRow(comm, QStringLiteral("update T_ENTERPRISE set N_REMARK = 'x'"), QStringLiteral("x")));
}

void TestCommonServices::amountColumnsGetNumbers_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QVariant>("stored"); // invalid: refused, nothing written
    QTest::newRow("typed") << "1234.50" << QVariant(1234.5);
    QTest::newRow("pasted") << "¥1,234.50元" << QVariant(1234.5);
    QTest::newRow("empty is zero") << "" << QVariant(0.0);
    QTest::newRow("computed, negative") << "-12.25" << QVariant(-12.25);
    QTest::newRow("computed, large") << "1e+20" << QVariant(1e20);
    QTest::newRow("malformed") << "1.2.3" << QVariant();
}

// Whatever a screen hands over for an F_ column reaches the server as a
// number, or the statement is never sent.
void TestCommonServices::amountColumnsGetNumbers()
{
    QFETCH(QString, given);
    QFETCH(QVariant, stored);
    ClientDataSet &comm = dataModule().ADOQryComm;
    ExecSql(comm, QStringLiteral("insert into T_ENTERPRISE (N_ID, N_STATE, N_JIECHU, F_PRICE) values ('ZC1', '使用中', '未借出', 7)"));
    const lifecycle::Transition transition =
        lifecycle::assetTransition(lifecycle::availableAsset(), {{QStringLiteral("F_PRICE"), given}});
    if (!stored.isValid()) {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, lifecycle::apply(comm, transition, QStringLiteral("ZC1")));
        stored = 7.0;
    } else {
        lifecycle::apply(comm, transition, QStringLiteral("ZC1"));
    }
    OpenSql(comm, QStringLiteral("select F_PRICE, typeof(F_PRICE) as T from T_ENTERPRISE"));
    QCOMPARE(comm.real(QStringLiteral("F_PRICE")), stored.toDouble());
    QCOMPARE(comm.text(QStringLiteral("T")), QStringLiteral("real"));
    QCOMPARE(amount::fieldText(1000000.0), QStringLiteral("1000000")); // never "1e+06" in a field
}

void TestCommonServices::writeLogRecordsWhoWhereAndWhenAndFailsAloud()
{
    // Who and where are the server's: the signed-in user and the computer
    // this connection checked in, whatever the client's values say.
    loginValues().CurUserName = QStringLiteral("O'Neil");
    dataModule().SocketConnection1.call(QStringLiteral("GetClient"), {QStringLiteral("test-pc"), QStringLiteral("In")});
    WriteLog(QStringLiteral("系统功能"), QStringLiteral("帐套名：1.基础帐套 O'Neil"), QStringLiteral("登陆系统"));
    OpenSql(dataModule().ClientDataSetLogFile, QStringLiteral("select * from LogFile"));
    ClientDataSet &log = dataModule().ClientDataSetLogFile;
    QCOMPARE(log.recordCount(), 1);
    QCOMPARE(log.text(QStringLiteral("Person")), QStringLiteral("admin"));
    QCOMPARE(log.text(QStringLiteral("Computer")), QStringLiteral("test-pc (127.0.0.1)"));
    QCOMPARE(log.text(QStringLiteral("Ting")), QStringLiteral("登陆系统"));
    QCOMPARE(log.text(QStringLiteral("Remark")), QStringLiteral("帐套名：1.基础帐套 O'Neil"));
    QVERIFY(log.dateTime(QStringLiteral("Time_CZ")).isValid());
    dataModule().SocketConnection1.call(QStringLiteral("GetClient"), {QStringLiteral("test-pc"), QStringLiteral("Out")});

    // The log file is gone: the session cannot open it, and the caller hears so.
    m_fixture->data.reset();
    if (TestServer::onPostgres())
        QVERIFY(m_fixture->server.runAsOwner(-1, QStringLiteral("delete from public.asset_store where number = -1")));
    else
        QVERIFY(QFile::remove(m_fixture->server.dataFile(QStringLiteral("LogFile.mdb"))));
    m_fixture->data = std::make_unique<TfrmDataModule>();
    m_fixture->logInAsAdmin();
    QVERIFY_THROWS_EXCEPTION(RemoteError, WriteLog(QStringLiteral("系统功能"), QString(), QStringLiteral("退出系统")));
    QCOMPARE(m_fixture->prompt.messages.size(), 0);

    // And with no connection at all.
    m_fixture->data->SocketConnection1.disconnectFromServer();
    QVERIFY_THROWS_EXCEPTION(ConnectionLost, WriteLog(QStringLiteral("系统功能"), QString(), QStringLiteral("退出系统")));
}

void TestCommonServices::serverDateKinds()
{
    QCOMPARE(ServerDate(QStringLiteral("Date")).size(), 10);
    QCOMPARE(ServerDate(QStringLiteral("DateTime")).size(), 19);
    QCOMPARE(ServerDate(QStringLiteral("Other")), QString());
}

void TestCommonServices::noRight_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("refused");
    QTest::newRow("granted") << "0100" << 2 << false;
    QTest::newRow("partly granted") << "0200" << 2 << false;
    QTest::newRow("not granted") << "0100" << 1 << true;
    QTest::newRow("beyond the string") << "0100" << 200 << true;
}

void TestCommonServices::noRight()
{
    QFETCH(QString, rights);
    QFETCH(int, position);
    QFETCH(bool, refused);
    loginValues().CurUserRights = rights;
    QCOMPARE(NoRight(position), refused);
    if (refused) {
        QCOMPARE(m_fixture->prompt.messages.size(), 1);
        QCOMPARE(m_fixture->prompt.messages.first().caption, QStringLiteral("系统提示"));
        QCOMPARE(m_fixture->prompt.lastText(), QStringLiteral("您的权限不够，请与管理员联系！"));
    } else {
        QVERIFY(m_fixture->prompt.messages.isEmpty());
    }
}

void TestCommonServices::padRights_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("rights");
    QTest::addColumn<QString>("expected");
    const QString fifty(50, u'1');
    QTest::newRow("admin in capitals") << "ADMIN" << fifty << fifty + QString(60, u'1');
    QTest::newRow("another user") << "zhang" << fifty << fifty + QString(60, u'0');
    QTest::newRow("longer stays") << "zhang" << QString(120, u'1') << QString(120, u'1');
}

void TestCommonServices::padRights()
{
    QFETCH(QString, user);
    QFETCH(QString, rights);
    QFETCH(QString, expected);
    QCOMPARE(::padRights(rights, user), expected);
}

void TestCommonServices::iniFileIgnoresLetterCase()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ServerIP.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("; kept\n[Server]\nComputer = 服务器\n\n[other]\nx=1\n");
    file.close();
    IniFile ini(path);
    QCOMPARE(ini.value(QStringLiteral("server"), QStringLiteral("computer")), QStringLiteral("服务器"));
    QVERIFY(ini.setValue(QStringLiteral("SERVER"), QStringLiteral("ip"), QStringLiteral("10.0.0.1")));
    QVERIFY(ini.remove(QStringLiteral("server"), QStringLiteral("COMPUTER")));
    QVERIFY(ini.setValue(QStringLiteral("user"), QStringLiteral("id"), QStringLiteral("张三")));
    QCOMPARE(ini.value(QStringLiteral("Server"), QStringLiteral("IP")), QStringLiteral("10.0.0.1"));
    QCOMPARE(ini.value(QStringLiteral("server"), QStringLiteral("computer"), QStringLiteral("gone")), QStringLiteral("gone"));
    QCOMPARE(ini.value(QStringLiteral("other"), QStringLiteral("x")), QStringLiteral("1"));
    QCOMPARE(ini.value(QStringLiteral("USER"), QStringLiteral("ID")), QStringLiteral("张三"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("; kept\n[Server]\nip=10.0.0.1\n"));
}

void TestCommonServices::treesFillAddAndRename()
{
    ClientDataSet &query = dataModule().ADOQryComm;
    for (const char *row : {"('BM00000001', '财务部', 'BM')", "('BM00000002', '总务部', 'BM')",
                            "('BM00000003', '出纳室', 'BM00000001')"})
        ExecSql(query, QStringLiteral("insert into JCGL_BMWH (BMCODE, BMMC, PARENTCODE) values ") + QString::fromUtf8(row));
    QTreeWidget tree;
    auto *root = new QTreeWidgetItem(&tree, {QStringLiteral("All")});
    FillTree(QStringLiteral("BM"), root, &tree, query, QStringLiteral("BMCODE"), QStringLiteral("BMMC"),
             QStringLiteral("PARENTCODE"), QStringLiteral("JCGL_BMWH"));
    QCOMPARE(root->childCount(), 2);
    QCOMPARE(root->child(0)->text(0), QStringLiteral("财务部"));
    QCOMPARE(root->child(0)->child(0)->text(0), QStringLiteral("出纳室"));
    QVERIFY(root->child(0)->isExpanded());

    QCOMPARE(AddTreeNode(root, &tree, false, QStringLiteral("x")), nullptr);   // no sibling of the root
    QCOMPARE(AddTreeNode(root, &tree, true, QString()), nullptr);              // no empty text
    QTreeWidgetItem *added = AddTreeNode(root->child(1), &tree, false, QStringLiteral("后勤部"));
    QVERIFY(added);
    QCOMPARE(added->parent(), root);
    QCOMPARE(tree.currentItem(), added);

    RenameTreeNode(root->child(1), QStringLiteral("BMCODE"), QStringLiteral("BMMC"), query, QStringLiteral("O'Hara 部"),
                   QStringLiteral("JCGL_BMWH"));
    QCOMPARE(root->child(1)->text(0), QStringLiteral("O'Hara 部"));
    OpenSql(query, QStringLiteral("select BMMC from JCGL_BMWH where BMCODE = 'BM00000002'"));
    QCOMPARE(query.text(QStringLiteral("BMMC")), QStringLiteral("O'Hara 部"));
    RenameTreeNode(root, QStringLiteral("BMCODE"), QStringLiteral("BMMC"), query, QStringLiteral("x"), QStringLiteral("JCGL_BMWH"));
    QCOMPARE(root->text(0), QStringLiteral("All"));
}

void TestCommonServices::nameDialog()
{
    loginValues().DialogResultText = QStringLiteral("stale");
    TfrmSet_Name dialog;
    QVERIFY(loginValues().DialogResultText.isEmpty());
    dialog.nameEdit()->setText(QStringLiteral("   "));
    QPushButton *ok = nullptr;
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        if (button->text() == u"确定")
            ok = button;
    }
    QVERIFY(ok);
    ok->click();
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("名称不能为空！")});
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(loginValues().DialogResultText.isEmpty());
    dialog.nameEdit()->setText(QStringLiteral("仓库"));
    ok->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(loginValues().DialogResultText, QStringLiteral("仓库"));
}

void TestCommonServices::copyPrintTemplate()
{
    QTemporaryDir dir;
    setLayoutRoot(dir.path());
    QVERIFY(QDir().mkpath(reportLayoutDir()));
    QFile factory(reportLayoutDir() + QStringLiteral("/GDZCDengJi.html"));
    QVERIFY(factory.open(QIODevice::WriteOnly));
    factory.write("factory");
    factory.close();

    QVERIFY(CopyPrintTemplate(QStringLiteral("GDZCDengJi.html")));
    QFile copy(printLayoutDir() + QStringLiteral("/GDZCDengJi.html"));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("factory"));
    QVERIFY(!CopyPrintTemplate(QStringLiteral("missing.html")));
    QVERIFY(!CopyPrintTemplate(QStringLiteral("../GDZCDengJi.html")));
    setLayoutRoot(QString());
}

void TestCommonServices::helpTopics()
{
    QCOMPARE(helpTopicPath(1035), QStringLiteral("进销存\\设置帐套 .txt"));
    QCOMPARE(helpTopicPath(1115), QStringLiteral("固定资产\\zcdj\\资产申购审核.html"));
    QCOMPARE(helpTopicPath(1126), QStringLiteral("固定资产\\zcchax\\资产申购查询.html"));
    QCOMPARE(helpTopicPath(1133), QStringLiteral("固定资产\\zcwhsz\\用途管理.html"));
    QCOMPARE(helpTopicPath(1999), QString());
    // Every topic a screen can ask for has its page.
    for (int number = 1000; number < 1200; ++number) {
        const QString topic = helpTopicPath(number);
        if (!topic.isEmpty())
            QVERIFY2(QFileInfo::exists(QStringLiteral(HELP_PAGES_DIR "/") + QString(topic).replace(u'\\', u'/')), qPrintable(topic));
    }

    QTemporaryDir dir;
    setHelpDir(dir.path());
    ShowHelpTopic(1999); // unknown: nothing
    QVERIFY(m_fixture->prompt.messages.isEmpty());
    ShowHelpTopic(1100);
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("help.chm 帮助文件不存在或者文件格式损坏！")});
    setHelpDir(QString());
}

void TestCommonServices::readOnlyFieldsLookReadOnly()
{
    ReadOnlyLook look;
    qApp->installEventFilter(&look);
    QWidget form;
    auto *edit = new QLineEdit(&form);
    auto *memo = new QPlainTextEdit(&form);
    const QColor grey = QApplication::palette().color(QPalette::Window);
    const QColor white = QApplication::palette().color(QPalette::Base);
    QVERIFY(grey != white);
    edit->setReadOnly(true);
    memo->setReadOnly(true);
    QCOMPARE(edit->palette().color(QPalette::Base), grey);
    QCOMPARE(memo->viewport()->palette().color(QPalette::Base), grey);
    edit->setReadOnly(false);
    QCOMPARE(edit->palette().color(QPalette::Base), white);
    qApp->removeEventFilter(&look);
}

namespace {
// A screen of ours (Qt's own dialogs keep their sizes to themselves).
class TfrmSizedScreen : public QDialog
{
    Q_OBJECT
};
}

void TestCommonServices::screensReopenAtTheirLastSize()
{
    WindowPlacement placement;
    qApp->installEventFilter(&placement);
    const QSize wanted(430, 310);
    {
        TfrmSizedScreen screen;
        screen.resize(300, 200);
        screen.show();
        screen.resize(wanted);
        screen.hide();
    }
    TfrmSizedScreen again;
    again.resize(300, 200);
    again.show();
    QCOMPARE(again.size(), wanted);
    QVERIFY(again.screen()->availableGeometry().contains(again.geometry()));
    qApp->removeEventFilter(&placement);
}

void TestCommonServices::exportGridToWorkbook()
{
    ClientDataSet &assets = dataModule().ADOQryScan;
    ExecSql(assets, QStringLiteral("insert into T_ENTERPRISE (N_ID, N_BUMEN, F_PRICE, N_REMARK) values ('ZCXX001', '财务部', 1200.5, 'a')"));
    ExecSql(assets, QStringLiteral("insert into T_ENTERPRISE (N_ID, N_BUMEN, F_PRICE, N_REMARK) values ('ZCXX002', 'O''Brien', null, 'b')"));
    OpenSql(assets, QStringLiteral("select * from T_ENTERPRISE order by N_ID"));
    DataGrid grid;
    grid.setColumns({{QStringLiteral("N_ID"), QStringLiteral("资产编号")},
                     {QStringLiteral("N_BUMEN"), QStringLiteral("部门")},
                     GridColumn{QStringLiteral("N_REMARK"), QStringLiteral("备注")}.hidden(),
                     {QStringLiteral("F_PRICE"), QStringLiteral("原值"), 80, true, QStringLiteral("0.00")}});
    grid.setDataSet(&assets);
    assets.last();

    // This user's documents folder, not a temporary folder all users share.
    QTemporaryDir home;
    const QByteArray realHome = qgetenv("HOME");
    const QByteArray realConfig = qgetenv("XDG_CONFIG_HOME");
    const auto restoreHome = [&] {
        qputenv("HOME", realHome);
        realConfig.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", realConfig);
    };
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));

    QStringList opened;
    environment::setDocumentOpener([&opened](const QString &path) {
        opened << path;
        return false; // no spreadsheet program on this desktop
    });
    const QString written = ExportGridToExcel(grid, QStringLiteral("资产登记查询"), nullptr);
    QVERIFY2(written.startsWith(home.filePath(QStringLiteral("Documents/"))), qPrintable(written));

    // Written, but nothing opens it: the user learns where it is and gets its folder.
    QCOMPARE(opened, QStringList({written, QFileInfo(written).absolutePath()}));
    QCOMPARE(m_fixture->prompt.texts(),
             QStringList{QStringLiteral("文件已保存到：\n") + QDir::toNativeSeparators(written)
                         + QStringLiteral("\n\n本机没有可以打开它的程序。要打开文件所在的文件夹吗？")});
    QCOMPARE(assets.currentRow(), 1); // the grid keeps its row

    // Only a file that could not be written gets the Excel message.
    QTemporaryDir blocked;
    QFile notAFolder(blocked.filePath(QStringLiteral("Documents")));
    QVERIFY(notAFolder.open(QIODevice::WriteOnly));
    qputenv("HOME", QFile::encodeName(blocked.path()));
    m_fixture->prompt.messages.clear();
    QCOMPARE(ExportGridToExcel(grid, QStringLiteral("资产登记查询"), nullptr), QString());
    restoreHome();
    environment::setDocumentOpener({});
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("请安装Microsoft Excel后再使用该功能!")});
    QCOMPARE(opened.size(), 2);
    SheetTable sheet;
    QString error;
    QVERIFY2(readSheet(written, QStringLiteral("资产登记查询"), &sheet, &error), qPrintable(error));
    QCOMPARE(sheet.headers, QStringList({"资产编号", "部门", "原值"}));
    QCOMPARE(sheet.rows.size(), 2);
    QCOMPARE(sheet.rows[0], QStringList({"ZCXX001", "财务部", "1200.5"}));
    QCOMPARE(sheet.rows[1].value(1), QStringLiteral("O'Brien"));
    QFile::remove(written);
}

void TestCommonServices::importSheets_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<bool>("opened");
    QTest::newRow(".xls") << "contacts.xls" << "联系人" << true;
    QTest::newRow(".xlsx") << "contacts.xlsx" << "联系人" << true;
    QTest::newRow("sheet the workbook lacks") << "contacts.xls" << "通信档案" << false;
    QTest::newRow("not a workbook") << "make_contacts.sh" << "联系人" << false;
}

void TestCommonServices::importSheets()
{
    QFETCH(QString, file);
    QFETCH(QString, sheet);
    QFETCH(bool, opened);
    ClientDataSet &local = dataModule().ADODataSetComm;
    QCOMPARE(ImportExcelSheet(QStringLiteral(FIXTURES_DIR "/") + file, local, sheet), opened);
    if (!opened) {
        QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("Excel文件打开失败!")});
        QVERIFY(local.isEmpty());
        return;
    }
    QVERIFY(m_fixture->prompt.messages.isEmpty());
    QCOMPARE(local.recordCount(), 3);
    QCOMPARE(local.text(QStringLiteral("编号")), QStringLiteral("001"));
    QCOMPARE(local.text(QStringLiteral("姓名")), QStringLiteral("张三"));
    QCOMPARE(local.text(QStringLiteral("电话")), QStringLiteral("13800138000"));
    local.last();
    QCOMPARE(local.text(QStringLiteral("电话")), QStringLiteral("12.5"));
    QVERIFY(local.isNull(QStringLiteral("备注")));
    QVERIFY(ImportExcelSheet(QString(), local, sheet)); // cancelled dialog: nothing to do
}

QTEST_MAIN(TestCommonServices)
#include "tst_commonservices.moc"
