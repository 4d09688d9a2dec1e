// What one connection may cost the server: each limit against a real
// server, which must go on serving a normal client afterwards.
#include <QtTest>

#include <QtEndian>

#include <csignal>
#include <thread>

#include "rawclient.h"
#include "remoteerror.h"
#include "testserver.h"

namespace {

// Starts real server processes through TestServer and pushes each one against a limit: connection
// and descriptor caps, greeting, frame and statement timeouts, reply size and reply memory, idle
// or lock-holding transactions, client name length, and shutdown. RawClient sends hand-built
// frames, and higher-level clients make calls. Most cases are rows of the data-driven limitCases.
// Each row gives server arguments, a descriptor limit and a member pointer to the case, and
// limitCases then requires the server to still answer a normal query and still be running. Three
// slots that signal the server start their own.
const QString Account = QStringLiteral("DataSetProvider1");
// Never ends by itself: only a limit stops it.
const QString Runaway = QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c) select count(*) from c");

// A reply without an "error" field gives an empty string, so a contains() check on it fails
// instead of throwing.
QString errorOf(const QCborMap &reply)
{
    return reply.value(QStringLiteral("error")).toString();
}

// True only when a fresh account-set connection opens the count on YH and gets exactly 1. Any
// RemoteError counts as not serving. limitCases polls this until it holds.
bool servesNormalClient(const TestServer &server)
{
    try {
        auto client = server.connectToAccountSet();
        return client->open(Account, QStringLiteral("select count(*) from YH")).rows.value(0).value(0).toInt() == 1;
    } catch (const RemoteError &e) {
        fprintf(stderr, "YY %s\n", qPrintable(e.message()));
        return false;
    }
}

// Waits until the socket has handed everything to the system (a TLS socket
// dropped earlier would never send it).
void flushed(RawClient &client)
{
    QSslSocket &socket = client.socket();
    // Both the plain and the encrypted buffers must drain. The loop also stops as soon as
    // waitForBytesWritten makes no progress for 5 s, so it cannot wait forever.
    while ((socket.bytesToWrite() > 0 || socket.encryptedBytesToWrite() > 0) && socket.waitForBytesWritten(5000)) {
    }
}

// 30 statements that never end, sent at once on a connection.
QByteArray runaways(const QString &provider)
{
    QByteArray batch;
    // Ids run 1 to 30, so each reply can be matched to its request.
    for (int id = 1; id <= 30; ++id)
        batch += encodeFrame(RawClient::open(provider, Runaway, id).toCborValue().toCbor());
    return batch;
}

// Gives only the 4-byte big-endian length prefix, so a test can announce one length and then send
// fewer or more bytes. For example, 65537 becomes 00 01 00 01.
QByteArray lengthOnly(quint32 length)
{
    // Leaving the bytes uninitialized is fine because qToBigEndian writes all four of them.
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian<quint32>(length, bytes.data());
    return bytes;
}

} // namespace

// The forward declaration lets LimitCase name a pointer to a TestLimits member before the class is
// defined; the data column stores such pointers.
class TestLimits;
using LimitCase = void (TestLimits::*)(TestServer &);

// QtTest runs the slots. The private members are the limit cases, which limitCases calls through a
// pointer, each with a server that has already started.
class TestLimits : public QObject
{
    Q_OBJECT

private slots:
    void limitCases_data();
    void limitCases();
    void namesBelongToTheirConnection();
    void namesGoWithTheirConnection();
    void runawayStoppedByShutdown();

private:
    void tooManyConnections(TestServer &server);
    void fewDescriptors(TestServer &server);
    void noGreeting(TestServer &server);
    void oversizedGreetingFrame(TestServer &server);
    void stalledFrame(TestServer &server);
    void oversizedReply(TestServer &server);
    void runawayStoppedByDisconnect(TestServer &server);
    void runawayStoppedByTimeLimit(TestServer &server);
    void unreadReplies(TestServer &server);
    void longClientName(TestServer &server);
    void idleTransaction(TestServer &server);
    void largeRepliesAtOnce(TestServer &server);
    void anonymousLargeValues(TestServer &server);
    void pipelinedRunawaysThenGone(TestServer &server);
    void anonymousPipelinedRunawaysThenGone(TestServer &server);
    void silentLockHolder(TestServer &server);
    void unreadRepliesOfOneUser(TestServer &server);
};

