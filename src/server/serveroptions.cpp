#include "serveroptions.h"

#include <QCommandLineParser>

#include <algorithm>
#include <functional>
#include <limits>

#include "serverconfigfile.h"
#include "wire.h"

namespace {

// A whole number option at least `minimum`, scaled into *value.
template<typename T>
bool parseCount(const QString &text, qint64 minimum, qint64 maximum, qint64 scale, T *value)
{
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok || number < minimum || number > maximum / scale)
        return false;
    *value = T(number * scale);
    return true;
}

struct LimitOption
{
    QCommandLineOption option;
    std::function<bool(const QString &, ServerLimits *)> apply;
};

QList<LimitOption> limitOptions()
{
    constexpr qint64 IntMax = std::numeric_limits<int>::max();
    constexpr qint64 Int64Max = std::numeric_limits<qint64>::max();
    // `help` shows the default in place of %1.
    const auto make = [](const char *name, const char *help, const char *valueName,
                         std::function<bool(const QString &, ServerLimits *)> apply, auto shown) {
        return LimitOption{QCommandLineOption(QString::fromLatin1(name), QString::fromUtf8(help).arg(shown),
                                              QString::fromLatin1(valueName)),
                           std::move(apply)};
    };
    const ServerLimits d;
    return {
        make("max-connections", "Concurrent client connections (default %1).", "N",
             [](const QString &t, ServerLimits *l) { return parseCount(t, 1, IntMax, 1, &l->maxConnections); },
             d.maxConnections),
        make("greeting-timeout", "Seconds a new connection has to greet (default %1).", "SECONDS",
             [](const QString &t, ServerLimits *l) { return parseCount(t, 1, IntMax, 1000, &l->greetingTimeoutMs); },
             d.greetingTimeoutMs / 1000),
        make("max-greeting-frame", "Largest frame in bytes before the greeting (default %1).", "BYTES",
             [](const QString &t, ServerLimits *l) {
                 // Room for the greeting itself.
                 return parseCount(t, 256, qint64(std::numeric_limits<quint32>::max()), 1, &l->maxGreetingFrame);
             },
             d.maxGreetingFrame),
        make("frame-timeout", "Seconds a started frame has to complete (default %1).", "SECONDS",
             [](const QString &t, ServerLimits *l) { return parseCount(t, 1, IntMax, 1000, &l->frameTimeoutMs); },
             d.frameTimeoutMs / 1000),
        make("max-reply", "Largest reply in bytes (default %1).", "BYTES",
             [](const QString &t, ServerLimits *l) {
                 // No more than the client accepts (well within a frame's 32-bit length).
                 return parseCount(t, 1024, qint64(wire::MaxReplySize), 1, &l->maxReplyBytes);
             },
             d.maxReplyBytes),
        make("reply-memory", "Bytes all replies may hold together while built or unsent (default %1).", "BYTES",
             [](const QString &t, ServerLimits *l) { return parseCount(t, 1024 * 1024, Int64Max, 1, &l->replyMemoryBytes); },
             d.replyMemoryBytes),
        make("reply-memory-per-connection", "Bytes of reply memory one connection may hold (default %1).", "BYTES",
             [](const QString &t, ServerLimits *l) { return parseCount(t, 1024 * 1024, Int64Max, 1, &l->replyMemoryPerConnection); },
             QStringLiteral("three quarters of the reply memory")),
        make("reply-memory-per-user", "Bytes of reply memory one user's connections may hold together (default %1).", "BYTES",
             [](const QString &t, ServerLimits *l) { return parseCount(t, 1024 * 1024, Int64Max, 1, &l->replyMemoryPerUser); },
             QStringLiteral("three quarters of the reply memory")),
        make("statement-timeout", "Seconds a statement may run (default %1).", "SECONDS",
             [](const QString &t, ServerLimits *l) { return parseCount(t, 1, Int64Max, 1000, &l->statementTimeoutMs); },
             d.statementTimeoutMs / 1000),
        make("max-unsent", "Bytes of unsent replies after which a connection's requests wait (default %1).", "BYTES",
             [](const QString &t, ServerLimits *l) { return parseCount(t, 1, Int64Max, 1, &l->maxUnsentBytes); },
             d.maxUnsentBytes),
        make("idle-transaction", "Seconds a silent connection may hold a transaction open (default %1).", "SECONDS",
             [](const QString &t, ServerLimits *l) { return parseCount(t, 1, IntMax, 1000, &l->idleTransactionMs); },
             d.idleTransactionMs / 1000),
        make("lock-holder-idle", "Seconds a silent connection may hold a transaction while another waits for it (default %1).",
             "SECONDS",
             [](const QString &t, ServerLimits *l) { return parseCount(t, 1, 3600, 1000, &l->lockHolderIdleMs); },
             d.lockHolderIdleMs / 1000),
        make("temp-file-limit", "MiB of temporary files one statement may write on PostgreSQL; 0: unbounded (default %1).", "MIB",
             [](const QString &t, ServerLimits *l) { return parseCount(t, 0, Int64Max / (1024 * 1024), 1, &l->tempFileLimitMb); },
             d.tempFileLimitMb),
        make("database-sessions", "PostgreSQL sessions the connections share (default %1).", "N",
             [](const QString &t, ServerLimits *l) { return parseCount(t, 1, 10000, 1, &l->databaseSessions); },
             QStringLiteral("eight to a core")),
        make("password-rounds", "PBKDF2 rounds of a newly stored password (default %1).", "N",
             [](const QString &t, ServerLimits *l) { return parseCount(t, 1, 100000000, 1, &l->passwordRounds); },
             d.passwordRounds),
        make("sign-in-wait", "Seconds a sign-in waits after repeated failures from one address (default %1).", "SECONDS",
             [](const QString &t, ServerLimits *l) { return parseCount(t, 0, 86400, 1, &l->signInWaitSeconds); },
             d.signInWaitSeconds),
        make("sign-in-checks", "Password checks running at once; further sign-ins wait their turn (default %1).", "N",
             [](const QString &t, ServerLimits *l) { return parseCount(t, 1, 1000, 1, &l->signInChecks); },
             d.signInChecks),
        make("sign-in-checks-per-address", "Password checks of one client address running at once (default %1).", "N",
             [](const QString &t, ServerLimits *l) { return parseCount(t, 1, 1000, 1, &l->signInChecksPerAddress); },
             d.signInChecksPerAddress),
        make("max-upload", "Largest file in bytes a workstation may upload for a restore (default %1).", "BYTES",
             [](const QString &t, ServerLimits *l) { return parseCount(t, 1, Int64Max, 1, &l->maxUploadBytes); },
             d.maxUploadBytes),
        make("slow-statement", "Milliseconds above which a statement is logged; 0: none (default %1).", "MS",
             [](const QString &t, ServerLimits *l) { return parseCount(t, 0, Int64Max, 1, &l->slowStatementMs); },
             d.slowStatementMs),
    };
}

