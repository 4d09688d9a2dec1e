// The server's own daily copies: when they are made, which are kept, what a
// failure leaves, with a clock the test moves, on a real server's databases.
// Also what the systemd service relies on: the settings file (--config),
// the health report (--check) and the readiness and stopping notices.
#include <QtTest>

#include <csignal>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "backupscheduler.h"
#include "datafolder.h"
#include "store.h"
#include "testserver.h"

namespace {

// Pins every date to 2026, whose weekdays the rows below rely on; for example 2026-12-13 is a
// Sunday and 2026-12-12 a Saturday.
QDate day(int month, int dayOfMonth)
{
    return QDate(2026, month, dayOfMonth);
}

// Every day from `first` to `last`, newest first.
QList<QDate> daysBetween(const QDate &first, const QDate &last)
{
    QList<QDate> days;
    // Counts down from `last` and stops once `d` falls before `first`, so daysBetween(12-07,
    // 12-13) gives seven dates from 12-13 down to 12-07, and a `first` after `last` gives an empty
    // list.
    for (QDate d = last; d >= first; d = d.addDays(-1))
        days.append(d);
    return days;
}

// Counts the log database's LogFile rows whose Ting column equals `action`. The action is placed
// into the SQL text as a quoted literal. When the query returns no rows, value(0).value(0) yields
// an empty QVariant and the count reads 0.
int logRows(storage::Store &store, const QString &action)
{
    // Opens a new connection to the log database on each call; the unique_ptr closes it when the
    // function returns.
    const std::unique_ptr<storage::Connection> log = store.open(storage::Store::Log);
    return log->query(QStringLiteral("select count(*) from LogFile where Ting = '%1'").arg(action)).rows.value(0).value(0).toInt();
}

// Runs the server program on its own and returns its exit code; *output
// gets what it printed. With `asUser` it runs as that user (the test runs
// as root).
int runProgram(const QStringList &arguments, QString *output, uid_t asUser = 0)
{
    QProcess process;
    // Stdout and stderr are merged, so `output` holds error lines as well as normal ones, in the
    // order they were written.
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (asUser != 0) {
        // Runs in the child after fork and before exec. The group is dropped first because after
        // setuid the process could no longer change its group. The same number serves as both uid
        // and gid, and exit code 99 marks a failed switch.
        process.setChildProcessModifier([asUser] {
            if (::setgid(asUser) != 0 || ::setuid(asUser) != 0)
                ::_exit(99);
        });
    }
    process.start(TestServer::program(), arguments);
    // A run that lasts more than a minute returns -1 without filling `output`.
    if (!process.waitForFinished(60000))
        return -1;
    *output = QString::fromUtf8(process.readAll());
    // A crash also returns -1, so callers comparing with 0, 1 or 2 only match a normal exit.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// systemd's notification socket, as the service manager holds it.
class NotifySocket
{
public:
    // A datagram socket matches the notices systemd's protocol sends. CLOEXEC keeps the socket out
    // of processes the test starts. qstrncpy cuts the path to fit sun_path and always ends it with
    // a zero byte. bind creates the socket file, so it fails if `path` already exists.
    explicit NotifySocket(const QString &path) : m_fd(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = path.toLocal8Bit();
        qstrncpy(address.sun_path, name.constData(), sizeof address.sun_path);
        // m_bound stays false when either socket() or bind() failed; the test checks it before
        // starting the server.
        m_bound = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    ~NotifySocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isBound() const { return m_bound; }
    // The next notice; empty when none comes within `timeoutMs`.
    QString next(int timeoutMs = 20000)
    {
        pollfd waiting{m_fd, POLLIN, 0};
        // poll returns 0 on a timeout and -1 on an error; both give an empty string, just as a
        // missing notice does.
        if (::poll(&waiting, 1, timeoutMs) != 1)
            return {};
        char buffer[4096];
        // Each recv takes exactly one datagram, that is, one notice. Anything past 4096 bytes is
        // lost, and a return of 0 or -1 gives an empty string.
        const ssize_t size = ::recv(m_fd, buffer, sizeof buffer, 0);
        return size > 0 ? QString::fromUtf8(buffer, size) : QString();
    }

private:
    // -1 when socket() failed; the destructor closes only a real descriptor.
    int m_fd;
    bool m_bound = false;
};

} // namespace

// QtTest runs the private slots in the order they are declared, and each slot ending in _data
// supplies the rows for the test of the same name.
class TestBackupSchedule : public QObject
{
    Q_OBJECT

private slots:
    void keptDays_data();
    void keptDays();
    void copiesOncePerDayAndKeepsTheSchedule();
    void startedAfterTheTimeWaitsForTheNextDay();
    void failedCopyIsLoggedAndRemembered();
    void settingsFileGivesOptionsTheCommandLineWins();
    void badSettingsFileIsRefused_data();
    void badSettingsFileIsRefused();
    void badCommandLineValueIsNamed_data();
    void badCommandLineValueIsNamed();
    void versionAndHelp_data();
    void versionAndHelp();
    void checkReportsBackupsAndTheirAge();
    void checkCountsTheLastAutomaticBackup_data();
    void checkCountsTheLastAutomaticBackup();
    void logLinesCarryTheJournalsPriority();
    void tellsSystemdReadyAndStopping();
};

void TestBackupSchedule::keptDays_data()
{
    // `days` lists the existing copies newest first, `daily` and `weekly` are how many of each to
    // keep, and `kept` is the expected result, also newest first.
    QTest::addColumn<QList<QDate>>("days");
    QTest::addColumn<int>("daily");
    QTest::addColumn<int>("weekly");
    QTest::addColumn<QList<QDate>>("kept");

    // 2026-12-13 is a Sunday; weeks start on Monday.
    QTest::newRow("seven daily, four weekly Sundays")
        << daysBetween(day(11, 1), day(12, 13)) << 7 << 4
        << (daysBetween(day(12, 7), day(12, 13)) + QList<QDate>{day(12, 6), day(11, 29), day(11, 22), day(11, 15)});
    // Copies on 12-01..12-16 with 2 daily and 2 weekly. The dailies are 12-16 and 12-15, which
    // fall in the week starting Monday 12-14, so that week uses up no weekly slot. The two weekly
    // copies are 12-13 and 12-06, the Sundays that end the two weeks before.
    QTest::newRow("the week of the daily copies is not kept twice")
        << daysBetween(day(12, 1), day(12, 16)) << 2 << 2
        << QList<QDate>{day(12, 16), day(12, 15), day(12, 13), day(12, 6)};
    QTest::newRow("no weekly copies") << daysBetween(day(12, 1), day(12, 10)) << 3 << 0
                                      << QList<QDate>{day(12, 10), day(12, 9), day(12, 8)};
    // One daily copy, 12-16. The weekly copies are the newest copy in each earlier week that has
    // one: 12-02 stands for the week 11-30..12-06, 11-18 for 11-16..11-22, and 10-01 for its own
    // week. Weeks with no copy at all take no slot.
    QTest::newRow("gaps: the newest copy of a week stands for it")
        << QList<QDate>{day(12, 16), day(12, 2), day(11, 30), day(11, 18), day(11, 17), day(10, 1)} << 1 << 3
        << QList<QDate>{day(12, 16), day(12, 2), day(11, 18), day(10, 1)};
    // With fewer copies than both limits allow, every copy is kept.
    QTest::newRow("fewer copies than kept") << QList<QDate>{day(12, 3), day(12, 1)} << 7 << 4
                                            << QList<QDate>{day(12, 3), day(12, 1)};
}

void TestBackupSchedule::keptDays()
{
    QFETCH(QList<QDate>, days);
    QFETCH(int, daily);
    QFETCH(int, weekly);
    QFETCH(QList<QDate>, kept);
    // keptDays is static and works on dates alone, so these rows need no server.
    QCOMPARE(BackupScheduler::keptDays(days, daily, weekly), kept);
}

void TestBackupSchedule::copiesOncePerDayAndKeepsTheSchedule()
{
    TestServer server;
    QVERIFY(server.start());
    const std::unique_ptr<storage::Store> store = storage::openStore(server.root(), server.databaseUrl());
    const DataFolder folder(server.root());
    // The clock starts at 01:00, before the 02:00 copy time. Because the scheduler's clock lambda
    // captures `now` by reference, each assignment to `now` below moves the scheduler's time.
    QDateTime now(day(12, 1), QTime(1, 0));
    // The schedule copies at 02:00 and keeps three daily copies and one weekly copy, as the
    // copyDays check further down shows.
    BackupScheduler scheduler(*store, folder, BackupSchedule{QTime(2, 0), 3, 1}, [&now] { return now; });
    QSignalSpy copied(&scheduler, &BackupScheduler::copied);
    // A copy cut off when the server stopped on an earlier night.
    const QString leftover = server.root() + QStringLiteral("/DataBack/auto/2026-11-30.part");
    QVERIFY(QDir().mkpath(leftover));
    QFile half(leftover + QStringLiteral("/tvk_jxc1.mdb"));
    QVERIFY(half.open(QIODevice::WriteOnly));
    half.close();

    // For each day: at 01:59 nothing is due, at 02:00 a copy is made and runIfDue returns true,
    // and at 14:00 that day's copy is not repeated. Twelve days give twelve copied signals and
    // twelve success log rows.
    for (QDate d = day(12, 1); d <= day(12, 12); d = d.addDays(1)) {
        now = QDateTime(d, QTime(1, 59));
        QVERIFY(!scheduler.runIfDue());
        now = QDateTime(d, QTime(2, 0));
        QVERIFY2(scheduler.runIfDue(), qPrintable(d.toString()));
        now = QDateTime(d, QTime(14, 0));
        QVERIFY(!scheduler.runIfDue());
    }
    QCOMPARE(copied.size(), 12);
    const QString autoDir = server.root() + QStringLiteral("/DataBack/auto");
    // Three daily; 12-12 is a Saturday, so the week before ends on 12-06.
    QCOMPARE(BackupScheduler::copyDays(autoDir), (QList<QDate>{day(12, 12), day(12, 11), day(12, 10), day(12, 6)}));
    const QDir newest(autoDir + QStringLiteral("/2026-12-12"));
    // Each day's folder holds the log database and the account sets' databases, sorted by name.
    QCOMPARE(newest.entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("LogFile.mdb"), QStringLiteral("tvk_jxc0.mdb"), QStringLiteral("tvk_jxc1.mdb")}));
    QString why;
    // The copy must open as an account set; `why` carries the reason when it does not.
    QVERIFY2(storage::isAccountSetFile(newest.filePath(QStringLiteral("tvk_jxc1.mdb")), &why), qPrintable(why));
    QCOMPARE(logRows(*store, QStringLiteral("自动备份")), 12);
    QVERIFY(QDir(autoDir).entryList({QStringLiteral("*.part")}, QDir::Dirs).isEmpty());