// Every row's descriptor limit is 0 except the few-descriptors row, which uses 256. For example,
// the oversized-reply row caps replies at 100000 bytes, below the roughly 1,000,000 bytes that
// case asks for.
void TestLimits::limitCases_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("descriptorLimit");
    QTest::addColumn<LimitCase>("limitCase");
    QTest::newRow("too many connections") << QStringList{"--max-connections", "2"} << 0 << &TestLimits::tooManyConnections;
    QTest::newRow("few descriptors") << QStringList() << 256 << &TestLimits::fewDescriptors;
    QTest::newRow("no greeting") << QStringList{"--greeting-timeout", "1"} << 0 << &TestLimits::noGreeting;
    QTest::newRow("oversized frame before greeting") << QStringList() << 0 << &TestLimits::oversizedGreetingFrame;
    QTest::newRow("stalled frame") << QStringList{"--frame-timeout", "1"} << 0 << &TestLimits::stalledFrame;
    QTest::newRow("oversized reply") << QStringList{"--max-reply", "100000"} << 0 << &TestLimits::oversizedReply;
    QTest::newRow("runaway statement, client gone") << QStringList() << 0 << &TestLimits::runawayStoppedByDisconnect;
    QTest::newRow("runaway statement, time limit") << QStringList{"--statement-timeout", "1"} << 0
                                                   << &TestLimits::runawayStoppedByTimeLimit;
    QTest::newRow("unread replies") << QStringList{"--max-unsent", "1048576"} << 0 << &TestLimits::unreadReplies;
    QTest::newRow("long client name") << QStringList() << 0 << &TestLimits::longClientName;
    QTest::newRow("idle transaction") << QStringList{"--idle-transaction", "1"} << 0 << &TestLimits::idleTransaction;
    QTest::newRow("large replies at once") << QStringList() << 0 << &TestLimits::largeRepliesAtOnce;
    QTest::newRow("anonymous large values") << QStringList() << 0 << &TestLimits::anonymousLargeValues;
    QTest::newRow("pipelined runaways, client gone") << QStringList() << 0 << &TestLimits::pipelinedRunawaysThenGone;
    QTest::newRow("pipelined runaways, anonymous") << QStringList() << 0 << &TestLimits::anonymousPipelinedRunawaysThenGone;
    QTest::newRow("silent lock holder") << QStringList{"--lock-holder-idle", "1"} << 0 << &TestLimits::silentLockHolder;
    QTest::newRow("unread replies of one user") << QStringList{"--reply-memory", "33554432"} << 0
                                                << &TestLimits::unreadRepliesOfOneUser;
}

// A new server is started for each row, with the descriptor limit set before start(). The case
// runs through the member pointer, and then the server must show it survived.
void TestLimits::limitCases()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, descriptorLimit);
    QFETCH(LimitCase, limitCase);
    TestServer server;
    server.setDescriptorLimit(descriptorLimit);
    QVERIFY(server.start(arguments));
    (this->*limitCase)(server);
    // A failed QVERIFY inside the case returns only from the case, so the failure must be checked
    // here. This also keeps the survival check from adding a second failure.
    if (QTest::currentTestFailed())
        return;
    // Sessions end on their own threads: a freed slot may take a moment.
    QTRY_VERIFY(servesNormalClient(server));
    // Answering a query is not enough: the process must also still be running.
    QCOMPARE(server.process().state(), QProcess::Running);
}

