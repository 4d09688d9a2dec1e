// Servers sharing one PostgreSQL database, and account sets moving between
// the SQLite and the PostgreSQL backend through backup files.
#include <QtTest>

#include <libpq-fe.h>

#include <future>

#include "remoteerror.h"
#include "testserver.h"

namespace {

// The provider name passed to every open and exec in these tests.
const QString Account = QStringLiteral("DataSetProvider1");

// Sessions of the cluster waiting for a lock.
int waitingSessions(const QString &url)
{
    // Opens its own libpq connection for each call. It counts lock requests not yet granted across
    // the whole cluster, so callers compare the result with a count taken earlier. A failed query
    // gives -1.
    PGconn *connection = PQconnectdb(url.toUtf8().constData());
    PGresult *result = PQexec(connection, "select count(*) from pg_locks where not granted");
    const int waiting = PQresultStatus(result) == PGRES_TUPLES_OK ? std::atoi(PQgetvalue(result, 0, 0)) : -1;
    PQclear(result);
    PQfinish(connection);
    return waiting;
}

// Every row of the tables a backup must carry, as text.
QStringList contents(RemoteClient &client)
{
    QStringList lines;
    // Each query has an ORDER BY, so rows come out in the same order from either backend and the
    // lists can be compared line by line.
    for (const QString &sql : {QStringLiteral("select * from DH order by tableName"),
                               QStringLiteral("select * from T_DIC_M order by N_DIC_MR_ID"),
                               QStringLiteral("select * from T_ENTERPRISE order by N_ID"),
                               QStringLiteral("select * from YH order by YHCODE"),
                               QStringLiteral("select * from DNLB order by DNLBCODE")}) {
        const ResultSet result = client.open(Account, sql);
        for (const QVariantList &row : result.rows) {
            QStringList values;
            for (const QVariant &value : row)
                values << (value.isNull() ? QStringLiteral("<null>") : value.toString());
            // The prefix is the table name: word 3 of "select * from DH ..." is DH, which gives
            // lines such as "DH:v1|v2".
            lines << sql.section(u' ', 3, 3) + u':' + values.join(u'|');
        }
    }
    return lines;
}

void writeBackupFile(const TestServer &server, const QString &name, const QByteArray &bytes)
{
    // DataBack may not exist yet on a server that has not made a backup.
    QDir().mkpath(server.root() + QStringLiteral("/DataBack"));
    QFile file(server.root() + QStringLiteral("/DataBack/") + name);
    // A failing QVERIFY here returns only from this helper; the calling test goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestCluster : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void documentSavedThroughOneIsSeenThroughTheOther();
    void setInUseThroughOneIsRefusedThroughTheOther_data();
    void setInUseThroughOneIsRefusedThroughTheOther();
    void writersThroughTwoServersQueue();
    void backupsMoveBetweenTheBackends();

private:
    // Both servers use one database: init hands the first server's URL to the second.
    std::unique_ptr<TestServer> m_first;
    std::unique_ptr<TestServer> m_second;
};

void TestCluster::init()
{
    if (!TestServer::onPostgres())
        QSKIP("needs the PostgreSQL cluster of the tests labelled PostgreSQL");
    m_first = std::make_unique<TestServer>();
    QVERIFY(m_first->start());
    m_second = std::make_unique<TestServer>();
    m_second->setDatabaseUrl(m_first->databaseUrl());
    QVERIFY(m_second->start());
}

void TestCluster::cleanup()
{
    // The servers are released in the reverse order of their start.
    m_second.reset();
    m_first.reset();
}

void TestCluster::documentSavedThroughOneIsSeenThroughTheOther()
{
    auto writer = m_first->connectToAccountSet();
    auto reader = m_second->connectToAccountSet();
    writer->call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
    writer->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('T_ZC_CHANGE', '00000007')"));
    // Not before the commit.
    QCOMPARE(reader->open(Account, QStringLiteral("select dh from DH where tableName = 'T_ZC_CHANGE'")).rows.size(), 0);
    writer->call(QStringLiteral("Sting"), {QStringLiteral("CommitTrans")});
    // The lower-case name finds the row stored as 'T_ZC_CHANGE'.
    const ResultSet seen = reader->open(Account, QStringLiteral("select dh from DH where tableName = 't_zc_change'"));
    QCOMPARE(seen.rows.size(), 1);
    QCOMPARE(seen.rows.first().value(0).toString(), QStringLiteral("00000007"));
}

void TestCluster::setInUseThroughOneIsRefusedThroughTheOther_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("DelZT") << "DelZT" << QStringList{"2"};
    QTest::newRow("CreateZT") << "CreateZT" << QStringList{"2"};
    QTest::newRow("SetRecvert") << "SetRecvert" << QStringList{"DataBack/tvk_jxc1.mdb", "2"};
}