    // The restore screen lists the account sets' copies and takes one by its path.
    auto client = server.connectToAccountSet();
    // Only the tvk_jxc1.mdb of each kept day is offered, as a path relative to the root, newest
    // day first.
    QCOMPARE(client->call(QStringLiteral("AutoBackups")).toArray().toVariantList(),
             (QVariantList{QStringLiteral("DataBack/auto/2026-12-12/tvk_jxc1.mdb"), QStringLiteral("DataBack/auto/2026-12-11/tvk_jxc1.mdb"),
                           QStringLiteral("DataBack/auto/2026-12-10/tvk_jxc1.mdb"), QStringLiteral("DataBack/auto/2026-12-06/tvk_jxc1.mdb")}));
    // remoteError gives an empty string when the call raises no remote error, so this asserts that
    // restoring a kept copy into account set 2 succeeds.
    QCOMPARE(remoteError([&] {
                 client->call(QStringLiteral("SetRecvert"), {QStringLiteral("DataBack/auto/2026-12-10/tvk_jxc1.mdb"),
                                                             QStringLiteral("2")});
             }),
             QString());
    QVERIFY(server.hasDatabase(2));
}

void TestBackupSchedule::startedAfterTheTimeWaitsForTheNextDay()
{
    TestServer server;
    QVERIFY(server.start());
    const std::unique_ptr<storage::Store> store = storage::openStore(server.root(), server.databaseUrl());
    // The server "starts" at 10:00, after the default schedule's time for that day has passed.
    QDateTime now(day(12, 1), QTime(10, 0));
    BackupScheduler scheduler(*store, DataFolder(server.root()), BackupSchedule{}, [&now] { return now; });
    now = now.addSecs(60);
    // One minute later nothing is due: a start after the time does not make up for the day's
    // missed copy.
    QVERIFY(!scheduler.runIfDue());
    now = QDateTime(day(12, 2), QTime(2, 1));
    // 02:01 on the next day is still due, because a copy time that has already passed that day
    // counts.
    QVERIFY(scheduler.runIfDue());
    QCOMPARE(BackupScheduler::copyDays(server.root() + QStringLiteral("/DataBack/auto")), QList<QDate>{day(12, 2)});
    // A schedule without a time makes nothing.
    BackupSchedule off;
    // An invalid QTime switches copying off. This second scheduler shares the same store and
    // folder as the first.
    off.time = QTime();
    BackupScheduler idle(*store, DataFolder(server.root()), off, [&now] { return now; });
    now = QDateTime(day(12, 3), QTime(3, 0));
    QVERIFY(!idle.runIfDue());
}

