// Measures the server: point queries per second on 1, 8 and 32
// connections (driven as pgbench drives them), a 100,000-row open through
// the server against SQLite in-process, and resident memory with 200 and
// 500 idle sessions. One figure per line. `--seconds S` sets each load's duration.
// With ASSET_TEST_POSTGRESQL naming a file that holds a cluster's URL (as for
// the tests labelled PostgreSQL) the server keeps its data there.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include "assetrows.h"
#include "database.h"
#include "pointload.h"
#include "sqlitestore.h"
#include "store.h"
#include "testserver.h"

namespace {

const QString Account = QStringLiteral("DataSetProvider1");
constexpr int PointKeys = 1000;
constexpr int AssetRows = 100000;
// The audit trail's cost is measured against this set, which keeps none:
// on SQLite the server starts with ASSETSERVER_BENCH_UNAUDITED_SET naming it
// (read once at its start, for this program only, and logged as a warning),
// on PostgreSQL its DH triggers are disabled.
const QString UnauditedSet = QStringLiteral("2");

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
    qputenv(storage::SqliteStore::unauditedSetVariable(), UnauditedSet.toLatin1());
    // The point load speaks plain frames, as pgbench reaches a cluster
    // without TLS; the 100,000-row open goes through RemoteClient's TLS.
    if (!server.start({QStringLiteral("--allow-plain")})) {
        print(QStringLiteral("server did not start"));
        return 1;
    }
    const quint16 port = server.port();
    auto client = server.connectToAccountSet();

    fillPointKeys(*client);
    const QStringList arguments = QCoreApplication::arguments();
    const int secondsAt = arguments.indexOf(QStringLiteral("--seconds"));
    const double seconds = secondsAt > 0 ? arguments.value(secondsAt + 1).toDouble() : 3.0;
    // --connections 8 runs one point load only (for profiling it), and
    // nothing else.
    const int connectionsAt = arguments.indexOf(QStringLiteral("--connections"));
    const QList<int> loads = connectionsAt > 0 ? QList<int>{arguments.value(connectionsAt + 1).toInt()} : QList<int>{1, 8, 32};
    for (const int connections : loads) {
        // A few client threads, as pgbench -j 2 on two cores.
        const PointLoad load{port, connections, qMin(connections, 2), PointKeys, seconds};
        print(QStringLiteral("point queries/s, %1 connection%2: %3")
                  .arg(connections)
                  .arg(connections == 1 ? QString() : QStringLiteral("s"))
                  .arg(runPointLoad(load), 0, 'f', 0));
    }
    if (connectionsAt > 0)
        return 0;

    // The audit trail's cost: the same point updates of DH in two account
    // sets made alike, set 1 recording every change and set 2 none.
    client->call(QStringLiteral("CreateZT"), {UnauditedSet});
    {
        auto unaudited = server.connectToAccountSet(UnauditedSet);
        fillPointKeys(*unaudited);
    }
    if (!server.databaseUrl().isEmpty() && !server.runAsOwner(UnauditedSet.toInt(), QStringLiteral("alter table DH disable trigger user")))
        print(QStringLiteral("the trail of set %1 could not be switched off").arg(UnauditedSet));
    PointLoad writes{port, 8, 2, PointKeys, seconds};
    writes.writes = true;
    const double with = runPointLoad(writes);
    writes.accountSet = UnauditedSet;
    const double without = runPointLoad(writes);
    print(QStringLiteral("audit trail, point writes, 8 connections: %1 per s with, %2 per s without")
              .arg(with, 0, 'f', 0)
              .arg(without, 0, 'f', 0));

    insertAssetRows(*client, AssetRows);
    const QString all = QStringLiteral("select * from T_ENTERPRISE");
    QElapsedTimer timer;
    timer.start();
    const qsizetype remoteRows = client->open(Account, all).rows.size();
    const qint64 remoteMs = timer.elapsed();
    timer.restart();
    auto direct = storage::openStore(server.root(), server.databaseUrl())->open(1);
    const qsizetype directRows = direct->query(all).rows.size();
    const qint64 directMs = timer.elapsed();
    const QString engine = server.databaseUrl().isEmpty() ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL (libpq)");
    print(QStringLiteral("open %1 asset rows through the server: %2 ms").arg(remoteRows).arg(remoteMs));
    print(QStringLiteral("open %1 asset rows with %2 in-process: %3 ms").arg(directRows).arg(engine).arg(directMs));
    print(QStringLiteral("server/direct ratio: %1").arg(double(remoteMs) / qMax<qint64>(1, directMs), 0, 'f', 2));
    direct.reset();

    std::vector<std::unique_ptr<RemoteClient>> idle;
    for (const int sessions : {200, 500}) {
        while (int(idle.size()) < sessions)
            idle.push_back(server.connectToAccountSet());
        print(QStringLiteral("server resident memory with %1 idle sessions: %2 MiB")
                  .arg(sessions)
                  .arg(residentKiB(server.process().processId()) / 1024.0, 0, 'f', 1));
    }
    return 0;
}
