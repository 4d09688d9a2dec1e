// The server as the guard of the data: client SQL is data only, and every
// write needs a right of a screen that makes it, on every provider.
#include <QtTest>

#include "remoteerror.h"
#include "testserver.h"

namespace {

const QString Account = QStringLiteral("DataSetProvider1");
const QString Master = QStringLiteral("DataSetProviderSetZT");
const QString Log = QStringLiteral("DataSetProviderLogFile");
const QString NoRight = QStringLiteral("您的权限不够，请与管理员联系！");

// A rights string granting everything but `missing`, or only `granted`.
QString allBut(const QList<int> &missing)
{
    QString rights(110, u'1');
    for (int position : missing)
        rights[position - 1] = u'0';
    return rights;
}

QString only(int granted)
{
    QString rights(110, u'0');
    if (granted > 0)
        rights[granted - 1] = u'1';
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
    void writesHiddenInASelectNeedTheirRight();
    void picturesInTheMasterNeedTheAccountSetRight();
    void aChangedRightCountsAtOnce();
    void triggersInAFileNeverRunInServerStatements();

private:
    // A clerk (user 2, password "pw") with `rights`, signed in to set 1 with
    // the master open.
    std::unique_ptr<RemoteClient> clerk(const QString &rights);
    qint64 count(const QString &provider, const QString &sql);

    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<RemoteClient> m_admin;
};

void TestWriteRights::init()
{
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->start());
    m_admin = m_server->connectToAccountSet();
    m_admin->call(QStringLiteral("ConnectZT0"));
}

void TestWriteRights::cleanup()
{
    m_admin.reset();
    m_server.reset();
}

std::unique_ptr<RemoteClient> TestWriteRights::clerk(const QString &rights)
{
    m_admin->exec(Account, QStringLiteral("delete from YH where YHCODE = 2"));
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
    const auto add = [](const char *name, const QString &provider, const char *sql, const QList<int> &granting) {
        QTest::newRow(QByteArray(name).append(" (exec)").constData())
            << provider << QString::fromUtf8(sql) << granting;
    };
    add("document numbers", Account, "insert into DH (tableName, dh) values ('T_ZC_JC', '1')", {});
    add("users", Account, "update YH set BZ = 'x' where YHCODE = 1", {47});
    add("lending", Account, "insert into T_ZC_JC (N_JC_ID) values ('ZCJC00000001')", {10, 11, 48});
    add("the register", Account, "update T_ENTERPRISE set N_M_ID = N_M_ID",
        {6, 8, 9, 10, 11, 13, 14, 15, 17, 18, 22, 52, 48});
    add("asset types", Account, "delete from T_ZC_TYPE where N_TYPE_ID = 'x'", {36, 52, 48});
    add("dictionaries", Account, "delete from T_DIC_M where N_KEY_FK = 'x'", {38, 39, 40, 52, 48});
    add("the last import", Account, "delete from T_ZC_DR", {52, 48});
    add("purchase requests", Account, "update T_ZC_SG set N_SG_ID = N_SG_ID", {4, 5, 6, 48});
    add("repair requests", Account, "update T_ZC_SQXL set N_SQXL_ID = N_SQXL_ID", {14, 15, 48});
    add("stock-take scans", Account, "delete from T_ZC_PD_SCAN", {19, 48});
    add("contacts", Account, "update DN set DNCODE = DNCODE", {45, 48});
    add("account sets", Master, "update ZT set ZTMC = 'mine'", {44});
    add("company", Master, "update COMPANY_INFO set COMPANY_JC = 'mine'", {44});
    add("log rows", Log, "insert into LogFile (Person, Ting) values ('clerk', 'x')", {});
    add("erasing the log", Log, "delete from LogFile", {43});
    add("editing the log", Log, "update LogFile set Remark = 'x'", {43});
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
    const bool byOpen = QByteArray(QTest::currentDataTag()).endsWith("(open)");
    const auto run = [&](RemoteClient &client) {
        return remoteError([&] {
            if (byOpen)
                client.open(provider, sql);
            else
                client.exec(provider, sql);
        });
    };
    m_admin->exec(Log, QStringLiteral("insert into LogFile (Person, Ting) values ('admin', '登录失败')"));
    const qint64 logRows = count(Log, QStringLiteral("select count(*) from LogFile"));

    if (!granting.isEmpty()) {
        auto without = clerk(allBut(granting));
        QVERIFY(without);
        QCOMPARE(run(*without), NoRight);
        QCOMPARE(count(Master, QStringLiteral("select count(*) from ZT where ZTMC = 'mine'")), 0);
        QCOMPARE(count(Master, QStringLiteral("select count(*) from COMPANY_INFO where COMPANY_JC = 'mine'")), 0);
        QCOMPARE(count(Log, QStringLiteral("select count(*) from LogFile")), logRows);
        QCOMPARE(count(Account, QStringLiteral("select count(*) from YH where YHCODE = 1")), 1);
    }
    // Each right alone allows it (any signed-in user where none is named).
    for (int right : granting.isEmpty() ? QList<int>{0} : granting) {
        auto with = clerk(only(right));
        QVERIFY(with);
        const QString error = run(*with);
        QVERIFY2(error != NoRight, qPrintable(QStringLiteral("right %1: %2").arg(right).arg(error)));
    }
}