bool parsePort(const QString &text, quint16 *port)
{
    bool ok = false;
    const uint value = text.toUInt(&ok);
    if (!ok || value > 65535)
        return false;
    *port = quint16(value);
    return true;
}

// The value of --config on the command line, empty when not given.
QString configArgument(const QStringList &arguments)
{
    const QString prefix = QStringLiteral("--config=");
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i) == u"--")
            break;
        if (arguments.at(i) == u"--config" && i + 1 < arguments.size())
            return arguments.at(i + 1);
        if (arguments.at(i).startsWith(prefix))
            return arguments.at(i).mid(prefix.size());
    }
    return {};
}

// The settings file as command-line options, to go before the real ones.
// An empty value leaves the default; a switch takes yes or no.
bool configArguments(const QString &path, const QList<QCommandLineOption> &known, QStringList *arguments,
                     QString *error)
{
    QList<ServerConfigFile::Entry> entries;
    if (!ServerConfigFile::read(path, &entries, error))
        return false;
    static const QStringList notInFile{QStringLiteral("config"), QStringLiteral("check"), QStringLiteral("verify-audit"),
                                       QStringLiteral("help")};
    for (const ServerConfigFile::Entry &entry : entries) {
        const auto option = std::find_if(known.begin(), known.end(), [&](const QCommandLineOption &o) {
            return o.names().contains(entry.name);
        });
        if (option == known.end() || notInFile.contains(entry.name)) {
            *error = QStringLiteral("%1:%2: unknown setting %3").arg(path).arg(entry.line).arg(entry.name);
            return false;
        }
        if (option->valueName().isEmpty()) {
            const QString yes = entry.value.toLower();
            if (yes == u"yes" || yes == u"true" || yes == u"1")
                arguments->append(u"--" + entry.name);
            else if (!(yes == u"no" || yes == u"false" || yes == u"0" || yes.isEmpty())) {
                *error = QStringLiteral("%1:%2: %3 takes yes or no").arg(path).arg(entry.line).arg(entry.name);
                return false;
            }
        } else if (!entry.value.isEmpty()) {
            arguments->append(u"--" + entry.name + u'=' + entry.value);
        }
    }
    return true;
}

} // namespace