void TestBackupSchedule::failedCopyIsLoggedAndRemembered()
{
    TestServer server;
    QVERIFY(server.start());
    const std::unique_ptr<storage::Store> store = storage::openStore(server.root(), server.databaseUrl());
    const DataFolder folder(server.root());
    // A file where the copies' folder belongs.
    QVERIFY(QDir().mkpath(folder.backupDir()));
    QFile blocker(BackupScheduler::autoDir(folder));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QDateTime now(day(12, 1), QTime(1, 0));
    BackupScheduler scheduler(*store, folder, BackupSchedule{}, [&now] { return now; });
    QSignalSpy failed(&scheduler, &BackupScheduler::failed);
    now = QDateTime(day(12, 1), QTime(2, 0));
    // runIfDue returns true because a copy was attempted, even though the attempt failed.
    QVERIFY(scheduler.runIfDue());
    QCOMPARE(failed.size(), 1);
    QCOMPARE(logRows(*store, QStringLiteral("自动备份失败")), 1);
    QCOMPARE(logRows(*store, QStringLiteral("自动备份")), 0);
    // The failure file remains after the attempt, so a later process, such as the --check run
    // below, can report the failure.
    QVERIFY(QFileInfo::exists(BackupScheduler::failureFile(folder)));
    // Tried once that day, not every minute.
    now = now.addSecs(60);
    // At 02:01 on the same day nothing is tried again: one failed attempt uses up that day.
    QVERIFY(!scheduler.runIfDue());

    QString output;
    QStringList check{QStringLiteral("--root"), server.root(), QStringLiteral("--check")};
    // The database URL is passed only when the fixture runs on PostgreSQL; an empty URL means the
    // SQLite backend.
    if (!server.databaseUrl().isEmpty())
        check << QStringLiteral("--database") << server.databaseUrl();
    // Exit code 1 marks an unhealthy site; the report gives the time of the failed attempt.
    QCOMPARE(runProgram(check, &output), 1);
    QVERIFY2(output.contains(QStringLiteral("last automatic backup failed: 2026-12-01 02:00:00")), qPrintable(output));

    // Administrators hear of it when they sign in.
    auto client = server.connectToAccountSet();
    // The failure text returned to the client contains the directory-creation error from the
    // failed copy.
    QVERIFY(client->call(QStringLiteral("AutoBackupFailure")).toString().contains(QStringLiteral("无法创建目录")));

    // The next day's copy succeeds and the failure is forgotten.
    QVERIFY(QFile::remove(BackupScheduler::autoDir(folder)));
    now = QDateTime(day(12, 2), QTime(2, 0));
    QVERIFY(scheduler.runIfDue());
    QCOMPARE(failed.size(), 1);
    QVERIFY(!QFileInfo::exists(BackupScheduler::failureFile(folder)));
    QCOMPARE(client->call(QStringLiteral("AutoBackupFailure")).toString(), QString());
    QCOMPARE(logRows(*store, QStringLiteral("自动备份")), 1);
}

