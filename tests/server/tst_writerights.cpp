// The server as the guard of the data: client SQL is data only, and every
// write needs a right of a screen that makes it, on every provider.
#include <QtTest>

#include "remoteerror.h"
#include "testserver.h"

namespace {

// The three providers are the account-set data, the master holding the account-set list ZT and
// COMPANY_INFO, and the log table LogFile.
const QString Account = QStringLiteral("DataSetProvider1");
const QString Master = QStringLiteral("DataSetProviderSetZT");
const QString Log = QStringLiteral("DataSetProviderLogFile");
// The exact text the server gives for a missing right. Tests compare errors to it exactly, so any
// other error counts as a different outcome, not as a refusal.
const QString NoRight = QStringLiteral("您的权限不够，请与管理员联系！");
// Granted to no right at all: the server writes it itself.
constexpr int Nobody = -1;

// A rights string granting everything but `missing`, or only `granted`.
QString allBut(const QList<int> &missing)
{
    // Rights form a 110-character string of '1' and '0', with right n at index n - 1. For example,
    // allBut({43}) is all '1' except index 42. Positions must lie between 1 and 110.
    QString rights(110, u'1');
    for (int position : missing)
        rights[position - 1] = u'0';
    return rights;
}

QString only(int granted)
{
    // Zero or a negative value, such as Nobody, leaves every position '0': a signed-in user with
    // no right at all. For example, only(10) sets index 9 only.
    QString rights(110, u'0');
    if (granted > 0)
        rights[granted - 1] = u'1';
    return rights;
}

QString onlyThese(const QList<int> &granted)
{
    // Sets every listed position, so onlyThese({10, 11}) gives a clerk holding exactly those two
    // rights.
    QString rights(110, u'0');
    for (int position : granted)
        rights[position - 1] = u'1';
    return rights;
}

} // namespace

class TestWriteRights : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void clientSqlIsDataOnly_data();
    void clientSqlIsDataOnly();
    void writesNeedARightOfTheirScreen_data();
    void writesNeedARightOfTheirScreen();
    void updatesNeedARightForEveryColumn_data();
    void updatesNeedARightForEveryColumn();
    void theLendingClerkWritesOnlyWhatLendingDoes();
    void theServerWritesWhoWhereAndWhen();
    void aLogRowGoesWithItsTransaction_data();
    void aLogRowGoesWithItsTransaction();
    void aLogThatCannotTakeTheRowIsAnError();
    void writesHiddenInASelectNeedTheirRight();
    void picturesInTheMasterNeedTheAccountSetRight();
    void aChangedRightCountsAtOnce();
    void triggersInAFileNeverRunInServerStatements();

private:
    // A clerk (user 2, password "pw") with `rights`, signed in to set 1 with
    // the master open.
    std::unique_ptr<RemoteClient> clerk(const QString &rights);
    qint64 count(const QString &provider, const QString &sql);
    // Runs the table's statement as a clerk without any right that allows
    // it (refused), then with each one alone (allowed).
    void checkGranting(const QString &provider, const QString &sql, const QList<int> &granting, bool byOpen);
    // Makes the log refuse rows whose remark is "refuse me", below the server.
    bool refuseLogRows();

    // A fresh server for each test function. init starts it and connects the administrator;
    // cleanup drops the client before the server, so the connection ends before the process does.
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<RemoteClient> m_admin;
};

void TestWriteRights::init()
{
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->start());
    m_admin = m_server->connectToAccountSet();
    // As for the clerk, ConnectZT0 opens the master, so the administrator can query the Master
    // provider as well as the account set.
    m_admin->call(QStringLiteral("ConnectZT0"));
}

void TestWriteRights::cleanup()
{
    m_admin.reset();
    m_server.reset();
}

std::unique_ptr<RemoteClient> TestWriteRights::clerk(const QString &rights)
{
    // Deleting user 2 first lets clerk be called several times in one test. Each call replaces the
    // row with new rights, resets the password, and signs in a new connection. An empty pointer
    // means sign-in failed, which callers check with QVERIFY.
    m_admin->exec(Account, QStringLiteral("delete from YH where YHCODE = 2"));
    // rights is pasted into the SQL text. It only ever holds '0' and '1' here.
    m_admin->exec(Account, QStringLiteral("insert into YH (YHCODE, YHMC, YHQX, BZ) values (2, 'clerk', '%1', '')").arg(rights));
    m_admin->call(QStringLiteral("SetUserPassword"), {QStringLiteral("2"), QStringLiteral("pw")});
    auto client = m_server->connect();
    if (!client->call(QStringLiteral("SignIn"), {QStringLiteral("1"), QStringLiteral("clerk"), QStringLiteral("pw")}).toBool())
        return {};
    client->call(QStringLiteral("ConnectZT0"));
    return client;
}

