// The notification channel, the orderly shutdown, one server per root and
// the first start on a machine.
#include <QtTest>

#include <QNetworkInterface>
#include <QSettings>
#include <QTcpSocket>

#include <csignal>
#include <memory>
#include <thread>

#include "clientlist.h"
#include "database.h"
#include "store.h"
#include "firststart.h"
#include "notificationchannel.h"
#include "shutdowncontroller.h"
#include "testserver.h"

namespace {

using namespace std::chrono_literals;

// A client main window's side of the notification channel.
std::unique_ptr<QTcpSocket> notificationClient(quint16 port)
{
    // Connects as a client main window does and announces itself with "IMOK". It returns null if
    // no connection is made within 10 seconds, and every caller verifies that result.
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, port);
    if (!socket->waitForConnected(10000))
        return nullptr;
    socket->write("IMOK");
    socket->waitForBytesWritten(10000);
    return socket;
}

// Everything the server sends until it closes the connection (or the time is up).
QByteArray receivedUntil(QTcpSocket &socket, const QByteArray &expected, int timeoutMs = 15000)
{
    // Stops once at least expected.size() bytes have arrived, once the deadline passes, or once a
    // wait yields nothing and the socket is no longer connected. Callers compare the result with
    // "Stop" exactly, so extra bytes make the comparison fail.
    QByteArray received = socket.readAll();
    QDeadlineTimer deadline(timeoutMs);
    while (received.size() < expected.size() && !deadline.hasExpired()) {
        // qMax keeps the wait at 1 ms or more as the deadline runs out.
        if (!socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))
            && socket.state() != QAbstractSocket::ConnectedState)
            break;
        received += socket.readAll();
    }
    // The last readAll collects anything that was buffered when the loop ended.
    return received + socket.readAll();
}

// "In" lists the computer in the server's client list. The shutdown tests then wait for these
// listed computers.
void checkIn(RemoteClient &client, const QString &computer)
{
    client.call(QStringLiteral("GetClient"), {computer, QStringLiteral("In")});
}

// Reads the process's output into `output` until it holds `text`.
bool waitForOutput(QProcess &process, QString &output, const QString &text)
{
    // Gives up after 20 seconds, or earlier if the process has exited with the text still missing.
    QDeadlineTimer deadline(20000);
    while (!output.contains(text) && !deadline.hasExpired()) {
        if (!process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))
            && process.state() == QProcess::NotRunning)
            break;
        output += QString::fromUtf8(process.readAll());
    }
    output += QString::fromUtf8(process.readAll());
    return output.contains(text);
}

QString storedCreationDate(const TestServer &server)
{
    // Reads ZTBH 1's CJSJ from the master store directly rather than through a client, so it also
    // works after the server has been terminated.
    const auto master = storage::openStore(server.root(), server.databaseUrl())->open(storage::Store::Master);
    return master->query(QStringLiteral("select CJSJ from ZT where ZTBH = 1")).rows.value(0).value(0).toString();
}

} // namespace

class TestShutdown : public QObject
{
    Q_OBJECT

private slots:
    // In process.
    void channelSendsStopToEveryOpenConnection();
    void controllerFlow_data();
    void controllerFlow();
    void controllerIgnoresRepeatsAndEndsNow();
    void controllerEndsOnceEveryListedClientLeft_data();
    void controllerEndsOnceEveryListedClientLeft();
    void signalEndsOnceEveryListedClientSignedOff_data();
    void signalEndsOnceEveryListedClientSignedOff();

    // A real server.
    void signalWaitsForListedClientsWhileSessionsServe();
    void secondSignalEndsAtOnceCommittingNothing();
    void signalWithNoClientListedEndsAtOnce_data();
    void signalWithNoClientListedEndsAtOnce();
    void desktopServerEndsOnSignal_data();
    void desktopServerEndsOnSignal();
    void secondInstanceOnTheSameRootIsRefused();
    void firstStartIsDoneOnce();
    void failedFirstStartKeepsServingAndRetries();
};