void TestBackupSchedule::settingsFileGivesOptionsTheCommandLineWins()
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("assetserver.conf"));
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The fixture's --root and --port come after the file and win.
    file.write("# site settings\n"
               "root = /nonexistent/varnel\n"
               "port = 1\n"
               "backup-time = 03:30   # before the night's batch jobs\n"
               "backup-daily = 5\n"
               // Up to an hour; 30 was once refused as over the bound.
               "lock-holder-idle = 30\n"
               "; a switch\n"
               "allow-plain = yes\n"
               "trace-sql =\n");
    file.close();
    TestServer server;
    // The file sets backup-daily to 5, but --backup-daily 9 given on the command line takes
    // precedence, as the "keeping 9 daily" line confirms. Weekly is not set anywhere, so the
    // default of 4 shows.
    QVERIFY(server.start({QStringLiteral("--config"), config, QStringLiteral("--backup-daily"), QStringLiteral("9")}));
    QVERIFY(server.waitForOutput(QStringLiteral("automatic backups at 03:30")));
    QVERIFY2(server.output().contains(QStringLiteral("keeping 9 daily and 4 weekly")), qPrintable(server.output()));
    QVERIFY(server.output().contains(QStringLiteral("unencrypted clients are served too")));
    // The fixture's own root replaces the file's /nonexistent/varnel, and the next check shows the
    // fixture's port replacing port 1.
    QVERIFY(server.output().contains(QStringLiteral("root ") + server.root()));
    QVERIFY(server.output().contains(QStringLiteral("settings ") + config));
    QVERIFY(server.port() != 1);
}