qint64 TestWriteRights::count(const QString &provider, const QString &sql)
{
    // Reads the first column of the first row as the administrator, who holds every right.
    // value(0) on a missing row or cell yields a null variant, so an empty result counts as 0.
    return m_admin->open(provider, sql).rows.value(0).value(0).toLongLong();
}

void TestWriteRights::clientSqlIsDataOnly_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("sql");
    QTest::newRow("rename the users") << Account << "alter table YH rename to T_OLD";
    QTest::newRow("drop the register") << Account << "drop table T_ENTERPRISE";
    QTest::newRow("create table") << Account << "create table T_MINE (x)";
    QTest::newRow("create table as") << Account << "create table T_MINE as select * from YH";
    QTest::newRow("create view") << Account << "create view V_MINE as select * from YH";
    QTest::newRow("create trigger")
        << Account << "create trigger T_MINE after update on YH begin update YH set YHQX = '1'; end";
    QTest::newRow("create temp trigger")
        << Account << "create temp trigger T_MINE after update on YH begin delete from DH; end";
    QTest::newRow("create index") << Account << "create index I_MINE on DH(dh)";
    QTest::newRow("pragma") << Account << "pragma writable_schema = 1";
    QTest::newRow("attach") << Account << "attach database 'x.db' as x";
    QTest::newRow("vacuum into") << Account << "vacuum into '/tmp/copy.db'";
    QTest::newRow("transaction outside Sting") << Account << "begin";
    QTest::newRow("savepoint") << Account << "savepoint s";
    QTest::newRow("the engine's catalog") << Account << "select sql from sqlite_master";
    QTest::newRow("rename the account-set list") << Master << "alter table ZT rename to ZT_OLD";
    QTest::newRow("drop the log") << Log << "drop table LogFile";
}

void TestWriteRights::clientSqlIsDataOnly()
{
    QFETCH(QString, provider);
    QFETCH(QString, sql);
    // Not even the administrator, who holds every right.
    const QString open = remoteError([&] { m_admin->open(provider, sql); });
    const QString exec = remoteError([&] { m_admin->exec(provider, sql); });
    QVERIFY2(!open.isEmpty() && !exec.isEmpty(), qPrintable(sql));
    // The tables the rows aimed at must still be readable afterwards, and ZT must still hold
    // exactly one row. Selecting from T_MINE must fail, so none of the create rows left a table
    // behind.
    for (const QString &table : {QStringLiteral("YH"), QStringLiteral("T_ENTERPRISE"), QStringLiteral("DH")})
        QVERIFY(count(Account, QStringLiteral("select count(*) from ") + table) >= 0);
    QCOMPARE(count(Master, QStringLiteral("select count(*) from ZT")), 1);
    QVERIFY(count(Log, QStringLiteral("select count(*) from LogFile")) >= 0);
    QVERIFY(remoteError([&] { m_admin->open(Account, QStringLiteral("select * from T_MINE")); }).size() > 0);
}

