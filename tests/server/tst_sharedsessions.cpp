// Many workstations, few sessions of PostgreSQL: what one workstation sees
// and may do never leaks to another that takes the same session after it.
#include <QtTest>

#include <libpq-fe.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "testserver.h"

namespace {

// Provider name that every client in these tests passes to open and exec.
const QString Account = QStringLiteral("DataSetProvider1");

// Sessions of the cluster connected to `url`'s database, besides the asking one.
int databaseSessions(const QString &url)
{
    // Uses a libpq connection of its own, so the probe is never one of the server's sessions, and
    // excludes its own backend pid from the count.
    PGconn *connection = PQconnectdb(url.toUtf8().constData());
    PGresult *result = PQexec(connection, "select count(*) from pg_stat_activity"
                                          " where datname = current_database() and pid <> pg_backend_pid()");
    // Any status other than PGRES_TUPLES_OK yields -1, which fails both callers' checks on the
    // count.
    const int count = PQresultStatus(result) == PGRES_TUPLES_OK ? std::atoi(PQgetvalue(result, 0, 0)) : -1;
    PQclear(result);
    PQfinish(connection);
    return count;
}

// Runs on the client's own session, so the count shows what that workstation sees, including its
// uncommitted rows. If the result has no rows, value(0).value(0) is an invalid QVariant, which
// reads as 0.
int dhRows(RemoteClient &client, const QString &key)
{
    return client.open(Account, QStringLiteral("select count(*) from DH where tableName = '%1'").arg(key))
        .rows.value(0).value(0).toInt();
}

} // namespace

class TestSharedSessions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void idleWorkstationsHoldNoSession();
    void transactionStaysItsOwn();
    void rolesDoNotCarryOver();
    void sessionLimitIsKept();

private:
    // Started once for the whole class, so the rows and clients of one test remain in place for
    // the next.
    std::unique_ptr<TestServer> m_server;
};

void TestSharedSessions::initTestCase()
{
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->start());
}

void TestSharedSessions::cleanupTestCase()
{
    m_server.reset();
}

void TestSharedSessions::idleWorkstationsHoldNoSession()
{
    if (!TestServer::onPostgres())
        QSKIP("SQLite has no database server");
    std::vector<std::unique_ptr<RemoteClient>> clients;
    // Each of the 30 workstations runs a statement, so each has used the database at least once.
    // Fewer than 10 sessions afterwards means idle workstations gave theirs back. Requiring more
    // than 0 also catches the -1 from a failed count.
    for (int i = 0; i < 30; ++i) {
        clients.push_back(m_server->connectToAccountSet());
        QCOMPARE(dhRows(*clients.back(), QStringLiteral("none")), 0);
    }
    // Each used to hold two (its account set and the log).
    const int sessions = databaseSessions(m_server->databaseUrl());
    QVERIFY2(sessions > 0 && sessions < 10, qPrintable(QString::number(sessions)));
}

void TestSharedSessions::transactionStaysItsOwn()
{
    auto writer = m_server->connectToAccountSet();
    auto reader = m_server->connectToAccountSet();
    // Only the writer opens a transaction, so its insert stays uncommitted and invisible to the
    // reader.
    writer->call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
    writer->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('pending', '1')"));
    // Statements of others between the writer's run on other sessions.
    for (int i = 0; i < 3; ++i) {
        // Three rounds alternate the two clients, so a session one has just used may be taken by
        // the other. Both answers must stay as they would on separate connections.
        QCOMPARE(dhRows(*reader, QStringLiteral("pending")), 0);
        QCOMPARE(dhRows(*writer, QStringLiteral("pending")), 1);
    }
    // After the rollback, neither client sees the row.
    writer->call(QStringLiteral("Sting"), {QStringLiteral("RollbackTrans")});
    QCOMPARE(dhRows(*writer, QStringLiteral("pending")), 0);
    QCOMPARE(dhRows(*reader, QStringLiteral("pending")), 0);
}

void TestSharedSessions::rolesDoNotCarryOver()
{
    auto admin = m_server->connectToAccountSet();
    auto anonymous = m_server->connect();
    anonymous->call(QStringLiteral("SetZT"), {QStringLiteral("1")});
    const QString users = QStringLiteral("select count(*) from YH where YHCODE > 0");
    // Admin and anonymous alternate three times. Admin must always see the one user and a hidden
    // YHMM. Anonymous must always be refused on YH, yet still be able to read ZT.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(admin->open(Account, users).rows.value(0).value(0).toInt(), 1);
        QVERIFY(admin->open(Account, QStringLiteral("select YHMM from YH")).rows.value(0).value(0).isNull());
        QVERIFY(!remoteError([&] { anonymous->open(Account, users); }).isEmpty());
        QCOMPARE(anonymous->open(Account, QStringLiteral("select count(*) from ZT")).rows.size(), 1);
    }
}

void TestSharedSessions::sessionLimitIsKept()
{
    if (!TestServer::onPostgres())
        QSKIP("SQLite has no database server");
    // A separate server is started with a limit of two sessions, so the limit applies only to this
    // test.
    TestServer server;
    QVERIFY(server.start({QStringLiteral("--database-sessions"), QStringLiteral("2")}));
    auto filler = server.connectToAccountSet();
    // With 300 rows, the triple self-join below covers 300^3 = 27,000,000 combinations, which is
    // enough for the five statements to overlap.
    for (int i = 0; i < 300; ++i)
        filler->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('F%1', '%1')").arg(i));
    // The baseline is taken after the filler's statements, so its session is already counted.
    const int before = databaseSessions(server.databaseUrl());
    // Five slow statements at once: those over the limit wait a moment and
    // then get a session of their own, but only two are kept afterwards.
    std::atomic<int> answered = 0;
    std::vector<std::thread> running;
    for (int i = 0; i < 5; ++i) {
        // Each thread has a client of its own. answered is atomic because all five threads may
        // increment it together.
        running.emplace_back([&server, &answered] {
            auto client = server.connectToAccountSet();
            if (client->open(Account, QStringLiteral("select count(*) from DH a, DH b, DH c")).rows.value(0).value(0).toInt() > 0)
                ++answered;
        });
    }
    for (std::thread &thread : running)
        thread.join();
    // All five must be answered, including the three that exceed the limit of two.
    QCOMPARE(answered.load(), 5);
    const int kept = databaseSessions(server.databaseUrl());
    // Example: if before is 3, then kept must be at most 5.
    QVERIFY2(kept <= before + 2, qPrintable(QStringLiteral("%1 before, %2 after").arg(before).arg(kept)));
}

QTEST_GUILESS_MAIN(TestSharedSessions)
#include "tst_sharedsessions.moc"