void TestBackupSchedule::badSettingsFileIsRefused_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown name") << QByteArray("port = 211\nbackup-hour = 2\n") << QStringLiteral(":2: unknown setting backup-hour");
    QTest::newRow("no equals sign") << QByteArray("headless\n") << QStringLiteral(":1: expected name = value");
    QTest::newRow("switch with a value") << QByteArray("headless = maybe\n") << QStringLiteral(":1: headless takes yes or no");
    QTest::newRow("bad time") << QByteArray("port = 2110\nbackup-time = 25:00\n")
                              << QStringLiteral(":2: backup-time must be HH:MM or off (25:00)");
    // check is accepted only on the command line; in the settings file it is an unknown name.
    QTest::newRow("not in the file") << QByteArray("check = yes\n") << QStringLiteral(":1: unknown setting check");
    QTest::newRow("port not a number") << QByteArray("# site\nport = abc\n")
                                       << QStringLiteral(":2: port must be a port number from 0 to 65535 (abc)");
    // The trailing comment is stripped before the value is checked, so the message names 70000
    // alone.
    QTest::newRow("port too large, after a comment") << QByteArray("port = 70000   # the site's port\n")
                                                     << QStringLiteral(":1: port must be a port number from 0 to 65535 (70000)");
    QTest::newRow("no daily copies") << QByteArray("backup-daily = 0\n")
                                     << QStringLiteral(":1: backup-daily must be a whole number from 1 to 1000 (0)");
    QTest::newRow("a limit") << QByteArray("max-connections = many\n")
                             << QStringLiteral(":1: max-connections must be a whole number of at least 1 (many)");
    QTest::newRow("seconds") << QByteArray("lock-holder-idle = 3601\n")
                             << QStringLiteral(":1: lock-holder-idle must be a whole number from 1 to 3600 (3601)");
    QTest::newRow("address") << QByteArray("listen = 10.0.0.300\n")
                             << QStringLiteral(":1: listen must be an IP address (10.0.0.300)");
    QTest::newRow("database") << QByteArray("database = mysql://x\n")
                              << QStringLiteral(":1: database must be a postgresql:// URL (mysql://x)");
    // The command line wins, but the file's wrong value is still named.
    QTest::newRow("overridden on the command line") << QByteArray("backup-weekly = -1\n")
                                                    << QStringLiteral(":1: backup-weekly must be a whole number from 0 to 1000 (-1)");
}

void TestBackupSchedule::badSettingsFileIsRefused()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("assetserver.conf"));
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();
    QString output;
    // Exit code 2 means bad settings. --headless is passed for every row, so only the settings
    // file's content decides the outcome.
    QCOMPARE(runProgram({QStringLiteral("--config"), config, QStringLiteral("--root"), dir.path(), QStringLiteral("--headless"),
                         QStringLiteral("--backup-weekly"), QStringLiteral("2")},
                        &output),
             2);
    // One line naming the file and the line, no usage text.
    QCOMPARE(output.trimmed(), QStringLiteral("assetserver: ") + config + message);
    // The refusal happens before the site is set up: no data folder is created under the root.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("data"))));
}

void TestBackupSchedule::badCommandLineValueIsNamed_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("port") << QStringList{QStringLiteral("--port"), QStringLiteral("abc")}
                          << QStringLiteral("--port must be a port number from 0 to 65535 (abc)");
    QTest::newRow("time") << QStringList{QStringLiteral("--backup-time=7")}
                          << QStringLiteral("--backup-time must be HH:MM or off (7)");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--prot"), QStringLiteral("2110")}
                                    << QStringLiteral("Unknown option 'prot'. (assetserver --help lists the options)");
}

