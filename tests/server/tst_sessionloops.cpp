// Connections share a few event loops and their statements a pool: what
// one connection does must not hold up the others on its loop.
#include <QtTest>

#include <QDir>

#include "rawclient.h"
#include "remoteerror.h"
#include "testserver.h"

namespace {

const QString Account = QStringLiteral("DataSetProvider1");
const QString Log = QStringLiteral("DataSetProviderLogFile");
// Never ends by itself: only its client leaving stops it.
const QString Runaway = QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c) select count(*) from c");
// About 40 MB of rows.
const QString LargeReply = QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < 40000) "
                                          "select x, '%1' as filler from c")
                               .arg(QString(1000, u'x'));

// Connections the server has open on account set 1: each holds the journal
// once (a closed one's database descriptor may stay while another holds a lock).
int openAccountSetFiles(qint64 pid)
{
    int count = 0;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo &fd : fds.entryInfoList(QDir::Files | QDir::System)) {
        if (fd.symLinkTarget().endsWith(QStringLiteral("/tvk_jxc1.mdb-wal")))
            ++count;
    }
    return count;
}

} // namespace

class TestSessionLoops : public QObject
{
    Q_OBJECT

private slots:
    void slowStatementLeavesTheLoopFree_data();
    void slowStatementLeavesTheLoopFree();
    void selectsBeyondTheDatabaseSessionsAreAnswered();
    void selectsSentTogetherGetTheirOwnAnswers();
    void clientVanishingMidReply();
    void replyFlowsWhileTheNextRequestRuns();
    void thousandsOfConnectionsFewThreads();
    void quietSessionClosesItsDatabasesButNotATransaction();
    void transactionEndsWhileEveryWorkerWaitsForIt();
};

void TestSessionLoops::slowStatementLeavesTheLoopFree_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("on the pool from the start") << Runaway;
    // A plain select starts on the loop and must leave it.
    QTest::newRow("a select, begun on the loop") << QStringLiteral("select (%1)").arg(Runaway);
}

void TestSessionLoops::slowStatementLeavesTheLoopFree()
{
    QFETCH(QString, sql);
    // One loop: every connection shares it.
    TestServer server;
    QVERIFY(server.start({QStringLiteral("--session-loops"), QStringLiteral("1")}));
    RawClient slow(server.port());
    slow.hello();
    QVERIFY(slow.signIn());
    slow.send(RawClient::open(Log, sql));
    slow.socket().waitForBytesWritten(5000);

    // Served while the runaway runs (it would never end otherwise).
    auto other = server.connectToAccountSet();
    QCOMPARE(other->open(Account, QStringLiteral("select count(*) from YH")).rows.value(0).value(0).toInt(), 1);
    QVERIFY(slow.isConnected());

    slow.abort();
    QVERIFY(server.waitForOutput(QStringLiteral("client gone, statement stopped")));
}

void TestSessionLoops::selectsBeyondTheDatabaseSessionsAreAnswered()
{
    TestServer server;
    QVERIFY(server.start({QStringLiteral("--database-sessions"), QStringLiteral("1"), QStringLiteral("--session-loops"),
                          QStringLiteral("1")}));
    if (server.databaseUrl().isEmpty())
        QSKIP("only PostgreSQL's sessions are shared");
    RawClient slow(server.port());
    slow.hello();
    QVERIFY(slow.signIn());
    slow.send(RawClient::open(Log, QStringLiteral("select (%1)").arg(Runaway)));
    slow.socket().waitForBytesWritten(5000);

    // They wait on the loop for the session the runaway holds, then for
    // one more that a thread opens; the loop serves all meanwhile.
    std::vector<std::unique_ptr<RawClient>> readers;
    for (int i = 0; i < 3; ++i) {
        readers.push_back(std::make_unique<RawClient>(server.port()));
        readers.back()->hello();
        QVERIFY(readers.back()->signIn());
        readers.back()->send(RawClient::open(Account, QStringLiteral("select count(*) from YH")));
    }
    for (auto &reader : readers) {
        const QCborMap answer = reader->reply(30000);
        QVERIFY2(answer.value(QStringLiteral("ok")).toBool(), qPrintable(answer.toJsonObject().value("error").toString()));
        QCOMPARE(answer.value(QStringLiteral("rows")).toArray().size(), 1);
    }
    QVERIFY(slow.isConnected());
    slow.abort();
    QVERIFY(server.waitForOutput(QStringLiteral("client gone, statement stopped")));
}