// The cap is 2, so the third connection, made at raw level, must get the expected error text and
// then be closed by the server. The two within the cap must still answer GetTime.
void TestLimits::tooManyConnections(TestServer &server)
{
    auto first = server.connect();
    auto second = server.connect();
    RawClient third(server.port());
    QVERIFY(errorOf(third.reply()).contains(QStringLiteral("上限")));
    QVERIFY(third.closedByServer());
    // The connections within the cap go on.
    QVERIFY(!first->call(QStringLiteral("GetTime")).toString().isEmpty());
    QVERIFY(!second->call(QStringLiteral("GetTime")).toString().isEmpty());
}

void TestLimits::fewDescriptors(TestServer &server)
{
    // The server reports at start how many connections 256 descriptors carry; the output must say
    // 42.
    QVERIFY2(server.output().contains(QStringLiteral("descriptor limit 256 carries 42 connections")), qPrintable(server.output()));
    // Far more connections than descriptors: refused, never an abort.
    std::vector<std::unique_ptr<RawClient>> crowd;
    int refused = 0;
    // 100 raw clients each send hello, far more than 42 can be carried.
    for (int i = 0; i < 100; ++i) {
        crowd.push_back(std::make_unique<RawClient>(server.port()));
        crowd.back()->hello();
    }
    for (auto &client : crowd) {
        if (client->closedByServer(100))
            ++refused;
    }
    // At least 100 - 42 = 58 must be closed by the server within 100 ms each. As a minimum, this
    // holds however many slots end up in use.
    QVERIFY(refused >= 100 - 42);
    // Clearing closes every raw connection before limitCases checks for a normal client.
    crowd.clear();
}

void TestLimits::noGreeting(TestServer &server)
{
    // This client never sends hello, so the row's 1 s greeting timeout must close it well within
    // the 15 s wait and be logged.
    RawClient silent(server.port());
    QVERIFY(silent.closedByServer(15000));
    QVERIFY(server.waitForOutput(QStringLiteral("no greeting within 1 s")));
}

void TestLimits::oversizedGreetingFrame(TestServer &server)
{
    RawClient client(server.port());
    // The prefix announces 65537 bytes, one more than 64 KiB, but only 60000 follow. The server
    // must therefore refuse on the length alone, with an error naming 65536, and then close.
    client.sendBytes(lengthOnly(64 * 1024 + 1) + QByteArray(60000, 'x'));
    QVERIFY(errorOf(client.reply()).contains(QStringLiteral("65536")));
    QVERIFY(client.closedByServer());
}

void TestLimits::stalledFrame(TestServer &server)
{
    RawClient client(server.port());
    client.hello();
    // The prefix announces 100 bytes but only 10 are sent. The 1 s frame timeout must close the
    // connection and log it.
    client.sendBytes(lengthOnly(100) + QByteArray(10, 'x'));
    QVERIFY(client.closedByServer(15000));
    QVERIFY(server.waitForOutput(QStringLiteral("frame not complete within 1 s")));
}

void TestLimits::oversizedReply(TestServer &server)
{
    RawClient client(server.port());
    client.hello();
    QVERIFY(client.signIn());
    // 1000 rows of a 1000-byte blob come to about 1,000,000 bytes, over --max-reply 100000, so the
    // reply must be the error.
    client.send(RawClient::open(QStringLiteral("DataSetProviderLogFile"),
                                QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < 1000) "
                                               "select x, zeroblob(1000) from c")));
    QCOMPARE(errorOf(client.reply()), QStringLiteral("查询结果过大"));
    // The stream is still in step.
    client.send(RawClient::open(QStringLiteral("DataSetProviderLogFile"), QStringLiteral("select 42"), 8));
    const QCborMap next = client.reply();
    QCOMPARE(next.value(QStringLiteral("id")).toInteger(), 8);
    QCOMPARE(next.value(QStringLiteral("rows")).toArray().at(0).toArray().at(0).toInteger(), 42);
}