void TestWriteRights::writesNeedARightOfTheirScreen_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("sql");
    // Every right that allows the write; empty: any signed-in user.
    QTest::addColumn<QList<int>>("granting");
    // Every row built here gets " (exec)" added to its name. The three rows added directly below
    // end in "(open)", and the test function picks the call by that suffix.
    const auto add = [](const char *name, const QString &provider, const char *sql, const QList<int> &granting) {
        QTest::newRow(QByteArray(name).append(" (exec)").constData())
            << provider << QString::fromUtf8(sql) << granting;
    };
    // Document numbers name no right, so a clerk with no right at all must still be able to write
    // them.
    add("document numbers", Account, "insert into DH (tableName, dh) values ('T_ZC_JC', '1')", {});
    add("users", Account, "update YH set BZ = 'x' where YHCODE = 1", {47});
    add("lending", Account, "insert into T_ZC_JC (N_JC_ID) values ('ZCJC00000001')", {10, 48});
    add("the register", Account, "update T_ENTERPRISE set N_M_ID = N_M_ID", {6, 52, 48});
    add("a new card", Account, "insert into T_ENTERPRISE (N_ID) values ('ZCXX1')", {6, 52, 48});
    add("removing cards", Account, "delete from T_ENTERPRISE", {6, 52, 48});
    add("asset types", Account, "delete from T_ZC_TYPE where N_TYPE_ID = 'x'", {36, 52, 48});
    add("dictionaries", Account, "delete from T_DIC_M where N_KEY_FK = 'x'", {38, 39, 40, 52, 48});
    add("the last import", Account, "delete from T_ZC_DR", {52, 48});
    add("purchase requests", Account, "update T_ZC_SG set N_SG_ID = N_SG_ID", {4, 6, 48});
    add("repair requests", Account, "update T_ZC_SQXL set N_SQXL_ID = N_SQXL_ID", {14, 15, 48});
    add("stock-take scans", Account, "delete from T_ZC_PD_SCAN", {19, 48});
    add("contacts", Account, "update DN set DNCODE = DNCODE", {45, 48});
    add("account sets", Master, "update ZT set ZTMC = 'mine'", {44});
    add("company", Master, "update COMPANY_INFO set COMPANY_JC = 'mine'", {44});
    // Inserting or updating log rows directly is refused to everyone, the administrator included.
    // Log rows come only through WriteLog.
    add("log rows", Log, "insert into LogFile (Person, Ting) values ('clerk', 'x')", {Nobody});
    add("erasing the log", Log, "delete from LogFile", {43});
    add("editing the log", Log, "update LogFile set Remark = 'x'", {Nobody});
    // open runs statements as exec does: the same check.
    QTest::newRow("account sets (open)") << Master << "update ZT set ZTMC = 'mine'" << QList<int>{44};
    QTest::newRow("erasing the log (open)") << Log << "delete from LogFile" << QList<int>{43};
    QTest::newRow("users (open)") << Account << "delete from YH where YHCODE = 1" << QList<int>{47};
}

void TestWriteRights::writesNeedARightOfTheirScreen()
{
    QFETCH(QString, provider);
    QFETCH(QString, sql);
    QFETCH(QList<int>, granting);
    // The data tag decides the call. For example, "users (open)" runs the statement through open,
    // and "users (exec)" runs it through exec.
    checkGranting(provider, sql, granting, QByteArray(QTest::currentDataTag()).endsWith("(open)"));
}

void TestWriteRights::checkGranting(const QString &provider, const QString &sql, const QList<int> &granting, bool byOpen)
{
    // Returns the error text of the chosen call, or an empty string when it succeeds.
    const auto run = [&](RemoteClient &client) {
        return remoteError([&] {
            if (byOpen)
                client.open(provider, sql);
            else
                client.exec(provider, sql);
        });
    };
    // A log row is written first, so the log is not empty and an erase or edit that got through
    // would change the count.
    m_admin->call(QStringLiteral("WriteLog"), {QStringLiteral("系统功能"), QStringLiteral("登录失败"), QString(), false});
    const qint64 logRows = count(Log, QStringLiteral("select count(*) from LogFile"));

    // Nobody rows: even the administrator is refused, and the log's row count is unchanged.
    if (granting == QList<int>{Nobody}) {
        // Not even the administrator, who holds every right.
        QCOMPARE(run(*m_admin), NoRight);
        QCOMPARE(count(Log, QStringLiteral("select count(*) from LogFile")), logRows);
        return;
    }
    if (!granting.isEmpty()) {
        // allBut removes every granting right at once. For example, {6, 52, 48} gives a clerk
        // lacking 6, 52 and 48 but holding the other 107, so none of the remaining rights may
        // allow the write.
        auto without = clerk(allBut(granting));
        QVERIFY(without);
        QCOMPARE(run(*without), NoRight);
        // These counts check for the marks a statement that got through would leave: ZT or
        // COMPANY_INFO renamed to 'mine', a changed log count, or user 1 removed.
        QCOMPARE(count(Master, QStringLiteral("select count(*) from ZT where ZTMC = 'mine'")), 0);
        QCOMPARE(count(Master, QStringLiteral("select count(*) from COMPANY_INFO where COMPANY_JC = 'mine'")), 0);
        QCOMPARE(count(Log, QStringLiteral("select count(*) from LogFile")), logRows);
        QCOMPARE(count(Account, QStringLiteral("select count(*) from YH where YHCODE = 1")), 1);
    }
    // Each right alone allows it (any signed-in user where none is named).
    for (int right : granting.isEmpty() ? QList<int>{0} : granting) {
        // With empty granting the loop runs once with 0, so only(0) makes a clerk with no right.
        // Passing means only that the error is not NoRight; other failures, such as constraint
        // errors, still pass. A row with {10, 48} makes two clerks, one after the other.
        auto with = clerk(only(right));
        QVERIFY(with);
        const QString error = run(*with);
        QVERIFY2(error != NoRight, qPrintable(QStringLiteral("right %1: %2").arg(right).arg(error)));
    }
}