void TestShutdown::channelSendsStopToEveryOpenConnection()
{
    NotificationChannel channel;
    QVERIFY(channel.listen(QHostAddress::LocalHost, 0));
    auto first = notificationClient(channel.serverPort());
    auto dropped = notificationClient(channel.serverPort());
    auto second = notificationClient(channel.serverPort());
    QVERIFY(first && dropped && second);
    QTRY_COMPARE(channel.connectionCount(), 3);

    dropped->abort();
    QTRY_COMPARE(channel.connectionCount(), 2);
    QCOMPARE(channel.broadcastStop(), 2);
    QCOMPARE(receivedUntil(*first, "Stop"), QByteArray("Stop"));
    QCOMPARE(receivedUntil(*second, "Stop"), QByteArray("Stop"));
}

void TestShutdown::controllerFlow_data()
{
    // listed holds the computers checked in before the request. countdown holds the
    // remainingChanged values expected in order; an empty countdown means the controller finishes
    // without waiting.
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<int>("waitSeconds");
    QTest::addColumn<QList<int>>("countdown");

    QTest::newRow("nobody listed: at once") << QStringList{} << 5 << QList<int>{};
    // Two listed clients and a wait of 3 are expected to report 2, 1 and 0 before finishing.
    QTest::newRow("clients listed: counts down") << QStringList{QStringLiteral("pc1"), QStringLiteral("pc2")} << 3
                                                 << QList<int>{2, 1, 0};
    // A computer is listed, but with a wait of 0 the controller ends at once.
    QTest::newRow("no wait configured") << QStringList{QStringLiteral("pc1")} << 0 << QList<int>{};
}

void TestShutdown::controllerFlow()
{
    QFETCH(QStringList, listed);
    QFETCH(int, waitSeconds);
    QFETCH(QList<int>, countdown);

    ClientList clients;
    for (const QString &computer : listed)
        clients.checkIn(computer);
    NotificationChannel channel;
    QVERIFY(channel.listen(QHostAddress::LocalHost, 0));
    auto client = notificationClient(channel.serverPort());
    QVERIFY(client);
    QTRY_COMPARE(channel.connectionCount(), 1);

    // The fourth argument, 5ms, is passed only here; the other constructions leave it out.
    ShutdownController shutdown(clients, &channel, waitSeconds, 5ms);
    QSignalSpy started(&shutdown, &ShutdownController::waitStarted);
    QSignalSpy remaining(&shutdown, &ShutdownController::remainingChanged);
    QSignalSpy finished(&shutdown, &ShutdownController::finished);

    shutdown.requestShutdown();
    // The request marks the client list as shutting down and sends Stop at once, even when nobody
    // is listed.
    QVERIFY(clients.isShuttingDown());
    QCOMPARE(receivedUntil(*client, "Stop"), QByteArray("Stop"));
    // With nothing to wait for, finished has already been emitted within requestShutdown, and
    // waitStarted never has been.
    if (countdown.isEmpty()) {
        QCOMPARE(finished.size(), 1);
        QCOMPARE(started.size(), 0);
        return;
    }
    QCOMPARE(started.size(), 1);
    // waitStarted carries the configured number of seconds.
    QCOMPARE(started.first().first().toInt(), waitSeconds);
    // Right after the request, the countdown has not ended; QTRY_COMPARE runs the event loop until
    // it has.
    QCOMPARE(finished.size(), 0);
    QTRY_COMPARE(finished.size(), 1);
    QList<int> seen;
    // Collects the first argument of every remainingChanged emission to compare with the expected
    // sequence.
    for (const QList<QVariant> &arguments : remaining)
        seen << arguments.first().toInt();
    QCOMPARE(seen, countdown);
}