void TestSessionLoops::selectsSentTogetherGetTheirOwnAnswers()
{
    // One loop: on PostgreSQL its quick selects share one pipelined session,
    // their answers read in the order they were sent.
    constexpr int Clients = 8;
    constexpr int Keys = 50;
    TestServer server;
    QVERIFY(server.start({QStringLiteral("--session-loops"), QStringLiteral("1")}));
    // Two account sets: statements one after another in the pipeline
    // switch between their search paths.
    const QStringList sets = {QStringLiteral("1"), QStringLiteral("2")};
    server.connectToAccountSet()->call(QStringLiteral("CreateZT"), {sets.at(1)});
    for (const QString &set : sets) {
        auto writer = server.connectToAccountSet(set);
        for (int k = 0; k < Keys; ++k)
            writer->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('P%1', '%2')").arg(k).arg(set + QString::number(k)));
    }
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < Clients; ++i) {
        clients.push_back(std::make_unique<RawClient>(server.port()));
        clients.back()->hello();
        QVERIFY(clients.back()->signIn(sets.at(i % 2)));
    }
    const auto select = [](int key, int divisor) {
        return QStringLiteral("select dh from DH where tableName = 'P%1' and 10 / %2 > 0").arg(key).arg(divisor);
    };
    for (int round = 0; round < 100; ++round) {
        // Now and then one of them fails as it runs (PostgreSQL divides by
        // zero; SQLite finds no row): the others' answers stay theirs.
        const int failing = round % 5 == 4 ? round % Clients : -1;
        for (int i = 0; i < Clients; ++i)
            clients[i]->send(RawClient::open(Account, select((i * 7 + round) % Keys, i == failing ? 0 : 1 + round % 9)));
        for (int i = 0; i < Clients; ++i) {
            const QCborMap answer = clients[i]->reply(30000);
            const QCborArray rows = answer.value(QStringLiteral("rows")).toArray();
            if (i == failing) {
                QVERIFY(!answer.value(QStringLiteral("ok")).toBool() || rows.isEmpty());
                continue;
            }
            QVERIFY2(answer.value(QStringLiteral("ok")).toBool(), qPrintable(answer.toJsonObject().value("error").toString()));
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows.at(0).toArray().at(0).toString(), sets.at(i % 2) + QString::number((i * 7 + round) % Keys));
        }
    }
}

void TestSessionLoops::clientVanishingMidReply()
{
    TestServer server;
    QVERIFY(server.start({QStringLiteral("--session-loops"), QStringLiteral("1")}));
    for (int round = 0; round < 3; ++round) {
        RawClient client(server.port());
        client.hello();
        QVERIFY(client.signIn());
        client.send(RawClient::open(Log, LargeReply));
        // Part of the reply has come: the client resets the connection.
        QVERIFY(client.socket().waitForReadyRead(30000));
        client.abort();
    }
    auto other = server.connectToAccountSet();
    QVERIFY(!other->call(QStringLiteral("GetTime")).toString().isEmpty());
    QCOMPARE(server.process().state(), QProcess::Running);
}