void TestWriteRights::updatesNeedARightForEveryColumn_data()
{
    // Here the granting rights depend on every column the update writes. "lending flag" is allowed
    // by 10 and 11, but "lending flag and price" lists only 6, 52 and 48, because F_PRICE needs a
    // right that neither 10 nor 11 gives.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QList<int>>("granting");
    const auto add = [](const char *name, const char *sql, const QList<int> &granting) {
        QTest::newRow(name) << QString::fromUtf8(sql) << granting;
    };
    // The register: documents move only the state they own.
    add("lending flag", "update T_ENTERPRISE set N_JIECHU = N_JIECHU, I_VERSION = I_VERSION + 1", {6, 10, 11, 52, 48});
    add("asset state", "update T_ENTERPRISE set N_STATE = N_STATE, I_VERSION = I_VERSION + 1",
        {6, 8, 9, 13, 14, 15, 17, 18, 52, 48});
    add("approved change", "update T_ENTERPRISE set N_BUMEN = N_BUMEN, N_ADD = N_ADD, N_BAOGUANYUN = N_BAOGUANYUN",
        {6, 9, 52, 48});
    add("barcode from labels", "update T_ENTERPRISE set N_TX_NUM = N_M_ID, I_VERSION = I_VERSION + 1", {6, 22, 52, 48});
    add("price", "update T_ENTERPRISE set F_PRICE = 1", {6, 52, 48});
    add("lending flag and price", "update T_ENTERPRISE set N_JIECHU = N_JIECHU, F_PRICE = 1", {6, 52, 48});
    add("depreciation method", "update T_ENTERPRISE set N_ZJ_TYPE = N_ZJ_TYPE", {6, 52, 48});
    // Lending and its return.
    add("lending columns", "update T_ZC_JC set N_JC_MONEY = '1'", {10, 48});
    add("return columns",
        "update T_ZC_JC set N_JC_TYPE = N_JC_TYPE, D_GH_Z_DATE = D_GH_Z_DATE, N_GH_REMARK = '', N_JC_Z_MONEY = '1', "
        "B_YQ = B_YQ, I_YQ_DATE = 0, D_REG_DATE = D_REG_DATE, N_REG_ID_FK = '2', N_REG_NAME = 'clerk', "
        "I_VERSION = I_VERSION + 1",
        {10, 11, 48});
    // Requests: an approver writes the verdict, never what was requested.
    add("purchase verdict",
        "update T_ZC_SG set N_SG_STATE = N_SG_STATE, N_PZ_REN = '', N_PZ_HUIF = '', D_SG_DATE = D_SG_DATE, "
        "N_REG_ID_FK = '2', N_REG_NAME = 'clerk', I_VERSION = I_VERSION + 1",
        {4, 5, 48});
    // Right 5 appears for the purchase verdict but not here. A clerk holding only right 5 is
    // expected to be refused when changing the requested quantity.
    add("purchase quantity", "update T_ZC_SG set I_SG_NUM = 9", {4, 48});
    add("purchase taken up by a card", "update T_ZC_SG set N_SG_ID = N_SG_ID", {4, 6, 48});
    add("change verdict",
        "update T_ZC_ZYSQ set N_STATE = N_STATE, N_SH_REN = '', N_PZ_HuiF = '', N_SH_DATE = N_SH_DATE, "
        "D_REG_DATE = D_REG_DATE, N_REG_ID_FK = '2', N_REG_NAME = 'clerk', I_VERSION = I_VERSION + 1",
        {8, 9, 48});
    add("change asked", "update T_ZC_ZYSQ set N_BUMEN = 'x'", {8, 48});
    add("disposal verdict", "update T_ZC_BFSQ set N_STATE = N_STATE, N_SH_REN = '', N_PZ_HuiF = ''", {17, 18, 48});
    add("disposal asked", "update T_ZC_BFSQ set N_BF_TYPE = 'x'", {17, 48});
    add("repair request taken up", "update T_ZC_SQXL set N_SQXL_ID = N_SQXL_ID", {14, 15, 48});
    add("repair request cost", "update T_ZC_SQXL set F_MONEY = 1", {14, 48});
    // Reference rows the import creates and its undo removes.
    add("asset type by import", "insert into T_ZC_TYPE (N_TYPE_ID) values ('x')", {36, 52, 48});
    add("asset type renamed", "update T_ZC_TYPE set N_TYPE_ID = N_TYPE_ID", {36, 48});
    add("supplier removed", "delete from T_ZC_GONGYINGS where 1 = 0", {41, 52, 48});
    // Depreciation: closing's reopen drops later runs; only a run makes them.
    add("later runs dropped", "delete from T_ZC_ZJ_RUN where 1 = 0", {53, 54, 48});
    add("a run", "insert into T_ZC_ZJ_RUN (N_PERIOD) values (209901)", {53, 48});
    // Accounts and their mapping: names and accounts change, codes and keys never.
    add("a new account", "insert into T_ZC_KM (N_KM_CODE, N_KM_NAME) values ('660299', 'x')", {55});
    add("account renamed", "update T_ZC_KM set N_KM_NAME = N_KM_NAME, I_VERSION = I_VERSION + 1", {55});
    // Nobody rows: changing an account's code, moving a mapping to another key, or moving an
    // export mark to another month is refused to every user.
    add("account code changed", "update T_ZC_KM set N_KM_CODE = N_KM_CODE", {Nobody});
    add("account removed", "delete from T_ZC_KM where 1 = 0", {55});
    add("mapping given accounts", "update T_ZC_KM_DZ set N_KM_CODE = N_KM_CODE, N_KM_CODE2 = N_KM_CODE2, "
        "I_VERSION = I_VERSION + 1", {55});
    add("mapping moved to another key", "update T_ZC_KM_DZ set N_DZ_KEY = N_DZ_KEY", {Nobody});
    // Vouchers marked 已导出.
    add("vouchers marked exported", "insert into T_ZC_PZ_DC (N_PERIOD) values ('2099-01')", {56});
    add("export mark renewed", "update T_ZC_PZ_DC set N_HASH = N_HASH, I_PZ_COUNT = 0, F_PZ_MONEY = 0, "
        "D_REG_DATE = D_REG_DATE, N_REG_NAME = N_REG_NAME, I_VERSION = I_VERSION + 1", {56});
    add("export mark of another month", "update T_ZC_PZ_DC set N_PERIOD = N_PERIOD", {Nobody});
}