void TestShutdown::controllerIgnoresRepeatsAndEndsNow()
{
    ClientList clients;
    clients.checkIn(QStringLiteral("pc1"));
    NotificationChannel channel;
    QVERIFY(channel.listen(QHostAddress::LocalHost, 0));
    auto client = notificationClient(channel.serverPort());
    QVERIFY(client);
    QTRY_COMPARE(channel.connectionCount(), 1);

    // A wait of 600 seconds cannot run out during the test, so the controller only ends through
    // endNow.
    ShutdownController shutdown(clients, &channel, 600);
    QSignalSpy started(&shutdown, &ShutdownController::waitStarted);
    QSignalSpy finished(&shutdown, &ShutdownController::finished);
    shutdown.requestShutdown();
    // The repeated request must not start a second wait or send a second Stop.
    shutdown.requestShutdown();
    QCOMPARE(started.size(), 1);
    QVERIFY(shutdown.hasStarted());
    QVERIFY(!shutdown.hasEnded());

    shutdown.endNow();
    // A second endNow must not emit finished again.
    shutdown.endNow();
    QCOMPARE(finished.size(), 1);
    QVERIFY(shutdown.hasEnded());
    // Told once, not once per request (both would be written by now).
    QCOMPARE(receivedUntil(*client, "Stop"), QByteArray("Stop"));
}

void TestShutdown::controllerEndsOnceEveryListedClientLeft_data()
{
    QTest::addColumn<bool>("dropConnection");
    QTest::addColumn<bool>("listedTwice");
    QTest::newRow("checks out") << false << false;
    QTest::newRow("connection closes") << true << false;
    QTest::newRow("listed by two connections") << false << true;
}

void TestShutdown::controllerEndsOnceEveryListedClientLeft()
{
    QFETCH(bool, dropConnection);
    QFETCH(bool, listedTwice);
    ClientList clients;
    // Here each listing is tied to a connection id as well as a computer. With listedTwice, pc1 is
    // also listed by connection 2.
    clients.checkIn(1, QStringLiteral("pc1"));
    if (listedTwice)
        clients.checkIn(2, QStringLiteral("pc1"));
    // No channel is passed, so no Stop is sent anywhere.
    ShutdownController shutdown(clients, nullptr, 600);
    QSignalSpy finished(&shutdown, &ShutdownController::finished);
    shutdown.requestShutdown();
    QVERIFY(!shutdown.hasEnded());

    // Sessions sign off on their own threads.
    std::thread session([&] {
        if (dropConnection)
            clients.dropConnection(1);
        else
            clients.checkOut(1, QStringLiteral("pc1"));
    });
    session.join();
    if (listedTwice) {
        // Delivers anything the thread posted before checking, so a count of 0 shows that
        // connection 2 still holds pc1 and not that an event was left undelivered.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(finished.size(), 0);
        clients.dropConnection(2);
    }
    // Dropping the connection counts the same as checking out.
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(shutdown.hasEnded());
    // Ended at once, not at the end of the countdown.
    QCOMPARE(shutdown.remainingSeconds(), 0);
}

void TestShutdown::signalEndsOnceEveryListedClientSignedOff_data()
{
    QTest::addColumn<bool>("disconnects");
    QTest::newRow("checks out when told") << false;
    QTest::newRow("disconnects when told") << true;
}

void TestShutdown::signalEndsOnceEveryListedClientSignedOff()
{
    QFETCH(bool, disconnects);
    TestServer server;
    // Far longer than the test may take: it ends only if the server does not wait.
    QVERIFY(server.start({QStringLiteral("--shutdown-wait"), QStringLiteral("3600")}));
    auto notified = notificationClient(server.notifyPort());
    QVERIFY(notified);
    auto first = server.connect();
    auto second = server.connect();
    checkIn(*first, QStringLiteral("pc1"));
    checkIn(*second, QStringLiteral("pc2"));

    server.sendSignal(SIGTERM);
    // Stop is sent before the server logs its wait, and before any listed client leaves.
    QCOMPARE(receivedUntil(*notified, "Stop"), QByteArray("Stop"));
    QVERIFY(server.waitForOutput(QStringLiteral("shutdown: waiting 3600 seconds for 2 listed clients")));
    // What a workstation does when its countdown ends.
    first->call(QStringLiteral("GetClient"), {QStringLiteral("pc1"), QStringLiteral("Out")});
    // The second client leaves by closing its connection rather than by checking out.
    if (disconnects)
        second->disconnectFromServer();
    else
        second->call(QStringLiteral("GetClient"), {QStringLiteral("pc2"), QStringLiteral("Out")});

    // 60 seconds is far short of 3600, so exiting shows the wait ended because both listed clients
    // left.
    QVERIFY2(server.waitForExit(60000), qPrintable(server.output()));
    QCOMPARE(server.process().exitCode(), 0);
    QVERIFY(server.output().contains(QStringLiteral("shutdown: every listed client has signed off")));
    QVERIFY(server.output().contains(QStringLiteral("assetserver: stopped")));
}