void TestWriteRights::writesHiddenInASelectNeedTheirRight()
{
    m_admin->exec(Log, QStringLiteral("insert into LogFile (Person, Ting) values ('admin', '登录失败')"));
    const qint64 logRows = count(Log, QStringLiteral("select count(*) from LogFile"));
    auto user = clerk(allBut({43}));
    QVERIFY(user);
    // PostgreSQL runs data-changing common table expressions; SQLite has none.
    for (const QString &sql : {QStringLiteral("with gone as (delete from LogFile returning *) select count(*) from gone"),
                               QStringLiteral("with gone as (update LogFile set Ting = 'x' returning *) select 1")}) {
        const QString error = remoteError([&] { user->open(Log, sql); });
        QVERIFY2(!error.isEmpty(), qPrintable(sql));
        if (TestServer::onPostgres())
            QCOMPARE(error, NoRight);
    }
    QCOMPARE(count(Log, QStringLiteral("select count(*) from LogFile where Ting = '登录失败'")), logRows);
}

void TestWriteRights::picturesInTheMasterNeedTheAccountSetRight()
{
    const QString update = QStringLiteral("update T_ENTERPRISE set I_IMG = :photo");
    auto without = clerk(allBut({44}));
    QVERIFY(without);
    QCOMPARE(remoteError([&] {
                 without->call(QStringLiteral("SavePictrue"), {QByteArray("x"), QStringLiteral("0"), update, QString(), 1});
             }),
             NoRight);
    // In the clerk's own account set the card's right is what counts.
    auto cardClerk = clerk(only(6));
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
    const QString lend = QStringLiteral("insert into T_ZC_JC (N_JC_ID) values ('ZCJC%1')");
    QCOMPARE(remoteError([&] { lender->exec(Account, lend.arg(1)); }), QString());
    m_admin->exec(Account, QStringLiteral("update YH set YHQX = '%1' where YHCODE = 2").arg(only(11)));
    QCOMPARE(remoteError([&] { lender->exec(Account, lend.arg(2)); }), QString());
    m_admin->exec(Account, QStringLiteral("update YH set YHQX = '%1' where YHCODE = 2").arg(only(19)));
    QCOMPARE(remoteError([&] { lender->exec(Account, lend.arg(3)); }), NoRight);
    // Deleted meanwhile: no right of a screen, though what every user
    // writes (document numbers, the log row of the deletion) still goes.
    m_admin->exec(Account, QStringLiteral("update YH set YHQX = '%1' where YHCODE = 2").arg(only(10)));
    m_admin->exec(Account, QStringLiteral("delete from YH where YHCODE = 2"));
    QCOMPARE(remoteError([&] { lender->exec(Account, lend.arg(4)); }), NoRight);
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
    auto user = clerk(only(49));
    QVERIFY(user);
    QVERIFY(user->call(QStringLiteral("ChangePassword"), {QStringLiteral("pw"), QStringLiteral("new")}).toBool());
    QCOMPARE(m_admin->open(Account, QStringLiteral("select YHQX from YH where YHCODE = 2")).rows.value(0).value(0).toString(),
             only(49));
    QVERIFY(!remoteError([&] { m_admin->open(Account, QStringLiteral("select * from V_USERS")); }).isEmpty());
}

QTEST_GUILESS_MAIN(TestWriteRights)
#include "tst_writerights.moc"