void TestCluster::setInUseThroughOneIsRefusedThroughTheOther()
{
    QFETCH(QString, method);
    QFETCH(QStringList, arguments);
    auto admin = m_second->connectToAccountSet();
    // Creates account set 2 and makes a backup of set 1, which the SetRecvert row then restores
    // from DataBack/tvk_jxc1.mdb.
    admin->call(QStringLiteral("CreateZT"), {QStringLiteral("2")});
    admin->call(QStringLiteral("BackUp_Data"), {QStringLiteral("1")});
    QCOMPARE(admin->call(QStringLiteral("ZTInUse"), {QStringLiteral("2")}).toInteger(), 0);

    auto user = m_first->connect();
    user->call(QStringLiteral("SetZT"), {QStringLiteral("2")});
    // The user's session on the first server makes set 2 count as in use when asked through the
    // second server.
    QCOMPARE(admin->call(QStringLiteral("ZTInUse"), {QStringLiteral("2")}).toInteger(), 1);
    QCborArray args;
    for (const QString &argument : arguments)
        args.append(argument);
    // A restore is made by a connection signed in to the set it replaces.
    auto restorer = method == u"SetRecvert" ? m_second->connectToAccountSet(QStringLiteral("2")) : nullptr;
    RemoteClient &caller = restorer ? *restorer : *admin;
    // The refusal text contains the "in use" message.
    QVERIFY(remoteError([&] { caller.call(method, args); }).contains(QStringLiteral("正在使用")));
    // The set is untouched and still serves its user.
    QVERIFY(m_first->hasDatabase(2));
    user->open(Account, QStringLiteral("select * from ZT"));

    // Once the other server's session leaves the set, the method goes through.
    user->call(QStringLiteral("SetZT"), {QStringLiteral("1")});
    QCOMPARE(admin->call(QStringLiteral("ZTInUse"), {QStringLiteral("2")}).toInteger(), restorer ? 1 : 0);
    QCOMPARE(remoteError([&] { caller.call(method, args); }), QString());
}

void TestCluster::writersThroughTwoServersQueue()
{
    auto setUp = m_first->connectToAccountSet();
    setUp->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('counter', '0')"));

    auto first = m_first->connectToAccountSet();
    first->call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
    // Baseline of waiting lock requests, taken while the first writer holds an open transaction.
    const int before = waitingSessions(m_first->databaseUrl());

    // The second writer reads the number and writes the next one, as a
    // document screen draws its number.
    const quint16 port = m_second->port();
    // std::launch::async runs the second writer on its own thread with its own client, because its
    // read blocks until the first writer commits. The port is captured by value for that thread.
    std::future<QString> second = std::async(std::launch::async, [port] {
        RemoteClient client(60000);
        client.connectToServer(QStringLiteral("127.0.0.1"), port);
        TestServer::signInAsAdmin(client);
        client.call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
        const QString seen = client.open(Account, QStringLiteral("select dh from DH where tableName = 'counter'"))
                                 .rows.value(0).value(0).toString();
        client.exec(Account, QStringLiteral("update DH set dh = '%1' where tableName = 'counter'").arg(seen.toInt() + 1));
        client.call(QStringLiteral("Sting"), {QStringLiteral("CommitTrans")});
        return seen;
    });
    // The second writer waits for the first instead of reading before it.
    QTRY_VERIFY_WITH_TIMEOUT(waitingSessions(m_first->databaseUrl()) > before, 10000);
    first->exec(Account, QStringLiteral("update DH set dh = '1' where tableName = 'counter'"));
    first->call(QStringLiteral("Sting"), {QStringLiteral("CommitTrans")});

    // The second writer read the first writer's 1 and wrote 2, so neither update was lost.
    QCOMPARE(second.get(), QStringLiteral("1"));
    QCOMPARE(setUp->open(Account, QStringLiteral("select dh from DH where tableName = 'counter'")).rows.value(0).value(0).toString(),
             QStringLiteral("2"));
}