void TestShutdown::signalWaitsForListedClientsWhileSessionsServe()
{
    TestServer server;
    // A wait of 4 seconds while pc1 stays listed, so the server ends when the wait runs out.
    QVERIFY(server.start({QStringLiteral("--shutdown-wait"), QStringLiteral("4")}));
    QVERIFY(server.notifyPort() != 0);
    auto first = notificationClient(server.notifyPort());
    auto dropped = notificationClient(server.notifyPort());
    auto second = notificationClient(server.notifyPort());
    QVERIFY(first && dropped && second);
    // Aborted before the signal; Stop must still reach the two connections that remain open.
    dropped->abort();
    // Connected after the notification clients: once it is served, the
    // server has accepted them too (one event loop takes both).
    auto listed = server.connect();
    checkIn(*listed, QStringLiteral("pc1"));

    server.sendSignal(SIGTERM);
    QCOMPARE(receivedUntil(*first, "Stop"), QByteArray("Stop"));
    QCOMPARE(receivedUntil(*second, "Stop"), QByteArray("Stop"));

    // During the wait logins are refused, but sessions keep serving.
    auto latecomer = server.connect();
    // During the wait, IsTimeOver answers true to a new connection.
    QCOMPARE(latecomer->call(QStringLiteral("IsTimeOver")).toBool(false), true);
    QVERIFY(!listed->call(QStringLiteral("GetTime")).toString().isEmpty());

    // The wait runs out with pc1 still listed, and that still ends in a normal exit with code 0.
    QVERIFY(server.waitForExit(30000));
    QCOMPARE(server.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.process().exitCode(), 0);
    QVERIFY2(server.output().contains(QStringLiteral("shutdown: waiting 4 seconds for 1 listed clients")),
             qPrintable(server.output()));
    QVERIFY(server.output().contains(QStringLiteral("assetserver: stopped")));
}

void TestShutdown::secondSignalEndsAtOnceCommittingNothing()
{
    TestServer server;
    QVERIFY(server.start({QStringLiteral("--shutdown-wait"), QStringLiteral("600")}));
    auto notified = notificationClient(server.notifyPort());
    QVERIFY(notified);
    auto client = server.connectToAccountSet();
    checkIn(*client, QStringLiteral("pc1"));
    // The transaction stays open and its insert uncommitted when the signals arrive.
    client->call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
    client->exec(QStringLiteral("DataSetProvider1"),
                 QStringLiteral("insert into DH (tableName, dh) values ('unfinished', '1')"));

    server.sendSignal(SIGTERM);
    QCOMPARE(receivedUntil(*notified, "Stop"), QByteArray("Stop"));
    // The SIGTERM started a 600-second wait for pc1; the SIGINT that follows ends the server at
    // once.
    server.sendSignal(SIGINT);
    QVERIFY(server.waitForExit(15000));
    QCOMPARE(server.process().exitCode(), 0);
    QVERIFY(server.output().contains(QStringLiteral("signal 2 again: ending at once")));

    // Restarts on the same root and database. A count of 0 shows the open transaction was not
    // committed at exit.
    QVERIFY(server.start());
    auto after = server.connectToAccountSet();
    const ResultSet rows = after->open(QStringLiteral("DataSetProvider1"),
                                       QStringLiteral("select count(*) from DH where tableName = 'unfinished'"));
    QCOMPARE(rows.rows.value(0).value(0).toInt(), 0);
}