void TestBackupSchedule::badCommandLineValueIsNamed()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QString output;
    // Each row gives the same exit code 2 as a bad settings file, and a single line naming the
    // option instead of a line number.
    QCOMPARE(runProgram(QStringList{QStringLiteral("--root"), dir.path()} + arguments, &output), 2);
    QCOMPARE(output.trimmed(), QStringLiteral("assetserver: ") + message);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("data"))));
}

void TestBackupSchedule::versionAndHelp_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("printed");
    // ASSET_VERSION is pasted into the literal, so --version must print exactly one line: the
    // program name and the build's version.
    QTest::newRow("--version") << QStringLiteral("--version") << QStringLiteral("assetserver " ASSET_VERSION "\n");
    QTest::newRow("--help") << QStringLiteral("--help") << QStringLiteral("--backup-time <HH:MM>");
}

void TestBackupSchedule::versionAndHelp()
{
    QFETCH(QString, option);
    QFETCH(QString, printed);
    QTemporaryDir dir;
    QString output;
    // --version and --help both exit with 0 and, like a refused setting, create no data folder.
    QCOMPARE(runProgram({QStringLiteral("--root"), dir.path(), option}, &output), 0);
    if (option == u"--version")
        QCOMPARE(output, printed);
    else
        QVERIFY2(output.contains(printed), qPrintable(output));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("data"))));
}

