#include "serverapp.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QLockFile>
#include <QObject>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <malloc.h>
#include <csignal>
#include <algorithm>
#include <sys/resource.h>
#include <sys/stat.h>

#include "auditverification.h"
#include "backupscheduler.h"
#include "certificatefingerprint.h"
#include "database.h"
#include "firststart.h"
#include "lockwaits.h"
#include "notificationchannel.h"
#include "password.h"
#include "remoteserver.h"
#include "servercontext.h"
#include "servercertificate.h"
#include "sessionloops.h"
#include "serverlog.h"
#include "serveroptions.h"
#include "shutdowncontroller.h"
#include "signalwatcher.h"
#include "statementpool.h"
#include "sitehealth.h"
#include "systemdnotifier.h"

namespace {

constexpr char DefaultAdminPassword[] = "407259";

QString alreadyRunningText()
{
    return QStringLiteral("服务器已经打开在系统托盘中!");
}

QString databaseProblemText()
{
    return QStringLiteral("数据库连接有误!");
}

// Descriptors counted for a session. A quiet one holds only its socket; one
// in use up to eleven (three databases with their journals, one more for a
// method of its own, a file transfer). Three carry every session with one
// in five in use at once; past that, opening a database fails with an error
// reply, and the server goes on.
constexpr rlim_t DescriptorsPerSession = 3;
// For the listening sockets, the log, the trace file and refusals.
constexpr rlim_t ReservedDescriptors = 128;

// Raises the descriptor limit to its hard maximum and lowers the connection
// cap to what the limit can carry.
void fitConnectionsToDescriptors(ServerLimits *limits)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    const rlim_t usable = limit.rlim_cur > ReservedDescriptors ? limit.rlim_cur - ReservedDescriptors : 0;
    const rlim_t carried = std::max<rlim_t>(1, usable / DescriptorsPerSession);
    if (rlim_t(limits->maxConnections) > carried) {
        serverWarning(QStringLiteral("descriptor limit %1 carries %2 connections, not %3")
                      .arg(limit.rlim_cur).arg(carried).arg(limits->maxConnections));
        limits->maxConnections = int(carried);
    }
}

} // namespace