void TestWriteRights::updatesNeedARightForEveryColumn()
{
    QFETCH(QString, sql);
    QFETCH(QList<int>, granting);
    // Every update row runs through exec on the account-set provider.
    checkGranting(Account, sql, granting, false);
}

void TestWriteRights::theLendingClerkWritesOnlyWhatLendingDoes()
{
    // Card A1 starts at price 5, in use and not lent out. A log row follows, so the log is not
    // empty before the lender tries to add one.
    m_admin->exec(Account, QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, F_PRICE, N_STATE, N_JIECHU) "
                                          "values ('A1', 'M1', 5, '使用中', '未借出')"));
    m_admin->call(QStringLiteral("WriteLog"), {QStringLiteral("固定资产"), QStringLiteral("新增"), QStringLiteral("card A1"), false});
    const qint64 logRows = count(Log, QStringLiteral("select count(*) from LogFile"));
    // The lender holds rights 10 and 11 and nothing else.
    auto lender = clerk(onlyThese({10, 11}));
    QVERIFY(lender);
    // There are three writes beyond lending: changing the price, deleting every card, and
    // inserting a log row that names another person and computer. Each must be refused with
    // NoRight, leaving the price at 5 and the log count unchanged.
    for (const auto &[provider, sql] :
         {std::pair{Account, QStringLiteral("update T_ENTERPRISE set F_PRICE = 1 where N_ID = 'A1'")},
          std::pair{Account, QStringLiteral("delete from T_ENTERPRISE")},
          std::pair{Log, QStringLiteral("insert into LogFile(Time_CZ, Table_CZ, Person, Ting, Computer, Remark) values "
                                        "('2026-12-13 10:00:00', '资产登记', 'admin', '删除', 'PC-ADMIN', 'admin deleted it')")}}) {
        QCOMPARE(remoteError([&] { lender->exec(provider, sql); }), NoRight);
    }
    QCOMPARE(count(Account, QStringLiteral("select count(*) from T_ENTERPRISE where N_ID = 'A1' and F_PRICE = 5")), 1);
    QCOMPARE(count(Log, QStringLiteral("select count(*) from LogFile")), logRows);
    // What the lending screen sends still goes.
    QCOMPARE(remoteError([&] {
                 lender->exec(Account, QStringLiteral("update T_ENTERPRISE set N_JIECHU = '已借出', I_VERSION = I_VERSION + 1 "
                                                      "where N_ID = 'A1' and N_STATE in ('未使用','使用中') and N_JIECHU = '未借出'"));
             }),
             QString());
    QCOMPARE(count(Account, QStringLiteral("select count(*) from T_ENTERPRISE where N_JIECHU = '已借出'")), 1);
}