void TestShutdown::signalWithNoClientListedEndsAtOnce_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestShutdown::signalWithNoClientListedEndsAtOnce()
{
    QFETCH(int, signalNumber);
    TestServer server;
    QVERIFY(server.start({QStringLiteral("--shutdown-wait"), QStringLiteral("600")}));
    auto notified = notificationClient(server.notifyPort());
    QVERIFY(notified);
    // Connected but never checked in: not listed.
    auto client = server.connect();
    QVERIFY(!client->call(QStringLiteral("GetTime")).toString().isEmpty());

    server.sendSignal(signalNumber);
    // Ending at once still tells whoever is connected why the server goes.
    QCOMPARE(receivedUntil(*notified, "Stop"), QByteArray("Stop"));
    QVERIFY(server.waitForExit(15000));
    QCOMPARE(server.process().exitCode(), 0);
    // The absence of any "shutdown: waiting" line shows no countdown was started.
    QVERIFY(!server.output().contains(QStringLiteral("shutdown: waiting")));
    QVERIFY(server.output().contains(QStringLiteral("assetserver: stopped")));
}

void TestShutdown::desktopServerEndsOnSignal_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("loadsGui");
    // With a display (offscreen here, so no notification area) the console's
    // program shows its console; the service's never loads a GUI library.
    QTest::newRow("assetserver-console") << QStringLiteral(ASSETSERVER_CONSOLE_PATH) << true;
    QTest::newRow("assetserver") << TestServer::program() << false;
}

void TestShutdown::desktopServerEndsOnSignal()
{
    QFETCH(QString, program);
    QFETCH(bool, loadsGui);
    QTemporaryDir root;
    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // offscreen lets the GUI program start without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    server.setProcessEnvironment(environment);
    server.start(program, {QStringLiteral("--root"), root.path(), QStringLiteral("--port"),
                           QStringLiteral("0"), QStringLiteral("--notify-port"), QStringLiteral("0"),
                           QStringLiteral("--listen"), QStringLiteral("127.0.0.1"),
                           QStringLiteral("--shutdown-wait"), QStringLiteral("600")});
    QString output;
    // The check for libraries waits until the server reports it is listening, so it has finished
    // starting up.
    QVERIFY2(waitForOutput(server, output, QStringLiteral("listening on")), qPrintable(output));
    // /proc/<pid>/maps lists the files mapped by the running process, including every shared
    // library it loaded.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(server.processId()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    QCOMPARE(maps.readAll().contains("libQt6Gui"), loadsGui);

    ::kill(pid_t(server.processId()), SIGTERM);
    const bool ended = server.waitForFinished(15000);
    // Kills the server if it does not end, so no process is left behind before the failure is
    // reported.
    if (!ended)
        server.kill();
    output += QString::fromUtf8(server.readAll());
    QVERIFY2(ended, qPrintable(output));
    QCOMPARE(server.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.exitCode(), 0);
    QVERIFY2(output.contains(QStringLiteral("assetserver: stopped")), qPrintable(output));
}

void TestShutdown::secondInstanceOnTheSameRootIsRefused()
{
    TestServer server;
    QVERIFY(server.start());
    // However old its lock, a running server keeps its root.
    QFile lock(server.root() + QStringLiteral("/assetserver.lock"));
    QVERIFY(lock.open(QIODevice::ReadWrite));
    // The lock is made a day old. The second instance is still refused, so the age of the lock
    // does not decide it.
    QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    lock.close();

    QProcess second;
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(TestServer::program(), {QStringLiteral("--root"), server.root(), QStringLiteral("--port"),
                                         QStringLiteral("0"), QStringLiteral("--notify-port"), QStringLiteral("0"),
                                         QStringLiteral("--listen"), QStringLiteral("127.0.0.1"),
                                         QStringLiteral("--headless")});
    QVERIFY(second.waitForFinished(20000));
    const QString output = QString::fromUtf8(second.readAll());
    // The refused instance exits with a nonzero code after printing its message, and never reaches
    // "listening on".
    QVERIFY(second.exitCode() != 0);
    QVERIFY2(output.contains(QStringLiteral("服务器已经打开在系统托盘中!")), qPrintable(output));
    QVERIFY(!output.contains(QStringLiteral("listening on")));
    // The first one is untouched.
    QVERIFY(!server.connect()->call(QStringLiteral("GetTime")).toString().isEmpty());

    // An orderly end frees the root, and so does a crash.
    QCOMPARE(server.terminate(), 0);
    QVERIFY(server.start());
    server.kill();
    QVERIFY(server.start());
}