void TestBackupSchedule::checkReportsBackupsAndTheirAge()
{
    TestServer server;
    QVERIFY(server.start());
    QStringList check{QStringLiteral("--root"), server.root(), QStringLiteral("--check")};
    if (!server.databaseUrl().isEmpty())
        check << QStringLiteral("--database") << server.databaseUrl();
    QString output;
    // A new site with no backup at all fails the check with exit code 1.
    QCOMPARE(runProgram(check, &output), 1);
    QVERIFY2(output.contains(QStringLiteral("last backup none")), qPrintable(output));
    QVERIFY(output.contains(QStringLiteral("certificate SHA-256: ") + server.certificateFingerprint()));
    QVERIFY(output.contains(server.databaseUrl().isEmpty() ? QStringLiteral("backend: SQLite") : QStringLiteral("backend: PostgreSQL")));
    QVERIFY(output.contains(QStringLiteral("account set 1 ")));

    // A workstation's backup counts.
    auto client = server.connectToAccountSet();
    // BackUp_Data returns the copy's bytes to the client, and the check below finds the same copy
    // in DataBack/tvk_jxc1.mdb.
    QVERIFY(!client->call(QStringLiteral("BackUp_Data"), {QStringLiteral("1")}).toByteArray().isEmpty());
    QCOMPARE(runProgram(check, &output), 0);
    QVERIFY2(output.contains(QStringLiteral("min ago, DataBack/tvk_jxc1.mdb)")), qPrintable(output));

    // Three days old is too old.
    QFile copy(server.root() + QStringLiteral("/DataBack/tvk_jxc1.mdb"));
    // setFileTime works only on an open file, so the copy is opened just to set its time back by
    // three days.
    QVERIFY(copy.open(QIODevice::ReadWrite));
    QVERIFY(copy.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    copy.close();
    // The age comes from the file's modification time; three days is past the two-day limit.
    QCOMPARE(runProgram(check, &output), 1);
    QVERIFY2(output.contains(QStringLiteral("(3 days ago, DataBack/tvk_jxc1.mdb) older than two days")), qPrintable(output));
}

void TestBackupSchedule::checkCountsTheLastAutomaticBackup_data()
{
    QTest::addColumn<QString>("night");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("said");
    // Every row has a workstation's copy of a minute ago: fresh, yet the
    // site is not sound when the night's copy failed.
    QTest::newRow("no automatic backup yet") << QString() << 0 << QStringLiteral("min ago, DataBack/tvk_jxc1.mdb)");
    QTest::newRow("the night failed, its notice written") << QStringLiteral("failed") << 1
                                                          << QStringLiteral("last automatic backup failed: 2026-12-01 02:00:00 无法创建目录");
    // With the failure file deleted, the check still finds the failure and still fails with exit
    // code 1.
    QTest::newRow("the night failed, no notice could be written") << QStringLiteral("failed, notice lost") << 1
                                                                  << QStringLiteral("无法创建目录");
    // A good copy on the following night clears the failure, and the check passes with exit code
    // 0.
    QTest::newRow("a failed night, then a good one") << QStringLiteral("failed, then copied") << 0
                                                     << QStringLiteral("account set 1 ");
    QTest::newRow("DataBack cannot be read") << QStringLiteral("unreadable") << 1
                                             << QStringLiteral("DataBack cannot be read, its copies are unknown: ");
}

void TestBackupSchedule::checkCountsTheLastAutomaticBackup()
{
    QFETCH(QString, night);
    QFETCH(int, code);
    QFETCH(QString, said);
    TestServer server;
    QVERIFY(server.start());
    auto client = server.connectToAccountSet();
    // Every row starts from a workstation copy made a moment ago, so the age limit alone never
    // fails the check.
    QVERIFY(!client->call(QStringLiteral("BackUp_Data"), {QStringLiteral("1")}).toByteArray().isEmpty());
    const DataFolder folder(server.root());

    // Covers the three rows whose night value starts with "failed".
    if (night.startsWith(QStringLiteral("failed"))) {
        const std::unique_ptr<storage::Store> store = storage::openStore(server.root(), server.databaseUrl());
        // DataBack already exists from the workstation's copy, so the blocking file can be created
        // directly in it.
        QFile blocker(BackupScheduler::autoDir(folder));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QDateTime now(day(12, 1), QTime(1, 0));
        BackupScheduler scheduler(*store, folder, BackupSchedule{}, [&now] { return now; });
        now = QDateTime(day(12, 1), QTime(2, 0));
        QVERIFY(scheduler.runIfDue());
        QVERIFY(QFileInfo::exists(BackupScheduler::failureFile(folder)));
        if (night.endsWith(QStringLiteral("notice lost")))
            QVERIFY(QFile::remove(BackupScheduler::failureFile(folder)));
        if (night.endsWith(QStringLiteral("copied"))) {
            QVERIFY(QFile::remove(BackupScheduler::autoDir(folder)));
            now = QDateTime(day(12, 2), QTime(2, 0));
            QVERIFY(scheduler.runIfDue());
            QVERIFY(!QFileInfo::exists(BackupScheduler::failureFile(folder)));
        }
    }
    // Root reads any folder: the check runs as nobody then, owning the site.
    const uid_t user = ::geteuid() == 0 ? 65534 : 0;
    if (night == u"unreadable") {
        if (user != 0) {
            QProcess chown;
            // Under root, nobody must own the site, so that the check fails only on DataBack's
            // permissions and not on the rest of the root.
            chown.start(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("65534:65534"), server.root()});
            QVERIFY(chown.waitForFinished() && chown.exitCode() == 0);
        }
        // Clearing every permission bit makes DataBack unreadable, even to its owner.
        QVERIFY(QFile::setPermissions(folder.backupDir(), QFileDevice::Permissions()));
    }
    // 0x7700 is the owner's and the user's read, write and execute bits, that is, mode 0700. The
    // guard restores them whenever the function returns, including an early return from a failed
    // QVERIFY.
    const auto readable = qScopeGuard([&] { QFile::setPermissions(folder.backupDir(), QFileDevice::Permissions(0x7700)); });

    QStringList check{QStringLiteral("--root"), server.root(), QStringLiteral("--check")};
    if (!server.databaseUrl().isEmpty())
        check << QStringLiteral("--database") << server.databaseUrl();
    QString output;
    QCOMPARE(runProgram(check, &output, night == u"unreadable" ? user : 0), code);
    QVERIFY2(output.contains(said), qPrintable(output));
    // The failure line must appear exactly when the night failed and was not followed by a good
    // copy; for "failed, then copied" the code is 0 and the line is absent.
    QCOMPARE(output.contains(QStringLiteral("last automatic backup failed")), night.startsWith(QStringLiteral("failed")) && code == 1);
    if (night == u"unreadable")
        QVERIFY2(output.contains(QStringLiteral("last backup unknown (DataBack cannot be read)")), qPrintable(output));
}

