// Measures the server: point queries per second on 1 and 8 connections,
// a 100,000-row open through the server against SQLite in-process, and
// resident memory with 200 idle sessions. One figure per line.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <atomic>
#include <thread>

#include "assetrows.h"
#include "database.h"
#include "testserver.h"

namespace {

const QString Account = QStringLiteral("DataSetProvider1");
constexpr int PointKeys = 1000;
constexpr int AssetRows = 100000;

void print(const QString &line)
{
    QTextStream(stdout) << line << Qt::endl;
}

void fillPointKeys(RemoteClient &client)
{
    client.call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
    for (int i = 0; i < PointKeys; ++i)
        client.exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('K%1', '%2')").arg(i).arg(i));
    client.call(QStringLiteral("Sting"), {QStringLiteral("CommitTrans")});
}

// Queries per second of one client for `seconds`.
double pointQueries(quint16 port, double seconds)
{
    RemoteClient client;
    client.connectToServer(QStringLiteral("127.0.0.1"), port);
    client.call(QStringLiteral("SetZT"), {QStringLiteral("1")});
    QElapsedTimer timer;
    timer.start();
    qint64 done = 0;
    while (timer.elapsed() < seconds * 1000) {
        client.open(Account, QStringLiteral("select dh from DH where tableName = 'K%1'").arg(done % PointKeys));
        ++done;
    }
    return done * 1000.0 / timer.elapsed();
}

qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TestServer server;
    if (!server.start()) {
        print(QStringLiteral("server did not start"));
        return 1;
    }
    const quint16 port = server.port();
    auto client = server.connectToAccountSet();

    fillPointKeys(*client);
    print(QStringLiteral("point queries/s, 1 connection: %1").arg(pointQueries(port, 3), 0, 'f', 0));

    std::atomic<double> total = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] { total = total + pointQueries(port, 3); });
    for (std::thread &thread : threads)
        thread.join();
    print(QStringLiteral("point queries/s, 8 connections: %1").arg(total.load(), 0, 'f', 0));

    insertAssetRows(*client, AssetRows);
    const QString all = QStringLiteral("select * from T_ENTERPRISE");
    QElapsedTimer timer;
    timer.start();
    const qsizetype remoteRows = client->open(Account, all).rows.size();
    const qint64 remoteMs = timer.elapsed();
    timer.restart();
    auto direct = storage::openDatabase(server.dataFile(QStringLiteral("tvk_jxc1.mdb")), storage::OpenMode::Existing);
    const qsizetype directRows = direct->query(all).rows.size();
    const qint64 directMs = timer.elapsed();
    print(QStringLiteral("open %1 asset rows through the server: %2 ms").arg(remoteRows).arg(remoteMs));
    print(QStringLiteral("open %1 asset rows with SQLite in-process: %2 ms").arg(directRows).arg(directMs));
    print(QStringLiteral("server/direct ratio: %1").arg(double(remoteMs) / qMax<qint64>(1, directMs), 0, 'f', 2));
    direct.reset();

    std::vector<std::unique_ptr<RemoteClient>> idle;
    for (int i = 0; i < 200; ++i)
        idle.push_back(server.connectToAccountSet());
    print(QStringLiteral("server resident memory with 200 idle sessions: %1 MiB")
              .arg(residentKiB(server.process().processId()) / 1024.0, 0, 'f', 1));
    return 0;
}
