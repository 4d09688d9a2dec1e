// Many clients at once: transactions, vanished clients, a killed server.
#include <QtTest>

#include <atomic>
#include <functional>
#include <thread>

#include "database.h"
#include "remoteerror.h"
#include "testserver.h"

namespace {

const QString Account = QStringLiteral("DataSetProvider1");

// Each key becomes the tableName of one new DH row, with dh fixed at '1'; the tests read these
// keys back with dhKeys and compare the lists.
void insertKey(RemoteClient &client, const QString &key)
{
    client.exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('%1', '1')").arg(key));
}

} // namespace

class TestSessions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void interleavedTransactionsBothLand();
    void uncommittedRowsStayInvisible();
    void failedStatementLeavesTheTransactionGoing_data();
    void failedStatementLeavesTheTransactionGoing();
    void vanishedClientLeavesNothingHalfWritten();
    void killedServerKeepsEveryCommittedRow();
    void transactionRolledBackByTheEngineIsNotContinued_data();
    void transactionRolledBackByTheEngineIsNotContinued();

private:
    // Every test function gets its own server. It is made and started in init and dropped in
    // cleanup.
    std::unique_ptr<TestServer> m_server;
};

void TestSessions::init()
{
    m_server = std::make_unique<TestServer>();
    // A failed start fails the test in init, so the test body does not run against a dead server.
    QVERIFY(m_server->start());
}

void TestSessions::cleanup()
{
    m_server.reset();
}

void TestSessions::interleavedTransactionsBothLand()
{
    auto first = m_server->connectToAccountSet();
    first->call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
    insertKey(*first, QStringLiteral("a1"));

    // The second client's transaction waits for the first instead of failing.
    const quint16 port = m_server->port();
    // The flag is atomic because the worker thread sets it while the main thread reads it.
    std::atomic<bool> secondDone = false;
    // Only the thread writes this string, and it is read only after join, so the join orders the
    // two accesses.
    QString secondError;
    std::thread second([&] {
        try {
            RemoteClient client;
            client.connectToServer(QStringLiteral("127.0.0.1"), port);
            TestServer::signInAsAdmin(client);
            client.call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
            insertKey(client, QStringLiteral("b1"));
            client.call(QStringLiteral("Sting"), {QStringLiteral("CommitTrans")});
        } catch (const RemoteError &error) {
            secondError = error.message();
        }
        secondDone = true;
    });
    // If the second client is still unfinished after 300 ms, its BeginTrans or insert is held up
    // by the first client's open transaction.
    QTest::qWait(300);
    QVERIFY(!secondDone);
    insertKey(*first, QStringLiteral("a2"));
    first->call(QStringLiteral("Sting"), {QStringLiteral("CommitTrans")});
    // The join comes before secondError is read; secondError stays empty unless the thread caught
    // a RemoteError.
    second.join();

    QCOMPARE(secondError, QString());
    QCOMPARE(dhKeys(*first), QStringList({"a1", "a2", "b1"}));
}

void TestSessions::uncommittedRowsStayInvisible()
{
    auto writer = m_server->connectToAccountSet();
    auto reader = m_server->connectToAccountSet();
    writer->call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
    insertKey(*writer, QStringLiteral("pending"));
    // Readers are not blocked by a writer and see only committed rows.
    QCOMPARE(dhKeys(*reader), QStringList());
    writer->call(QStringLiteral("Sting"), {QStringLiteral("CommitTrans")});
    QCOMPARE(dhKeys(*reader), QStringList({"pending"}));
}

void TestSessions::failedStatementLeavesTheTransactionGoing_data()
{
    QTest::addColumn<QString>("failing");
    // The test inserts 'first' just before this runs, so this row repeats its tableName.
    QTest::newRow("duplicate key") << "insert into DH (tableName, dh) values ('first', '2')";
    QTest::newRow("no such table") << "update NO_SUCH_TABLE set x = 1";
    QTest::newRow("refused") << "update YH set YHMM = 'x'";
}

void TestSessions::failedStatementLeavesTheTransactionGoing()
{
    QFETCH(QString, failing);
    auto writer = m_server->connectToAccountSet();
    writer->call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
    insertKey(*writer, QStringLiteral("first"));
    // Only the failing statement throws. The same session is then used for the next insert and the
    // commit.
    QVERIFY_THROWS_EXCEPTION(RemoteError, writer->exec(Account, failing));
    // The client may go on and commit what did work, as a screen does
    // after telling the user why one statement failed.
    insertKey(*writer, QStringLiteral("second"));
    writer->call(QStringLiteral("Sting"), {QStringLiteral("CommitTrans")});
    // A new connection checks what was committed, not what the writer's own session sees.
    QCOMPARE(dhKeys(*m_server->connectToAccountSet()), QStringList({"first", "second"}));
}

void TestSessions::vanishedClientLeavesNothingHalfWritten()
{
    {
        // The connection lives only inside this block, so it drops while its transaction is still
        // open.
        auto doomed = m_server->connectToAccountSet();
        doomed->call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
        insertKey(*doomed, QStringLiteral("half"));
        doomed->exec(Account, QStringLiteral("update YH set BZ = 'half written'"));
    } // the connection drops without a word, as when the client is killed

    auto other = m_server->connectToAccountSet();
    other->call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
    insertKey(*other, QStringLiteral("whole"));
    other->call(QStringLiteral("Sting"), {QStringLiteral("CommitTrans")});
    QCOMPARE(dhKeys(*other), QStringList({"whole"}));
    // The update to BZ was never committed, so the first YH row must not carry it. This line
    // expects YH to have at least one row.
    QCOMPARE(other->open(Account, QStringLiteral("select BZ from YH")).rows.first().first().toString() == u"half written",
             false);
}