void TestWriteRights::theServerWritesWhoWhereAndWhen()
{
    // GetClient with "In" gives the computer name that the server then puts into the log rows of
    // this session.
    auto user = clerk(only(10));
    QVERIFY(user);
    user->call(QStringLiteral("GetClient"), {QStringLiteral("PC-CLERK"), QStringLiteral("In")});
    // Taken one second early, because the stored time has whole-second resolution.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    user->call(QStringLiteral("WriteLog"),
               {QStringLiteral("固定资产"), QStringLiteral("新增"), QStringLiteral("新增资产借出ZCJC1"), false});
    const ResultSet rows = m_admin->open(Log, QStringLiteral("select Table_CZ, Person, Ting, Computer, Remark, Time_CZ "
                                                             "from LogFile where Remark = '新增资产借出ZCJC1'"));
    QCOMPARE(rows.rows.size(), 1);
    const QVariantList row = rows.rows.first();
    QCOMPARE(row.value(0).toString(), QStringLiteral("固定资产"));
    QCOMPARE(row.value(1).toString(), QStringLiteral("clerk"));
    QCOMPARE(row.value(2).toString(), QStringLiteral("新增"));
    // The stored computer is the name the client gave, followed by its peer address in
    // parentheses.
    QCOMPARE(row.value(3).toString(), QStringLiteral("PC-CLERK (127.0.0.1)"));
    const QDateTime written = QDateTime::fromString(row.value(5).toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // Time_CZ, parsed as "yyyy-MM-dd hh:mm:ss", must fall within a second either side of the call.
    QVERIFY2(written >= before && written <= QDateTime::currentDateTime().addSecs(1), qPrintable(row.value(5).toString()));
    // Checked out (the sign-off's own row), the name stays; before any
    // sign-in there is nobody to write for.
    user->call(QStringLiteral("GetClient"), {QStringLiteral("PC-CLERK"), QStringLiteral("Out")});
    user->call(QStringLiteral("WriteLog"), {QStringLiteral("系统功能"), QStringLiteral("退出系统"), QString(), false});
    QCOMPARE(count(Log, QStringLiteral("select count(*) from LogFile where Ting = '退出系统' and Computer = 'PC-CLERK (127.0.0.1)'")), 1);
    // A connection that never signed in must get an error from WriteLog and leave no row.
    auto anonymous = m_server->connect();
    QVERIFY(!remoteError([&] {
                 anonymous->call(QStringLiteral("WriteLog"), {QStringLiteral("系统功能"), QStringLiteral("x"), QString(), false});
             }).isEmpty());
    QCOMPARE(count(Log, QStringLiteral("select count(*) from LogFile where Ting = 'x'")), 0);
}

void TestWriteRights::aLogRowGoesWithItsTransaction_data()
{
    // The last WriteLog argument, true, ties the row to the open transaction. An empty end means
    // the client is dropped without ending the transaction.
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("rows");
    QTest::newRow("committed") << "CommitTrans" << 1;
    QTest::newRow("rolled back") << "RollbackTrans" << 0;
    QTest::newRow("connection ended") << "" << 0;
}

void TestWriteRights::aLogRowGoesWithItsTransaction()
{
    QFETCH(QString, end);
    QFETCH(int, rows);
    auto lender = clerk(only(10));
    QVERIFY(lender);
    lender->call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
    lender->exec(Account, QStringLiteral("insert into T_ZC_JC (N_JC_ID) values ('ZCJC1')"));
    lender->call(QStringLiteral("WriteLog"),
                 {QStringLiteral("固定资产"), QStringLiteral("新增"), QStringLiteral("新增资产借出ZCJC1"), true});
    // Nothing before the commit.
    QCOMPARE(count(Log, QStringLiteral("select count(*) from LogFile where Remark = '新增资产借出ZCJC1'")), 0);
    if (end.isEmpty()) {
        // Dropping the client closes its connection. Set 1 must be free before counting, or the
        // count could run before the open transaction is undone.
        lender.reset();
        // The session ends on its own thread: wait until its set is free.
        QTRY_COMPARE(m_admin->call(QStringLiteral("ZTInUse"), {QStringLiteral("1")}).toInteger(), 0);
    } else {
        lender->call(QStringLiteral("Sting"), {end});
    }
    // A commit keeps both the loan row and its log row (1 each). A rollback or an ended connection
    // keeps neither.
    QCOMPARE(count(Log, QStringLiteral("select count(*) from LogFile where Remark = '新增资产借出ZCJC1'")), rows);
    QCOMPARE(count(Account, QStringLiteral("select count(*) from T_ZC_JC where N_JC_ID = 'ZCJC1'")), rows);
}