void TestShutdown::firstStartIsDoneOnce()
{
    TestServer server;
    // The settings are written before the first start. server/computer must be removed and User/id
    // kept.
    const QString settingsFile = server.root() + QStringLiteral("/ServerIP.ini");
    {
        QSettings before(settingsFile, QSettings::IniFormat);
        before.setValue(QStringLiteral("server/computer"), QStringLiteral("oldhost"));
        before.setValue(QStringLiteral("User/id"), QStringLiteral("admin"));
    }
    // The date is taken on both sides of the start, so a run that crosses midnight still passes.
    const QString dayBefore = QDate::currentDate().toString(Qt::ISODate);
    QVERIFY(server.start());
    QCOMPARE(server.terminate(), 0);
    const QString dayAfter = QDate::currentDate().toString(Qt::ISODate);

    const QString dated = storedCreationDate(server);
    QVERIFY2(dated == dayBefore || dated == dayAfter, qPrintable(dated));
    // Marker file that this test checks for after a first start that succeeded.
    QVERIFY(QFileInfo::exists(server.root() + QStringLiteral("/.first-start-done")));
    {
        QSettings written(settingsFile, QSettings::IniFormat);
        QVERIFY(!written.contains(QStringLiteral("server/computer")));
        QCOMPARE(written.value(QStringLiteral("User/id")).toString(), QStringLiteral("admin"));
        const QHostAddress address(written.value(QStringLiteral("server/IP")).toString());
        // server/IP must be an IPv4 address that is either loopback or one of this machine's own.
        QCOMPARE(address.protocol(), QAbstractSocket::IPv4Protocol);
        QVERIFY(address.isLoopback() || QNetworkInterface::allAddresses().contains(address));
    }

    // Later starts leave both alone.
    storage::openStore(server.root(), server.databaseUrl())->open(storage::Store::Master)
        ->execute(QStringLiteral("update ZT set CJSJ = '2001-02-03' where ZTBH = 1"));
    // The creation date is changed and the settings file removed. With the marker present, the
    // next start must restore neither.
    QVERIFY(QFile::remove(settingsFile));
    QVERIFY(server.start());
    QCOMPARE(server.terminate(), 0);
    QCOMPARE(storedCreationDate(server), QStringLiteral("2001-02-03"));
    QVERIFY(!QFileInfo::exists(settingsFile));
}

void TestShutdown::failedFirstStartKeepsServingAndRetries()
{
    TestServer server;
    // A folder where the settings file should go: the write fails.
    const QString settingsFile = server.root() + QStringLiteral("/ServerIP.ini");
    // mkpath makes a directory at the settings file's path, so writing the file fails.
    QVERIFY(QDir().mkpath(settingsFile));
    QVERIFY(server.start());
    // The failure is reported in the output, yet the server still answers requests.
    QVERIFY2(server.output().contains(QStringLiteral("数据库连接有误!")), qPrintable(server.output()));
    QVERIFY(!server.connect()->call(QStringLiteral("GetTime")).toString().isEmpty());
    QCOMPARE(server.terminate(), 0);
    // With no marker written, the next start tries the first start again.
    QVERIFY(!QFileInfo::exists(server.root() + QStringLiteral("/.first-start-done")));

    QVERIFY(QDir(settingsFile).removeRecursively());
    QVERIFY(server.start());
    // Once the directory is gone, the retry writes the settings file and the marker, and the
    // message no longer appears.
    QVERIFY(!server.output().contains(QStringLiteral("数据库连接有误!")));
    QVERIFY(QFileInfo(settingsFile).isFile());
    QVERIFY(QFileInfo::exists(server.root() + QStringLiteral("/.first-start-done")));
}

QTEST_GUILESS_MAIN(TestShutdown)
#include "tst_shutdown.moc"