void TestLimits::largeRepliesAtOnce(TestServer &server)
{
    // Four workstations each ask for 200 MB: the server answers what fits
    // its reply memory and refuses the rest, never holding much more.
    const QString large = QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < 200000) "
                                         "select zeroblob(1000) from c");
    QStringList outcomes(4);
    std::vector<std::thread> workstations;
    for (int i = 0; i < 4; ++i) {
        // Each thread writes only its own element of outcomes, by reference. outcomes is sized
        // before any thread starts, so those references stay valid without a lock.
        workstations.emplace_back([&server, &large, &outcome = outcomes[i]] {
            try {
                auto client = server.connectToAccountSet();
                outcome = QString::number(client->open(Account, large).rows.size());
            } catch (const RemoteError &error) {
                outcome = error.message();
            }
        });
    }
    // All threads are joined before any outcome is read.
    for (std::thread &workstation : workstations)
        workstation.join();
    for (const QString &outcome : outcomes)
        QVERIFY2(outcome == u"200000" || outcome.contains(QStringLiteral("稍后重试")), qPrintable(outcome));
    QVERIFY(outcomes.contains(QStringLiteral("200000")));
    // VmHWM is the peak resident size in kB, hence the factor 1024. It must stay under 768 MB,
    // below the 800 MB that four full replies would take.
    const qint64 peak = server.processStatus("VmHWM") * 1024;
    QVERIFY2(peak > 0 && peak < 768LL * 1024 * 1024, qPrintable(QString::number(peak)));
}

void TestLimits::anonymousLargeValues(TestServer &server)
{
    auto anonymous = server.connect();
    // Without sign-in, three statements follow: a 200 MB blob, a hex string of 1 MB, and a cross
    // join with an endless recursive subquery. Each must be refused.
    anonymous->call(QStringLiteral("SetZT"), {QStringLiteral("1")});
    for (const QString &sql : {QStringLiteral("select zeroblob(200000000) from ZT"),
                               QStringLiteral("select hex(zeroblob(1000000)) from ZT"),
                               QStringLiteral("select a.ZTMC from ZT a, ZT b, ZT c, ZT d, ZT e, ZT f, ZT g, ZT h, ZT i, ZT j, "
                                              "(with recursive c(x) as (select 1 union all select x + 1 from c) select x from c)")}) {
        QString error;
        try {
            anonymous->open(Account, sql);
        } catch (const RemoteError &refused) {
            error = refused.message();
        }
        // An empty error means open returned normally, so the statement was not refused.
        QVERIFY2(!error.isEmpty(), qPrintable(sql));
    }
    // Signed in, no value is longer than a request either.
    auto client = server.connectToAccountSet();
    QVERIFY_THROWS_EXCEPTION(RemoteError, client->open(Account, QStringLiteral("select zeroblob(200000000)")));
    // VmHWM is the peak over the whole process life, so this bound also covers the anonymous
    // statements above.
    QVERIFY(server.processStatus("VmHWM") * 1024 < 300LL * 1024 * 1024);
}

void TestLimits::runawayStoppedByDisconnect(TestServer &server)
{
    {
        // The client is destroyed at the end of this block while the endless statement runs. The
        // server must notice the closed connection and log that it stopped the statement.
        RawClient client(server.port());
        client.hello();
    QVERIFY(client.signIn());
        client.send(RawClient::open(QStringLiteral("DataSetProviderLogFile"), Runaway));
        // The request must leave the socket before the client is destroyed, or the server would
        // never start the statement.
        client.socket().waitForBytesWritten(5000);
    } // gone without waiting for the reply
    QVERIFY(server.waitForOutput(QStringLiteral("client gone, statement stopped")));
}

void TestLimits::runawayStoppedByTimeLimit(TestServer &server)
{
    RawClient client(server.port());
    client.hello();
    QVERIFY(client.signIn());
    client.send(RawClient::open(QStringLiteral("DataSetProviderLogFile"), Runaway));
    // The row's 1 s statement timeout must end the endless statement with an error naming that
    // limit. The 30 s wait leaves ample room.
    QVERIFY(errorOf(client.reply(30000)).contains(QStringLiteral("语句执行超过 1 秒")));
}