void TestCluster::backupsMoveBetweenTheBackends()
{
    TestServer sqlite;
    // An empty URL puts this server on SQLite, beside the PostgreSQL pair.
    sqlite.setDatabaseUrl({});
    QVERIFY(sqlite.start());
    auto source = sqlite.connectToAccountSet();
    source->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('T_ENTERPRISE', '00000002')"));
    // The rows cover a null, Chinese text, embedded double quotes, a doubled single quote, a
    // decimal and a date, all of which must survive the round trip.
    source->exec(Account, QStringLiteral("insert into T_DIC_M (N_DIC_MR_ID, N_KEY_FK, N_DIC_INFO, B_SELECT, I_ORDEY, N_REMARK)"
                                         " values ('01000001', '01', '电脑', 0, 3, null)"));
    source->exec(Account, QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, F_PRICE, I_SY_YEAR, D_S_QIYONG)"
                                         " values ('ZC1', '主机 \"甲\"', 1234.5, 5, '2026-01-31')"));
    source->exec(Account, QStringLiteral("insert into DNLB (DNLBMC, BZ) values ('客户', 'it''s')"));
    const QStringList original = contents(*source);
    QVERIFY(original.size() > 10);

    // SQLite to PostgreSQL.
    writeBackupFile(*m_first, QStringLiteral("from-sqlite.bak"),
                    source->call(QStringLiteral("BackUp_Data"), {QStringLiteral("1")}).toByteArray());
    auto postgres = m_first->connectToAccountSet();
    // The restore runs through the first server, while the check reads set 2 through the second
    // one over the shared database.
    postgres->call(QStringLiteral("SetRecvert"), {QStringLiteral("DataBack/from-sqlite.bak"), QStringLiteral("2")});
    auto restored = m_second->connectToAccountSet(QStringLiteral("2"));
    QCOMPARE(contents(*restored), original);
    // New rows continue after the restored ones.
    const int last = restored->open(Account, QStringLiteral("select max(DNLBCODE) from DNLB")).rows.value(0).value(0).toInt();
    restored->exec(Account, QStringLiteral("insert into DNLB (DNLBMC) values ('供应商')"));
    QCOMPARE(restored->open(Account, QStringLiteral("select DNLBCODE from DNLB where DNLBMC = '供应商'")).rows.value(0).value(0).toInt(),
             last + 1);
    restored->exec(Account, QStringLiteral("delete from DNLB where DNLBMC = '供应商'"));

    // And back.
    writeBackupFile(sqlite, QStringLiteral("from-postgres.bak"),
                    restored->call(QStringLiteral("BackUp_Data"), {QStringLiteral("2")}).toByteArray());
    // Set 2's PostgreSQL backup is restored into SQLite as set 3, and its rows must equal the
    // original ones.
    source->call(QStringLiteral("SetRecvert"), {QStringLiteral("DataBack/from-postgres.bak"), QStringLiteral("3")});
    QCOMPARE(contents(*sqlite.connectToAccountSet(QStringLiteral("3"))), original);
}

QTEST_GUILESS_MAIN(TestCluster)
#include "tst_cluster.moc"