bool TestWriteRights::refuseLogRows()
{
    // Both variants refuse only rows whose remark is 'refuse me': a check constraint on
    // PostgreSQL, a before-insert trigger on SQLite. The result tells whether the statement ran.
    if (TestServer::onPostgres())
        return m_server->runAsOwner(-1, QStringLiteral("alter table logfile add constraint refuse_me "
                                                       "check (remark is distinct from 'refuse me')"));
    // The server's writer dropped the triggers it found when it opened; this
    // one comes after.
    return m_server->runAsOwner(-1, QStringLiteral("create trigger T_REFUSE before insert on LogFile "
                                                   "when new.Remark = 'refuse me' begin select raise(abort, 'refused'); end"));
}

void TestWriteRights::aLogThatCannotTakeTheRowIsAnError()
{
    auto lender = clerk(only(10));
    QVERIFY(lender);
    // Returns WriteLog's error text, or an empty string on success. withTransaction defaults to
    // false, so the row is written at once.
    const auto log = [&](const QString &remark, bool withTransaction = false) {
        return remoteError([&] {
            lender->call(QStringLiteral("WriteLog"), {QStringLiteral("固定资产"), QStringLiteral("新增"), remark, withTransaction});
        });
    };
    QCOMPARE(log(QStringLiteral("first")), QString());
    QVERIFY(refuseLogRows());
    // Outside a transaction, the refusal is reported at once under a fixed prefix.
    QVERIFY(log(QStringLiteral("refuse me")).startsWith(QStringLiteral("操作日志写入失败：")));

    // With its change: neither is committed.
    lender->call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
    lender->exec(Account, QStringLiteral("insert into T_ZC_JC (N_JC_ID) values ('ZCJC1')"));
    // Inside a transaction, WriteLog returns without error. The refusal surfaces at CommitTrans
    // under the same prefix. The rollback after it leaves neither the loan nor the log row.
    QCOMPARE(log(QStringLiteral("refuse me"), true), QString());
    const QString commit = remoteError([&] { lender->call(QStringLiteral("Sting"), {QStringLiteral("CommitTrans")}); });
    QVERIFY2(commit.startsWith(QStringLiteral("操作日志写入失败：")), qPrintable(commit));
    lender->call(QStringLiteral("Sting"), {QStringLiteral("RollbackTrans")});
    QCOMPARE(count(Account, QStringLiteral("select count(*) from T_ZC_JC")), 0);
    QCOMPARE(count(Log, QStringLiteral("select count(*) from LogFile where Remark = 'refuse me'")), 0);
    // The next document is not held up by the failed one.
    lender->call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
    lender->exec(Account, QStringLiteral("insert into T_ZC_JC (N_JC_ID) values ('ZCJC2')"));
    // A fresh transaction with ZCJC2 and an accepted remark commits normally, giving one loan and
    // one 'second' row.
    QCOMPARE(log(QStringLiteral("second"), true), QString());
    lender->call(QStringLiteral("Sting"), {QStringLiteral("CommitTrans")});
    QCOMPARE(count(Account, QStringLiteral("select count(*) from T_ZC_JC")), 1);
    QCOMPARE(count(Log, QStringLiteral("select count(*) from LogFile where Remark = 'second'")), 1);
    // A row for a transaction that is over (rolled back meanwhile) is refused.
    QCOMPARE(log(QStringLiteral("third"), true), QStringLiteral("事务已经结束，操作日志没有写入"));
    // After the commit no transaction is open, so a transaction-bound row gets a fixed error and
    // nothing is written.
    QCOMPARE(count(Log, QStringLiteral("select count(*) from LogFile where Remark = 'third'")), 0);
}

void TestWriteRights::writesHiddenInASelectNeedTheirRight()
{
    m_admin->call(QStringLiteral("WriteLog"), {QStringLiteral("系统功能"), QStringLiteral("登录失败"), QString(), false});
    const qint64 logRows = count(Log, QStringLiteral("select count(*) from LogFile"));
    // The user lacks only right 43, which erasing the log requires; the other 109 rights are held.
    auto user = clerk(allBut({43}));
    QVERIFY(user);
    // PostgreSQL runs data-changing common table expressions; SQLite has none.
    for (const QString &sql : {QStringLiteral("with gone as (delete from LogFile returning *) select count(*) from gone"),
                               QStringLiteral("with gone as (update LogFile set Ting = 'x' returning *) select 1")}) {
        // On SQLite the statement only has to fail. On PostgreSQL it must fail with NoRight.
        const QString error = remoteError([&] { user->open(Log, sql); });
        QVERIFY2(!error.isEmpty(), qPrintable(sql));
        if (TestServer::onPostgres())
            QCOMPARE(error, NoRight);
    }
    // The rows holding the Ting written at the start must still match the total taken before the
    // attempts, so nothing was deleted or relabelled.
    QCOMPARE(count(Log, QStringLiteral("select count(*) from LogFile where Ting = '登录失败'")), logRows);
}