void TestSessionLoops::replyFlowsWhileTheNextRequestRuns()
{
    TestServer server;
    QVERIFY(server.start());
    RawClient client(server.port());
    client.hello();
    QVERIFY(client.signIn());
    // Far more than the socket takes at once, then a statement that never ends.
    client.send(RawClient::open(Log, LargeReply, 1));
    client.send(RawClient::open(Log, Runaway, 2));
    const QCborMap large = client.reply(60000);
    QVERIFY2(large.value(QStringLiteral("ok")).toBool(), qPrintable(large.toJsonObject().value(QStringLiteral("error")).toString()));
    QCOMPARE(large.value(QStringLiteral("id")).toInteger(), 1);
    client.abort();
    QVERIFY(server.waitForOutput(QStringLiteral("client gone, statement stopped")));
}

void TestSessionLoops::thousandsOfConnectionsFewThreads()
{
    constexpr int Connections = 2000;
    TestServer server;
    QVERIFY(server.start({QStringLiteral("--allow-plain"), QStringLiteral("--max-connections"),
                          QString::number(Connections + 10)}));
    std::vector<std::unique_ptr<RawClient>> crowd;
    for (int i = 0; i < Connections; ++i) {
        crowd.push_back(std::make_unique<RawClient>(server.port(), RawClient::Transport::Plain));
        crowd.back()->hello();
        crowd.back()->send(RawClient::call(QStringLiteral("GetTime"), {}));
    }
    // Every one of them is served.
    for (auto &client : crowd)
        QVERIFY(client->reply(30000).contains(QStringLiteral("result")));
    // Among them a workstation still signs in and is served.
    auto late = server.connectToAccountSet();
    QVERIFY(!late->call(QStringLiteral("GetTime")).toString().isEmpty());
    // A connection costs no thread of its own.
    const qint64 threads = server.processStatus("Threads");
    QVERIFY2(threads > 0 && threads < 64, qPrintable(QString::number(threads)));
}

void TestSessionLoops::quietSessionClosesItsDatabasesButNotATransaction()
{
    TestServer server;
    QVERIFY(server.start());
    if (!server.databaseUrl().isEmpty())
        QSKIP("the account set is a schema of the cluster, not a file");
    const qint64 pid = server.process().processId();
    auto writer = server.connectToAccountSet();
    auto reader = server.connectToAccountSet();
    writer->call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
    writer->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('quiet', '1')"));
    QVERIFY(!dhKeys(*reader).contains(QStringLiteral("quiet")));

    // The reader's connection closes; the writer's, holding its transaction, stays.
    QTRY_COMPARE_WITH_TIMEOUT(openAccountSetFiles(pid), 1, 30000);
    writer->call(QStringLiteral("Sting"), {QStringLiteral("CommitTrans")});
    // The reader's next statement opens its database again.
    QVERIFY(dhKeys(*reader).contains(QStringLiteral("quiet")));
}

void TestSessionLoops::transactionEndsWhileEveryWorkerWaitsForIt()
{
    // One statement thread, one loop.
    TestServer server;
    QVERIFY(server.start({QStringLiteral("--statement-threads"), QStringLiteral("1"), QStringLiteral("--session-loops"),
                          QStringLiteral("1")}));
    if (!server.databaseUrl().isEmpty())
        QSKIP("the probe below may need a new PostgreSQL session, which a statement thread opens");
    auto holder = server.connectToAccountSet();
    auto probe = server.connectToAccountSet();
    RawClient waiter(server.port());
    waiter.hello();
    QVERIFY(waiter.signIn());
    holder->call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
    holder->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('held', '1')"));

    // The waiter's transaction waits for the holder's, on the only worker.
    waiter.send(RawClient::call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")}));
    waiter.socket().waitForBytesWritten(5000);
    // Answered on the loop after the waiter's request was taken.
    dhKeys(*probe);
    // The holder's commit gets a thread of its own instead of queueing
    // behind the waiter until its lock wait gives up.
    holder->call(QStringLiteral("Sting"), {QStringLiteral("CommitTrans")});
    QVERIFY(waiter.reply(30000).value(QStringLiteral("ok")).toBool());
    QVERIFY(dhKeys(*probe).contains(QStringLiteral("held")));
}

QTEST_GUILESS_MAIN(TestSessionLoops)
#include "tst_sessionloops.moc"