void TestSessions::killedServerKeepsEveryCommittedRow()
{
    const quint16 port = m_server->port();
    constexpr int Writers = 3;
    // Each writer appends only to its own entry, selected by the w it captured by value. The main
    // thread reads the lists after every thread has joined.
    QList<QStringList> acknowledged(Writers);
    std::atomic<bool> stop = false;
    std::vector<std::thread> writers;
    for (int w = 0; w < Writers; ++w) {
        writers.emplace_back([&, w] {
            try {
                RemoteClient client(5000);
                client.connectToServer(QStringLiteral("127.0.0.1"), port);
                TestServer::signInAsAdmin(client);
                // Odd i writes inside an explicit transaction and even i in autocommit, so both
                // paths are checked. For example, w0-0 is autocommitted and w0-1 is committed.
                for (int i = 0; !stop; ++i) {
                    const QString key = QStringLiteral("w%1-%2").arg(w).arg(i);
                    if (i % 2) {
                        client.call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
                        insertKey(client, key);
                        client.call(QStringLiteral("Sting"), {QStringLiteral("CommitTrans")});
                    } else {
                        insertKey(client, key);
                    }
                    // A key is recorded only after its last call has returned without throwing, so
                    // the list holds only writes the server acknowledged.
                    acknowledged[w].append(key);
                }
            } catch (const RemoteError &) {
                // The server died under us: expected.
            }
        });
    }
    // The wait is for both the first and the last writer to pass 20 acknowledged keys, giving up
    // after 20 s.
    QTRY_VERIFY_WITH_TIMEOUT(acknowledged[0].size() > 20 && acknowledged[Writers - 1].size() > 20, 20000);
    // The server is killed while the writers are still looping; their next call throws
    // RemoteError, which ends each thread. stop also ends any loop that has not thrown.
    m_server->kill();
    stop = true;
    for (std::thread &writer : writers)
        writer.join();

    // The file check runs only when the data is in a local file, not on PostgreSQL.
    if (!TestServer::onPostgres())
        QCOMPARE(storage::integrityCheck(m_server->dataFile(QStringLiteral("tvk_jxc1.mdb"))), QStringLiteral("ok"));
    // The restarted server works on the data left behind by the killed one.
    QVERIFY(m_server->start());
    auto client = m_server->connectToAccountSet();
    const QStringList stored = dhKeys(*client);
    // Every acknowledged key must be stored. Keys that were sent but not acknowledged may or may
    // not be there.
    for (const QStringList &keysOfWriter : acknowledged) {
        for (const QString &key : keysOfWriter)
            QVERIFY2(stored.contains(key), qPrintable(key));
    }
}

void TestSessions::transactionRolledBackByTheEngineIsNotContinued_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("error");
    // A key conflict resolved by rolling back: the engine ends the whole
    // transaction (as it does when the disk fills up mid-statement).
    QTest::newRow("conflict rolled back") << QStringList()
                                          << "insert or rollback into DH (tableName, dh) values ('first', '1')"
                                          << "UNIQUE";
    // With a one-second statement timeout, this endless recursive insert is stopped mid-statement.
    QTest::newRow("statement stopped") << QStringList{"--statement-timeout", "1"}
                                       << "insert into DNLB (DNLBMC) select x from "
                                          "(with recursive c(x) as (select 1 union all select x + 1 from c) select x from c)"
                                       << "语句执行超过";
}

void TestSessions::transactionRolledBackByTheEngineIsNotContinued()
{
    if (TestServer::onPostgres())
        QSKIP("on PostgreSQL a failed statement is undone alone (a savepoint each); the engine never rolls back "
              "the client's transaction by itself, and there is no page cap");
    QFETCH(QStringList, arguments);
    QFETCH(QString, statement);
    QFETCH(QString, error);
    // init started the server without options, so it is stopped here and restarted with this row's
    // arguments.
    QCOMPARE(m_server->terminate(), 0);
    QVERIFY(m_server->start(arguments));
    // The helper returns the thrown message, or an empty string when the action succeeds.
    const auto failure = [](const std::function<void()> &action) {
        try {
            action();
        } catch (const RemoteError &failed) {
            return failed.message();
        }
        return QString();
    };
    const QString lost = QStringLiteral("事务已回滚，请重新操作");

    auto client = m_server->connectToAccountSet();
    client->call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
    insertKey(*client, QStringLiteral("first"));
    const QString first = failure([&] { client->exec(Account, statement); });
    // The first failure must carry both the engine's own error text and the lost-transaction text.
    QVERIFY2(first.contains(error) && first.contains(lost), qPrintable(first));
    // Nothing more lands in autocommit, and the commit does not pretend.
    QCOMPARE(failure([&] { insertKey(*client, QStringLiteral("second")); }), lost);
    QCOMPARE(failure([&] { client->call(QStringLiteral("Sting"), {QStringLiteral("CommitTrans")}); }), lost);
    QCOMPARE(failure([&] { client->open(Account, QStringLiteral("select count(*) from DH")); }), lost);
    // RollbackTrans clears the lost state; only after it can the client work again.
    client->call(QStringLiteral("Sting"), {QStringLiteral("RollbackTrans")});

    // 'first' is gone, since the engine rolled back the whole transaction it belonged to.
    QCOMPARE(dhKeys(*client), QStringList());
    // After the rollback, a plain autocommit insert lands again.
    insertKey(*client, QStringLiteral("after"));
    QCOMPARE(dhKeys(*client), QStringList({"after"}));
}

QTEST_GUILESS_MAIN(TestSessions)
#include "tst_sessions.moc"