void TestWriteRights::picturesInTheMasterNeedTheAccountSetRight()
{
    // :photo is the placeholder that SavePictrue binds to the byte argument.
    const QString update = QStringLiteral("update T_ENTERPRISE set I_IMG = :photo");
    auto without = clerk(allBut({44}));
    QVERIFY(without);
    // With "0" as the second argument the picture goes to the master, and a clerk lacking only
    // right 44 is refused.
    QCOMPARE(remoteError([&] {
                 without->call(QStringLiteral("SavePictrue"), {QByteArray("x"), QStringLiteral("0"), update, QString(), 1});
             }),
             NoRight);
    // In the clerk's own account set the card's right is what counts.
    auto cardClerk = clerk(only(6));
    // With "1", a clerk holding only right 6 writes the same update without error.
    QVERIFY(cardClerk);
    QCOMPARE(remoteError([&] {
                 cardClerk->call(QStringLiteral("SavePictrue"), {QByteArray("x"), QStringLiteral("1"), update, QString(), 1});
             }),
             QString());
}

void TestWriteRights::aChangedRightCountsAtOnce()
{
    auto lender = clerk(only(10));
    QVERIFY(lender);
    // What lending and returns both write.
    const QString lend = QStringLiteral("update T_ZC_JC set N_JC_TYPE = '借出' where N_JC_ID = 'ZCJC%1'");
    // The ZCJC ids need not exist; the update may touch no row. Rights 10 and 11 allow it, but 19
    // does not. Each change to YHQX must apply to the already signed-in session, with no new
    // sign-in.
    QCOMPARE(remoteError([&] { lender->exec(Account, lend.arg(1)); }), QString());
    m_admin->exec(Account, QStringLiteral("update YH set YHQX = '%1' where YHCODE = 2").arg(only(11)));
    QCOMPARE(remoteError([&] { lender->exec(Account, lend.arg(2)); }), QString());
    m_admin->exec(Account, QStringLiteral("update YH set YHQX = '%1' where YHCODE = 2").arg(only(19)));
    QCOMPARE(remoteError([&] { lender->exec(Account, lend.arg(3)); }), NoRight);
    // Deleted meanwhile: no right of a screen, though what every user
    // writes (document numbers, the log row of the deletion) still goes.
    m_admin->exec(Account, QStringLiteral("update YH set YHQX = '%1' where YHCODE = 2").arg(only(10)));
    // Right 10 is restored first, so the NoRight below comes from deleting the user, not from the
    // rights string.
    m_admin->exec(Account, QStringLiteral("delete from YH where YHCODE = 2"));
    QCOMPARE(remoteError([&] { lender->exec(Account, lend.arg(4)); }), NoRight);
    // Writing document numbers, open to every signed-in user, still succeeds for the deleted user.
    QCOMPARE(remoteError([&] { lender->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('x', '1')")); }),
             QString());
}

void TestWriteRights::triggersInAFileNeverRunInServerStatements()
{
    if (TestServer::onPostgres())
        QSKIP("client roles own nothing on PostgreSQL and cannot create triggers");
    // As an older server let a client leave them: a trigger that grants
    // rights and a view over the users.
    QVERIFY(m_server->runAsOwner(1, QStringLiteral("create trigger T_GRANT after update on YH begin "
                                                   "update YH set YHQX = '%1'; end; "
                                                   "create view V_USERS as select * from YH")
                                        .arg(QString(110, u'1'))));
    // The trigger would set every row of YH to all '1' on any update of YH. The view exposes YH
    // under another name.
    auto user = clerk(only(49));
    QVERIFY(user);
    // ChangePassword updates YH. If the trigger ran, user 2's rights would become all '1', so they
    // must still equal only(49).
    QVERIFY(user->call(QStringLiteral("ChangePassword"), {QStringLiteral("pw"), QStringLiteral("new")}).toBool());
    QCOMPARE(m_admin->open(Account, QStringLiteral("select YHQX from YH where YHCODE = 2")).rows.value(0).value(0).toString(),
             only(49));
    // Reading the view must fail, even for the administrator.
    QVERIFY(!remoteError([&] { m_admin->open(Account, QStringLiteral("select * from V_USERS")); }).isEmpty());
}

QTEST_GUILESS_MAIN(TestWriteRights)
#include "tst_writerights.moc"