bool ServerOptions::parse(const QStringList &arguments, const QString &defaultRoot,
                          ServerOptions *options, QString *error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Varnel固定资产服务端"));
    parser.addHelpOption();
    const QCommandLineOption root(QStringLiteral("root"),
                                  QStringLiteral("Root folder holding data/ and DataBack/ (default: the program's folder)."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("TCP port for clients (default 211; 0 picks a free one)."),
                                  QStringLiteral("N"), QStringLiteral("211"));
    const QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("Address to listen on (default: all)."),
                                    QStringLiteral("ADDR"));
    const QCommandLineOption notifyPort(QStringLiteral("notify-port"),
                                        QStringLiteral("TCP port of the shutdown notification channel (default 7477)."),
                                        QStringLiteral("N"), QStringLiteral("7477"));
    const QCommandLineOption headless(QStringLiteral("headless"), QStringLiteral("Run without any window; log to stdout."));
    // Hidden: tests and impatient sites shorten the clients' 60 seconds.
    QCommandLineOption shutdownWait(QStringLiteral("shutdown-wait"),
                                    QStringLiteral("Seconds an orderly shutdown waits for clients (default 60)."),
                                    QStringLiteral("SECONDS"), QStringLiteral("60"));
    shutdownWait.setFlags(QCommandLineOption::HiddenFromHelp);
    // Hidden: tests fill a database with it.
    QCommandLineOption maxPages(QStringLiteral("max-database-pages"),
                                QStringLiteral("Page cap on client database connections."), QStringLiteral("N"));
    maxPages.setFlags(QCommandLineOption::HiddenFromHelp);
    const QCommandLineOption traceSql(QStringLiteral("trace-sql"),
                                      QStringLiteral("Append every statement executed to FILE (for diagnosis)."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption certificate(QStringLiteral("certificate"),
                                         QStringLiteral("TLS certificate to present, PEM (default: server.crt in the root folder, made at the first start)."),
                                         QStringLiteral("FILE"));
    const QCommandLineOption privateKey(QStringLiteral("private-key"),
                                        QStringLiteral("Unencrypted PEM key of --certificate (default: server.key in the root folder)."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption allowPlain(QStringLiteral("allow-plain"),
                                        QStringLiteral("Also serve clients that do not encrypt (while a site moves its workstations over)."));
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("Keep the databases in PostgreSQL (postgresql://...) instead of root/data."),
                                      QStringLiteral("URL"));
    const QCommandLineOption config(QStringLiteral("config"),
                                    QStringLiteral("Settings file, name = value a line (the long options); the command line wins."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption check(QStringLiteral("check"),
                                   QStringLiteral("Print the site's health (account sets, backups, certificate) and exit; "
                                                  "non-zero when a backup is older than two days."));
    const QCommandLineOption verifyAudit(QStringLiteral("verify-audit"),
                                         QStringLiteral("Walk every account set's audit trail and exit; 1 when a record "
                                                        "does not hold."));
    const QCommandLineOption backupTime(QStringLiteral("backup-time"),
                                        QStringLiteral("Time of day of the automatic copies in DataBack/auto, HH:MM or off (default 02:00)."),
                                        QStringLiteral("HH:MM"));
    const QCommandLineOption backupDaily(QStringLiteral("backup-daily"),
                                         QStringLiteral("Daily automatic copies kept (default 7)."), QStringLiteral("N"));
    const QCommandLineOption backupWeekly(QStringLiteral("backup-weekly"),
                                          QStringLiteral("Weekly automatic copies kept before those (default 4)."), QStringLiteral("N"));
    const QCommandLineOption webPort(QStringLiteral("web-port"),
                                     QStringLiteral("Serve the phone stock-take page over HTTPS on this port (0 picks a free one; default: off)."),
                                     QStringLiteral("N"));
    // Hidden: tests see a phone's session end.
    QCommandLineOption webSession(QStringLiteral("web-session-seconds"),
                                  QStringLiteral("Seconds an idle phone stays signed in (default 1800)."),
                                  QStringLiteral("SECONDS"), QStringLiteral("1800"));
    webSession.setFlags(QCommandLineOption::HiddenFromHelp);
    QList<QCommandLineOption> known{root, port, listen, notifyPort, headless, shutdownWait, maxPages, traceSql, certificate,
                                    privateKey, allowPlain, database, config, check, backupTime, backupDaily, backupWeekly};
    known << webPort << webSession << verifyAudit;
    const QList<LimitOption> limits = limitOptions();
    for (const LimitOption &limit : limits)
        known.append(limit.option);
    parser.addOptions(known);

    const auto fail = [&](const QString &message) {
        *error = message + u'\n' + parser.helpText();
        return false;
    };
    QStringList effective = arguments;
    const QString configFile = configArgument(arguments);
    if (!configFile.isEmpty()) {
        QStringList fromFile;
        if (!configArguments(configFile, known, &fromFile, error))
            return false;
        effective = arguments.mid(0, 1) + fromFile + arguments.mid(1);
    }
    if (!parser.parse(effective))
        return fail(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        *error = parser.helpText();
        return false;
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first()));

    ServerOptions parsed;
    parsed.root = parser.isSet(root) ? parser.value(root) : defaultRoot;
    if (!parsePort(parser.value(port), &parsed.port))
        return fail(QStringLiteral("Invalid --port: %1").arg(parser.value(port)));
    if (!parsePort(parser.value(notifyPort), &parsed.notifyPort))
        return fail(QStringLiteral("Invalid --notify-port: %1").arg(parser.value(notifyPort)));
    if (parser.isSet(listen) && !parsed.listen.setAddress(parser.value(listen)))
        return fail(QStringLiteral("Invalid --listen address: %1").arg(parser.value(listen)));
    bool waitOk = false;
    parsed.shutdownWaitSeconds = parser.value(shutdownWait).toInt(&waitOk);
    if (!waitOk || parsed.shutdownWaitSeconds < 0)
        return fail(QStringLiteral("Invalid --shutdown-wait: %1").arg(parser.value(shutdownWait)));
    parsed.headless = parser.isSet(headless);
    parsed.certificateFile = parser.value(certificate);
    parsed.keyFile = parser.value(privateKey);
    if (parsed.certificateFile.isEmpty() != parsed.keyFile.isEmpty())
        return fail(QStringLiteral("--certificate and --private-key go together"));
    parsed.allowPlain = parser.isSet(allowPlain);
    quint16 web = 0;
    if (parser.isSet(webPort)) {
        if (!parsePort(parser.value(webPort), &web))
            return fail(QStringLiteral("Invalid --web-port: %1").arg(parser.value(webPort)));
        parsed.webPort = web;
    }
    bool sessionOk = false;
    parsed.webSessionSeconds = parser.value(webSession).toInt(&sessionOk);
    if (!sessionOk || parsed.webSessionSeconds < 1)
        return fail(QStringLiteral("Invalid --web-session-seconds: %1").arg(parser.value(webSession)));
    for (const LimitOption &limit : limits) {
        const QString name = limit.option.names().first();
        if (parser.isSet(limit.option) && !limit.apply(parser.value(limit.option), &parsed.limits))
            return fail(QStringLiteral("Invalid --%1: %2").arg(name, parser.value(limit.option)));
    }
    parsed.limits.traceSqlFile = parser.value(traceSql);
    parsed.database = parser.value(database);
    if (!parsed.database.isEmpty() && !parsed.database.startsWith(QStringLiteral("postgresql://"))
        && !parsed.database.startsWith(QStringLiteral("postgres://")))
        return fail(QStringLiteral("Invalid --database: %1").arg(parsed.database));
    if (parser.isSet(maxPages)
        && !parseCount(parser.value(maxPages), 1, std::numeric_limits<qint64>::max(), 1, &parsed.limits.maxDatabasePages))
        return fail(QStringLiteral("Invalid --max-database-pages: %1").arg(parser.value(maxPages)));
    parsed.configFile = configFile;
    parsed.check = parser.isSet(check);
    parsed.verifyAudit = parser.isSet(verifyAudit);
    if (parser.isSet(backupTime)) {
        const QString text = parser.value(backupTime);
        parsed.backups.time = text == u"off" ? QTime() : QTime::fromString(text, QStringLiteral("H:mm"));
        if (text != u"off" && !parsed.backups.time.isValid())
            return fail(QStringLiteral("Invalid --backup-time: %1").arg(text));
    }
    if (parser.isSet(backupDaily) && !parseCount(parser.value(backupDaily), 1, 1000, 1, &parsed.backups.daily))
        return fail(QStringLiteral("Invalid --backup-daily: %1").arg(parser.value(backupDaily)));
    if (parser.isSet(backupWeekly) && !parseCount(parser.value(backupWeekly), 0, 1000, 1, &parsed.backups.weekly))
        return fail(QStringLiteral("Invalid --backup-weekly: %1").arg(parser.value(backupWeekly)));
    *options = parsed;
    return true;
}