void TestLimits::unreadReplies(TestServer &server)
{
    RawClient client(server.port());
    client.hello();
    QVERIFY(client.signIn());
    // VmRSS is in kB, like VmHWM.
    const qint64 before = server.processStatus("VmRSS") * 1024;
    // 200 MB of replies asked for, none read.
    constexpr int Requests = 200;
    QByteArray batch;
    for (int id = 1; id <= Requests; ++id) {
        batch += encodeFrame(RawClient::open(QStringLiteral("DataSetProviderLogFile"),
                                             QStringLiteral("select zeroblob(1000000)"), id).toCborValue().toCbor());
    }
    // 200 requests for a 1,000,000-byte blob each go out in one batch, while --max-unsent is 1
    // MiB.
    client.sendBytes(batch);
    QVERIFY(server.waitForOutput(QStringLiteral("replies unread, requests wait")));
    const qint64 after = server.processStatus("VmRSS") * 1024;
    // Resident size must grow by less than 64 MB, not by about 200 MB, because the server holds
    // requests back instead of building their replies.
    QVERIFY2(after - before < 64 * 1024 * 1024, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
    // Nothing is lost: every reply comes once the client reads.
    for (int id = 1; id <= Requests; ++id) {
        const QCborMap reply = client.reply(30000);
        // On a mismatch, the message shows the first 200 characters of the reply and the server
        // log.
        QVERIFY2(reply.value(QStringLiteral("id")).toInteger() == id, qPrintable(QCborValue(reply).toDiagnosticNotation().left(200) + server.output()));
        QVERIFY(reply.value(QStringLiteral("ok")).toBool());
    }
}

void TestLimits::longClientName(TestServer &server)
{
    auto client = server.connect();
    QString error;
    try {
        // A 256-character name must be refused with a message naming 255.
        client->call(QStringLiteral("GetClient"), {QString(256, u'n'), QStringLiteral("In")});
    } catch (const RemoteError &failure) {
        error = failure.message();
    }
    QVERIFY2(error.contains(QStringLiteral("255")), qPrintable(error));
    // 255 characters must be accepted; a refusal would throw and fail the case.
    client->call(QStringLiteral("GetClient"), {QString(255, u'n'), QStringLiteral("In")});
}

void TestLimits::idleTransaction(TestServer &server)
{
    // One insert inside an open transaction, then silence. The row's 1 s idle limit must roll it
    // back and log it.
    auto idle = server.connectToAccountSet();
    idle->call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
    idle->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('idle', '1')"));
    QVERIFY(server.waitForOutput(QStringLiteral("transaction idle for 1 s rolled back")));

    // Another writer goes ahead at once, and the idle row is gone.
    auto writer = server.connectToAccountSet();
    writer->call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
    writer->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('writer', '1')"));
    writer->call(QStringLiteral("Sting"), {QStringLiteral("CommitTrans")});
    // The other writer's transaction commits at once, and only its row is visible.
    QCOMPARE(writer->open(Account, QStringLiteral("select tableName from DH")).rows,
             QList<QVariantList>({{QStringLiteral("writer")}}));

    // The idle client learns it on its next statement, and its rest is not
    // committed piecemeal.
    QString error;
    try {
        idle->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('late', '1')"));
    } catch (const RemoteError &failure) {
        error = failure.message();
    }
    // The idle client's next statement must fail with the rolled-back message.
    QVERIFY2(error.contains(QStringLiteral("事务已回滚")), qPrintable(error));
    idle->call(QStringLiteral("Sting"), {QStringLiteral("RollbackTrans")});
    // After its own rollback, no row but the writer's remains, so neither 'idle' nor 'late' was
    // committed.
    QCOMPARE(idle->open(Account, QStringLiteral("select count(*) from DH where tableName <> 'writer'")).rows.value(0).value(0).toInt(), 0);
}

void TestLimits::namesBelongToTheirConnection()
{
    TestServer server;
    // A 600 s shutdown wait ensures the wait is still running when the log is checked.
    QVERIFY(server.start({QStringLiteral("--shutdown-wait"), QStringLiteral("600")}));
    auto owner = server.connect();
    auto other = server.connect();
    owner->call(QStringLiteral("GetClient"), {QStringLiteral("pc-a"), QStringLiteral("In")});
    // The same name, pc-a, gets In on one connection and Out on another.
    other->call(QStringLiteral("GetClient"), {QStringLiteral("pc-a"), QStringLiteral("Out")});

    server.sendSignal(SIGTERM);
    // The server must still wait for 1 listed client, so the Out from the other connection did not
    // remove owner's entry.
    QVERIFY(server.waitForOutput(QStringLiteral("waiting 600 seconds for 1 listed clients")));
    // SIGINT ends the wait, and the process must exit within 15 s.
    server.sendSignal(SIGINT);
    QVERIFY(server.waitForExit(15000));
}

void TestLimits::namesGoWithTheirConnection()
{
    TestServer server;
    QVERIFY(server.start({QStringLiteral("--shutdown-wait"), QStringLiteral("600")}));
    auto vanishing = server.connect();
    vanishing->call(QStringLiteral("GetClient"), {QStringLiteral("pc-a"), QStringLiteral("In")});
    // reset destroys the client and closes its connection.
    vanishing.reset(); // killed without checking out
    QVERIFY(server.waitForOutput(QStringLiteral("ended without checking out: pc-a")));

    // Nobody is really there: the shutdown does not wait.
    server.sendSignal(SIGTERM);
    // Despite the 600 s wait, the exit must come within 15 s without the waiting message.
    QVERIFY(server.waitForExit(15000));
    QVERIFY(!server.output().contains(QStringLiteral("shutdown: waiting")));
}

void TestLimits::runawayStoppedByShutdown()
{
    TestServer server;
    QVERIFY(server.start());
    RawClient client(server.port());
    client.hello();
    QVERIFY(client.signIn());
    client.send(RawClient::open(QStringLiteral("DataSetProviderLogFile"), Runaway));
    // The statement must already be running when the signal arrives, so the shutdown meets a busy
    // session.
    QTest::qWait(300); // let the statement get going

    // The session's statement ends with the server instead of holding its
    // thread past the end of the process.
    server.sendSignal(SIGTERM);
    // The client must get the shutting-down error, and the process must then exit normally with
    // code 0 without reporting a session that did not end.
    QVERIFY(errorOf(client.reply(30000)).contains(QStringLiteral("服务器正在关闭")));
    QVERIFY(server.waitForExit(30000));
    QVERIFY(!server.output().contains(QStringLiteral("did not end")));
    QCOMPARE(server.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.process().exitCode(), 0);
}

void TestLimits::pipelinedRunawaysThenGone(TestServer &server)
{
    // Statements queue behind a running one; the client leaves meanwhile.
    {
        RawClient first(server.port());
        RawClient second(server.port());
        // Two signed-in clients each pipeline 30 endless statements and are destroyed at the end
        // of the block.
        for (RawClient *client : {&first, &second}) {
            client->hello();
            QVERIFY(client->signIn());
            client->sendBytes(runaways(QStringLiteral("DataSetProviderLogFile")));
            // Each batch must be fully on the wire before the block ends and destroys its client.
            flushed(*client);
        }
    }
    // The running statement must be stopped and logged. After that, a normal client must be served
    // at once.
    QVERIFY(server.waitForOutput(QStringLiteral("client gone, statement stopped")));
    // What was queued behind is dropped, not run for nobody.
    QVERIFY(servesNormalClient(server));
}

void TestLimits::anonymousPipelinedRunawaysThenGone(TestServer &server)
{
    {
        RawClient first(server.port());
        RawClient second(server.port());
        // Without sign-in, each client sets ZT to "1" and must get ok before sending 30 endless
        // statements against Account.
        for (RawClient *client : {&first, &second}) {
            client->hello();
            client->send(RawClient::call(QStringLiteral("SetZT"), {QStringLiteral("1")}));
            QVERIFY(client->reply().value(QStringLiteral("ok")).toBool());
            client->sendBytes(runaways(Account));
            flushed(*client);
        }
        // Before sign-in only the account-set list is read, on either engine.
        QVERIFY(errorOf(first.reply(30000)).contains(QStringLiteral("未登录的连接只能读取帐套列表")));
    }
    QVERIFY(servesNormalClient(server));
}

void TestLimits::silentLockHolder(TestServer &server)
{
    auto idle = server.connectToAccountSet();
    // The transaction holds a write lock and then goes silent.
    idle->call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
    idle->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('idle', '1')"));

    // Another writer waits for the lock only until the silent holder gives way.
    auto writer = server.connectToAccountSet();
    writer->call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
    // This insert and commit can complete only after the server, with --lock-holder-idle 1, rolls
    // back the silent holder and logs it.
    writer->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('writer', '1')"));
    writer->call(QStringLiteral("Sting"), {QStringLiteral("CommitTrans")});
    QVERIFY(server.waitForOutput(QStringLiteral("while others waited, rolled back")));

    // The holder learns of the rollback on its next statement.
    QVERIFY(remoteError([&] { idle->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('late', '1')")); })
                .contains(QStringLiteral("事务已回滚，请重新操作")));
    idle->call(QStringLiteral("Sting"), {QStringLiteral("RollbackTrans")});
    // Only the writer's row survives.
    QCOMPARE(writer->open(Account, QStringLiteral("select tableName from DH")).rows,
             QList<QVariantList>({{QStringLiteral("writer")}}));
}

void TestLimits::unreadRepliesOfOneUser(TestServer &server)
{
    auto admin = server.connectToAccountSet();
    // Adds user code 2 'hoarder' with password pw, so two raw connections can sign in as that
    // user.
    admin->exec(Account, QStringLiteral("insert into YH (YHCODE, YHMC, YHQX, BZ) values (2, 'hoarder', '', '')"));
    admin->call(QStringLiteral("SetUserPassword"), {QStringLiteral("2"), QStringLiteral("pw")});
    // A user without rights asks for large results on two connections and
    // reads none of them.
    RawClient first(server.port());
    RawClient second(server.port());
    // 8000 rows of 1000 bytes are about 8 MB per request. Thirty unread requests per connection
    // far exceed the row's 32 MiB reply memory.
    const QString large = QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < 8000) "
                                         "select zeroblob(1000) from c");
    for (RawClient *client : {&first, &second}) {
        client->hello();
        client->send(RawClient::call(QStringLiteral("SignIn"), {QStringLiteral("1"), QStringLiteral("hoarder"), QStringLiteral("pw")}));
        // Sign-in must report a true result before the batch is sent.
        QVERIFY(client->reply().value(QStringLiteral("result")).toBool());
        QByteArray batch;
        for (int id = 1; id <= 30; ++id)
            batch += encodeFrame(RawClient::open(QStringLiteral("DataSetProviderLogFile"), large, id).toCborValue().toCbor());
        client->sendBytes(batch);
        flushed(*client);
    }
    // Another user's small queries meanwhile never fail for it.
    for (int i = 0; i < 20; ++i) {
        // All 20 small queries from another user must return without an error message while the
        // hoarder's replies sit unread.
        const QString error = remoteError([&] { admin->open(Account, QStringLiteral("select count(*) from T_ENTERPRISE")); });
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    // Removing user 2 brings the count servesNormalClient checks back to 1.
    admin->exec(Account, QStringLiteral("delete from YH where YHCODE = 2"));
    fprintf(stderr, "XX %d %s\n", int(server.process().state()), qPrintable(remoteError([&] { server.connectToAccountSet()->open(Account, QStringLiteral("select count(*) from YH")); })));
}

// The slots run without a GUI application. The moc include is needed because this source file
// defines a Q_OBJECT class.
QTEST_GUILESS_MAIN(TestLimits)
#include "tst_limits.moc"