void TestBackupSchedule::logLinesCarryTheJournalsPriority()
{
    // systemd names the stream it connected to the journal; the server then
    // starts each line with its priority: an error <3>, an event <6>.
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("journal"));
    // The file must exist before stat can report the device and inode that make up
    // JOURNAL_STREAM's "device:inode" value.
    QFile(log).open(QIODevice::WriteOnly);
    struct stat status{};
    QCOMPARE(::stat(QFile::encodeName(log).constData(), &status), 0);
    const QByteArray stream = QByteArray::number(quint64(status.st_dev)) + ':' + QByteArray::number(quint64(status.st_ino));
    const QString config = dir.filePath(QStringLiteral("assetserver.conf"));
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // backup-daily = 0 is refused at startup, which gives a known error line to look for.
    file.write("backup-daily = 0\n");
    file.close();

    const auto written = [&] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    const auto start = [&](QProcess &process, const QStringList &arguments, const QByteArray &journal) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("JOURNAL_STREAM"), QString::fromLatin1(journal));
        process.setProcessEnvironment(environment);
        // Stdout truncates the log on every start, so each check sees only that run's output.
        // Stderr appends, so it does not wipe what stdout wrote.
        process.setStandardOutputFile(log);
        process.setStandardErrorFile(log, QIODevice::Append);
        process.start(TestServer::program(), arguments);
    };
    const QStringList bad{QStringLiteral("--config"), config, QStringLiteral("--root"), dir.filePath(QStringLiteral("site"))};
    const QString error = QStringLiteral("assetserver: %1:1: backup-daily must be a whole number from 1 to 1000 (0)\n").arg(config);
    {
        QProcess process;
        start(process, bad, stream);
        QVERIFY(process.waitForFinished(60000));
        // JOURNAL_STREAM matches the file the output goes to, so the error line is prefixed with
        // the error priority <3>.
        QCOMPARE(written(), u"<3>" + error);
    }
    {
        // Another stream (a terminal, a file): no marks.
        QProcess process;
        // "1:2" does not match this file's device and inode, so the same error line is written
        // without a mark.
        start(process, bad, "1:2");
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(written(), error);
    }
    QProcess server;
    start(server,
          {QStringLiteral("--root"), dir.filePath(QStringLiteral("site")), QStringLiteral("--port"), QStringLiteral("0"),
           QStringLiteral("--notify-port"), QStringLiteral("0"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1"),
           QStringLiteral("--password-rounds"), QString::number(TestServer::TestPasswordRounds)},
          stream);
    // The log is polled for up to 30 seconds until the listening line appears with the <6> event
    // mark.
    QTRY_VERIFY_WITH_TIMEOUT(written().contains(QStringLiteral("<6>assetserver: listening on ")), 30000);
    server.terminate();
    QVERIFY(server.waitForFinished(30000));
    // After shutdown, no line after the first may start without a mark.
    QVERIFY2(!written().contains(QStringLiteral("\nassetserver: ")), qPrintable(written()));
}

void TestBackupSchedule::tellsSystemdReadyAndStopping()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notify"));
    // The socket is bound before the server starts, so the first notice cannot be lost.
    NotifySocket systemd(path);
    QVERIFY(systemd.isBound());
    // The server inherits NOTIFY_SOCKET only while it is being started. The variable is unset
    // right away so that servers in later tests send no notices.
    qputenv("NOTIFY_SOCKET", path.toLocal8Bit());
    TestServer server;
    const bool started = server.start();
    qunsetenv("NOTIFY_SOCKET");
    QVERIFY(started);
    // The ready notice carries the port the server actually listens on.
    QCOMPARE(systemd.next(), QStringLiteral("READY=1\nSTATUS=listening on port %1").arg(server.port()));
    // systemctl stop: SIGTERM, the console's orderly shutdown.
    server.sendSignal(SIGTERM);
    // SIGTERM brings a STOPPING notice and then a timeout extension, which the next call reads,
    // before the process exits with code 0.
    QCOMPARE(systemd.next(), QStringLiteral("STOPPING=1\nSTATUS=clients warned, shutting down"));
    QVERIFY(systemd.next().startsWith(QStringLiteral("EXTEND_TIMEOUT_USEC=")));
    QVERIFY(server.waitForExit(20000));
    QVERIFY(server.output().contains(QStringLiteral("shutdown: new logins are refused")));
    QCOMPARE(server.process().exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestBackupSchedule)
#include "tst_backupschedule.moc"