int runServer(QCoreApplication &app, ServerFrontEnd *frontEnd, const ServiceStarter &startService)
{
    // Whatever the server creates (databases and their journals, uploads,
    // backup copies) is its account's alone.
    ::umask(S_IRWXG | S_IRWXO);
    // A client that vanished while its reply was written must not end the
    // server: the write fails and the session ends instead.
    ::signal(SIGPIPE, SIG_IGN);
    // Reply buffers grow to hundreds of megabytes on session threads: from
    // 1 MiB on they are mapped on their own, so growing them moves no bytes
    // and freeing them gives the memory back, instead of leaving it in each
    // thread's heap (the reply memory limit counts what is really held).
    ::mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    app.setApplicationName(QStringLiteral("assetserver"));
    installServerMessageHandler();
    ServerOptions options;
    QString error;
    if (!ServerOptions::parse(app.arguments(), QCoreApplication::applicationDirPath(), &options, &error)) {
        if (app.arguments().contains(QStringLiteral("--help"))) {
            QTextStream(stdout) << error << Qt::endl;
            return 0;
        }
        serverError(error);
        return 2;
    }
    if (options.version) {
        QTextStream(stdout) << "assetserver " << ASSET_VERSION << Qt::endl;
        return 0;
    }
    if (options.verifyAudit) {
        QTextStream out(stdout);
        return AuditVerification::report(options, out);
    }
    if (options.check) {
        QTextStream out(stdout);
        return SiteHealth::report(options, out, QDateTime::currentDateTime());
    }

    fitConnectionsToDescriptors(&options.limits);
    // A waiting writer outlasts a silent holder's bound, so it gets the lock
    // once the holder is rolled back.
    storage::setLockWaitMs(std::max(15000, options.limits.lockHolderIdleMs + 5000));
    std::unique_ptr<ServerContext> opened;
    try {
        opened = std::make_unique<ServerContext>(options.root, options.limits, options.database);
    } catch (const storage::DatabaseError &failure) {
        serverError(failure.message());
        return 1;
    }
    ServerContext &context = *opened;
    context.store->setEventLog([](const QString &line) {
        if (line.startsWith(QStringLiteral("warning:")) || line.startsWith(QStringLiteral("database connection lost")))
            serverWarning(line);
        else
            serverLog(line);
    });
    if (!options.limits.traceSqlFile.isEmpty() && !context.statements.openTrace(options.limits.traceSqlFile, &error)) {
        serverError(QStringLiteral("cannot open the SQL trace %1: %2").arg(options.limits.traceSqlFile, error));
        return 1;
    }
    const QString root = context.folder.root();
    if (!QDir().mkpath(root)) {
        serverError(QStringLiteral("cannot create the root folder %1").arg(root));
        return 1;
    }
    // One server per root folder. A lock left by a crashed server is taken
    // over (its process is gone); a live one never goes stale.
    QLockFile instanceLock(root + QStringLiteral("/assetserver.lock"));
    instanceLock.setStaleLockTime(0);
    if (!instanceLock.tryLock(0)) {
        if (instanceLock.error() != QLockFile::LockFailedError) {
            serverError(QStringLiteral("cannot create %1").arg(instanceLock.fileName()));
            return 1;
        }
        serverError(alreadyRunningText());
        if (frontEnd)
            frontEnd->tell(alreadyRunningText());
        return 1;
    }

    // From here on a signal waits for the event loop instead of killing the
    // server half-way through its start.
    SignalWatcher watcher;

    try {
        const QString adminPassword = encodePassword(QString::fromLatin1(DefaultAdminPassword), context.limits.passwordRounds);
        const QStringList created = context.store->prepare(adminPassword);
        for (const QString &database : created)
            serverLog(QStringLiteral("created %1").arg(database));
        // Once the database is there: the bound is tried on a session now.
        context.store->setTempFileLimit(options.limits.tempFileLimitMb);
    } catch (const storage::DatabaseError &failure) {
        serverError(failure.message());
        return 1;
    }

    const std::optional<ServerCertificate> certificate =
        ServerCertificate::load(root, options.certificateFile, options.keyFile, &error);
    if (!certificate) {
        serverError(error);
        return 1;
    }
    if (certificate->created())
        serverLog(QStringLiteral("created %1 and %2").arg(ServerCertificate::defaultCertificateFile(root),
                                                           ServerCertificate::defaultKeyFile(root)));
    serverLog(QStringLiteral("TLS certificate SHA-256 fingerprint %1").arg(certificateFingerprint(certificate->certificate())));
    context.tls = certificate->serverConfiguration();
    for (const QString &name : context.folder.removeUnfinishedFiles())
        serverLog(QStringLiteral("removed unfinished upload or copy DataBack/%1").arg(name));
    // Files of older servers, or copied in by hand, were readable by all.
    for (const QString &path : context.folder.restrictToOwner())
        serverWarning(QStringLiteral("cannot make %1 readable by the server's account only").arg(path));
    context.allowPlain = options.allowPlain;
    if (options.allowPlain)
        serverLog(QStringLiteral("unencrypted clients are served too (--allow-plain)"));

    // The server goes on after a first start: nothing it did needs a
    // restart, and an operator should not have to start it twice.
    const FirstStart firstStart = FirstStart::run(context.folder, *context.store, ownIpv4Address(), QDate::currentDate());
    if (firstStart.outcome == FirstStart::Outcome::Done)
        serverLog(QStringLiteral("first start: base account set dated, %1 written").arg(FirstStart::settingsFile(context.folder)));
    else if (firstStart.outcome == FirstStart::Outcome::Failed)
        serverWarning(databaseProblemText() + QStringLiteral(" (") + firstStart.error + u')');

    NotificationChannel channel;
    if (!channel.listen(options.listen, options.notifyPort)) {
        serverError(QStringLiteral("cannot listen on notification port %1: %2").arg(options.notifyPort).arg(channel.errorString()));
        return 1;
    }
    // The workstations' sessions and the phone page share the loops and the
    // pool; the pool ends first, since a job's last reply goes back to its loop.
    SessionLoops loops(context.limits.sessionLoops);
    StatementPool pool(context.limits.statementThreads);
    RemoteServer server(context, loops, pool);
    if (!server.listen(options.listen, options.port)) {
        serverError(QStringLiteral("cannot listen on port %1: %2").arg(options.port).arg(server.errorString()));
        return 1;
    }
    if (!options.configFile.isEmpty())
        serverLog(QStringLiteral("settings %1").arg(options.configFile));
    serverLog(QStringLiteral("root %1").arg(root));
    serverLog(QStringLiteral("notification channel on %1:%2").arg(channel.serverAddress().toString()).arg(channel.serverPort()));
    serverLog(QStringLiteral("listening on %1:%2").arg(server.serverAddress().toString()).arg(server.serverPort()));
    std::unique_ptr<QObject> service;
    if (startService) {
        error.clear();
        service = startService(context, options, loops, pool, &error);
        if (!service && !error.isEmpty()) {
            serverError(error);
            return 1;
        }
    }

    // The copies run on their own thread: a large account set takes a while.
    QThread backupThread;
    auto *backups = new BackupScheduler(*context.store, context.folder, options.backups);
    backups->moveToThread(&backupThread);
    QObject::connect(&backupThread, &QThread::finished, backups, &QObject::deleteLater);
    backupThread.start();
    QMetaObject::invokeMethod(backups, &BackupScheduler::start);
    if (options.backups.time.isValid())
        serverLog(QStringLiteral("automatic backups at %1 into %2, keeping %3 daily and %4 weekly")
                      .arg(options.backups.time.toString(QStringLiteral("HH:mm")), BackupScheduler::autoDir(context.folder))
                      .arg(options.backups.daily)
                      .arg(options.backups.weekly));
    SystemdNotifier::ready(QStringLiteral("listening on port %1").arg(server.serverPort()));

    ShutdownController shutdown(context.clients, &channel, options.shutdownWaitSeconds);
    // exit(), not quit(): a GUI application's quit() asks every window to
    // close first, and the console refuses.
    QObject::connect(&shutdown, &ShutdownController::finished, &app, [] { QCoreApplication::exit(0); },
                     Qt::QueuedConnection);

    QObject::connect(&watcher, &SignalWatcher::terminationRequested, &shutdown, [&](int number) {
        if (!shutdown.hasStarted()) {
            serverLog(QStringLiteral("signal %1: shutting down").arg(number));
            // systemctl stop waits while the clients are warned.
            SystemdNotifier::stopping(QStringLiteral("clients warned, shutting down"));
            SystemdNotifier::extendStop(options.shutdownWaitSeconds + 30);
            shutdown.requestShutdown();
        } else {
            // Sessions still end through stopSessions(), so whatever a
            // client left uncommitted is rolled back.
            serverLog(QStringLiteral("signal %1 again: ending at once").arg(number));
            shutdown.endNow();
        }
    });

    std::unique_ptr<QObject> console;
    if (frontEnd) {
        console = frontEnd->open(context, shutdown);
        if (firstStart.outcome == FirstStart::Outcome::Failed)
            QTimer::singleShot(0, console.get(), [frontEnd] { frontEnd->tell(databaseProblemText()); });
    }

    const int code = app.exec();
    backupThread.quit();
    backupThread.wait();
    console.reset();
    service.reset();
    channel.close();
    server.close();
    server.stopSessions();
    serverLog(QStringLiteral("stopped"));
    return code;
}
