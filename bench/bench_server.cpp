// Measures the server: point queries per second on 1, 8 and 32
// connections (driven as pgbench drives them) and their latency at 32, a
// 100,000-row open through the server against SQLite in-process, and the
// server's memory, threads and a sign-in's time with 500 and 5,000 idle
// sessions. One figure per line. `--seconds S` sets each load's duration.
// With ASSET_TEST_POSTGRESQL naming a file that holds a cluster's URL (as for
// the tests labelled PostgreSQL) the server keeps its data there.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QThread>

#include <sys/resource.h>

#include "assetrows.h"
#include "database.h"
#include "pointload.h"
#include "remoteerror.h"
#include "sqlitestore.h"
#include "store.h"
#include "testserver.h"

namespace {

const QString Account = QStringLiteral("DataSetProvider1");
constexpr int PointKeys = 1000;
constexpr int AssetRows = 100000;
constexpr int IdleSessions = 5000;
// Longer than the server lets a session be quiet before closing its databases.
constexpr int QuietSeconds = 8;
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

// This process holds one descriptor for each idle session.
void raiseDescriptorLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Signed-in TLS sessions that stay silent: what they cost the server, and
// how soon one more is signed in among them.
void measureIdleSessions(TestServer &server, const QList<int> &counts)
{
    raiseDescriptorLimit();
    std::vector<std::unique_ptr<RemoteClient>> idle;
    try {
        for (const int sessions : counts) {
            while (int(idle.size()) < sessions - 1)
                idle.push_back(server.connectToAccountSet());
            // Quiet sessions close their databases after a few seconds.
            QThread::sleep(QuietSeconds);
            QElapsedTimer signIn;
            signIn.start();
            idle.push_back(server.connectToAccountSet());
            const qint64 signInMs = signIn.elapsed();
            print(QStringLiteral("idle sessions, %1 connections: %2 MiB, %3 threads, sign-in %4 ms")
                      .arg(sessions)
                      .arg(server.processStatus("VmRSS") / 1024.0, 0, 'f', 1)
                      .arg(server.processStatus("Threads"))
                      .arg(signInMs));
        }
    } catch (const RemoteError &error) {
        print(QStringLiteral("idle sessions: session %1 not signed in: %2").arg(idle.size() + 1).arg(error.message()));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TestServer server;
    qputenv(storage::SqliteStore::unauditedSetVariable(), UnauditedSet.toLatin1());
    // The point load speaks plain frames, as pgbench reaches a cluster
    // without TLS; the 100,000-row open goes through RemoteClient's TLS.
    if (!server.start({QStringLiteral("--allow-plain"), QStringLiteral("--max-connections"),
                       QString::number(IdleSessions + 100)})) {
        print(QStringLiteral("server did not start"));
        return 1;
    }
    const quint16 port = server.port();
    const QStringList arguments = QCoreApplication::arguments();
    // --idle N measures N idle sessions only.
    const int idleAt = arguments.indexOf(QStringLiteral("--idle"));
    if (idleAt > 0) {
        measureIdleSessions(server, {arguments.value(idleAt + 1).toInt()});
        return 0;
    }
    auto client = server.connectToAccountSet();

    fillPointKeys(*client);
    const int secondsAt = arguments.indexOf(QStringLiteral("--seconds"));
    const double seconds = secondsAt > 0 ? arguments.value(secondsAt + 1).toDouble() : 3.0;
    // --connections 8 runs one point load only (for profiling it), and
    // nothing else.
    const int connectionsAt = arguments.indexOf(QStringLiteral("--connections"));
    // --writes runs the trail's point writes only.
    const bool writesOnly = arguments.contains(QStringLiteral("--writes"));
    const QList<int> loads = connectionsAt > 0 ? QList<int>{arguments.value(connectionsAt + 1).toInt()}
                             : writesOnly      ? QList<int>{}
                                               : QList<int>{1, 8, 32};
    for (const int connections : loads) {
        // A few client threads, as pgbench -j 2 on two cores.
        const PointLoad load{port, connections, qMin(connections, 2), PointKeys, seconds};
        const PointLoadResult result = runPointLoad(load);
        print(QStringLiteral("point queries/s, %1 connection%2: %3")
                  .arg(connections)
                  .arg(connections == 1 ? QString() : QStringLiteral("s"))
                  .arg(result.perSecond, 0, 'f', 0));
        if (connections == 32)
            print(QStringLiteral("point-query latency, 32 connections: median %1 ms, p99 %2 ms")
                      .arg(result.medianMs, 0, 'f', 2)
                      .arg(result.p99Ms, 0, 'f', 2));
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
    const double with = runPointLoad(writes).perSecond;
    writes.accountSet = UnauditedSet;
    const double without = runPointLoad(writes).perSecond;
    print(QStringLiteral("audit trail, point writes, 8 connections: %1 per s with, %2 per s without")
              .arg(with, 0, 'f', 0)
              .arg(without, 0, 'f', 0));
    if (writesOnly)
        return 0;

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

    measureIdleSessions(server, {500, IdleSessions});
    return 0;
}
