/*
 * Turns the command line, together with the settings file --config names, into ServerOptions. Each
 * value option is a ValueOption: a QCommandLineOption, a phrase naming its rule, and an apply
 * function that writes into ServerOptions. limitOptions adds the ones for ServerLimits fields. The
 * file's entries become arguments placed before the real ones, so the parser sees the command
 * line's values last and the last value applied wins; each file value's line is kept so errors can
 * point at it. Switches are read from the parser once all values have been applied.
 */
#include "serveroptions.h"

#include <QCommandLineParser>
#include <QHash>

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
    // Comparing with maximum / scale rather than testing the product keeps number * scale within
    // maximum without overflow. For example, greeting-timeout with maximum IntMax and scale 1000
    // accepts up to 2147483 seconds and refuses 2147484. toLongLong already fails on empty or
    // non-numeric text.
    if (!ok || number < minimum || number > maximum / scale)
        return false;
    *value = T(number * scale);
    return true;
}

// What parseCount accepts, in words.
QString countRule(qint64 minimum, qint64 maximum)
{
    // Limits as large as int's maximum or larger are not worth printing, so only the minimum is
    // named; countRule(1, 1024) gives "a whole number from 1 to 1024".
    if (maximum >= std::numeric_limits<int>::max())
        return QStringLiteral("a whole number of at least %1").arg(minimum);
    return QStringLiteral("a whole number from %1 to %2").arg(minimum).arg(maximum);
}

// An option with a value: what it must be, and how it goes into the options
// (false when the text is not that).
struct ValueOption
{
    QCommandLineOption option;
    // Ends the error sentence "--name must be …", so it is written as a noun phrase.
    QString must;
    // Parses the text into the options and returns false when the text does not fit the rule.
    std::function<bool(const QString &, ServerOptions *)> apply;
};

QList<ValueOption> limitOptions()
{
    constexpr qint64 IntMax = std::numeric_limits<int>::max();
    constexpr qint64 Int64Max = std::numeric_limits<qint64>::max();
    // `help` shows the default in place of %1; `scale` turns the given unit
    // (seconds) into the field's (milliseconds).
    const auto make = [](const char *name, const char *help, const char *valueName, auto field, qint64 minimum,
                         qint64 maximum, qint64 scale, auto shown) {
        // The rule is stated for maximum / scale so it speaks in the unit the user types: for
        // greeting-timeout that is "from 1 to 2147483" seconds, while parseCount still checks
        // against the field's milliseconds. `field` is a pointer to a ServerLimits member,
        // captured by value together with the bounds.
        return ValueOption{QCommandLineOption(QString::fromLatin1(name), QString::fromUtf8(help).arg(shown),
                                              QString::fromLatin1(valueName)),
                           countRule(minimum, maximum / scale),
                           [=](const QString &t, ServerOptions *o) {
                               return parseCount(t, minimum, maximum, scale, &(o->limits.*field));
                           }};
    };
    // A default-constructed ServerLimits supplies the defaults shown in the help, so the help text
    // follows the struct. Defaults worked out per machine or from another limit are given in words
    // instead.
    const ServerLimits d;
    const QString threeQuarters = QStringLiteral("three quarters of the reply memory");
    return {
        make("max-connections", "Concurrent client connections (default %1).", "N", &ServerLimits::maxConnections, 1,
             IntMax, 1, d.maxConnections),
        make("session-loops", "Event-loop threads carrying the client connections (default %1).", "N",
             &ServerLimits::sessionLoops, 1, 1024, 1, QStringLiteral("one per core")),
        make("statement-threads", "Threads running the connections' statements (default %1).", "N",
             &ServerLimits::statementThreads, 1, 10000, 1, QStringLiteral("eight to a core, at least 4")),
        make("greeting-timeout", "Seconds a new connection has to greet (default %1).", "SECONDS",
             &ServerLimits::greetingTimeoutMs, 1, IntMax, 1000, d.greetingTimeoutMs / 1000),
        // At least room for the greeting itself.
        make("max-greeting-frame", "Largest frame in bytes before the greeting (default %1).", "BYTES",
             &ServerLimits::maxGreetingFrame, 256, qint64(std::numeric_limits<quint32>::max()), 1, d.maxGreetingFrame),
        make("frame-timeout", "Seconds a started frame has to complete (default %1).", "SECONDS",
             &ServerLimits::frameTimeoutMs, 1, IntMax, 1000, d.frameTimeoutMs / 1000),
        // No more than the client accepts (well within a frame's 32-bit length).
        make("max-reply", "Largest reply in bytes (default %1).", "BYTES", &ServerLimits::maxReplyBytes, 1024,
             qint64(wire::MaxReplySize), 1, d.maxReplyBytes),
        make("reply-memory", "Bytes all replies may hold together while built or unsent (default %1).", "BYTES",
             &ServerLimits::replyMemoryBytes, 1024 * 1024, Int64Max, 1, d.replyMemoryBytes),
        make("reply-memory-per-connection", "Bytes of reply memory one connection may hold (default %1).", "BYTES",
             &ServerLimits::replyMemoryPerConnection, 1024 * 1024, Int64Max, 1, threeQuarters),
        make("reply-memory-per-user", "Bytes of reply memory one user's connections may hold together (default %1).",
             "BYTES", &ServerLimits::replyMemoryPerUser, 1024 * 1024, Int64Max, 1, threeQuarters),
        make("statement-timeout", "Seconds a statement may run (default %1).", "SECONDS",
             &ServerLimits::statementTimeoutMs, 1, Int64Max, 1000, d.statementTimeoutMs / 1000),
        make("max-unsent", "Bytes of unsent replies after which a connection's requests wait (default %1).", "BYTES",
             &ServerLimits::maxUnsentBytes, 1, Int64Max, 1, d.maxUnsentBytes),
        make("idle-transaction", "Seconds a silent connection may hold a transaction open (default %1).", "SECONDS",
             &ServerLimits::idleTransactionMs, 1, IntMax, 1000, d.idleTransactionMs / 1000),
        make("lock-holder-idle",
             "Seconds a silent connection may hold a transaction while another waits for it (default %1).", "SECONDS",
             &ServerLimits::lockHolderIdleMs, 1, 3600 * 1000, 1000, d.lockHolderIdleMs / 1000),
        make("temp-file-limit", "MiB of temporary files one statement may write on PostgreSQL; 0: unbounded (default %1).",
             "MIB", &ServerLimits::tempFileLimitMb, 0, Int64Max / (1024 * 1024), 1, d.tempFileLimitMb),
        make("database-sessions", "PostgreSQL sessions the connections share (default %1).", "N",
             &ServerLimits::databaseSessions, 1, 10000, 1, QStringLiteral("eight to a core")),
        make("password-rounds", "PBKDF2 rounds of a newly stored password (default %1).", "N",
             &ServerLimits::passwordRounds, 1, 100000000, 1, d.passwordRounds),
        make("sign-in-wait", "Seconds a sign-in waits after repeated failures from one address (default %1).",
             "SECONDS", &ServerLimits::signInWaitSeconds, 0, 86400, 1, d.signInWaitSeconds),
        make("sign-in-checks", "Password checks running at once; further sign-ins wait their turn (default %1).", "N",
             &ServerLimits::signInChecks, 1, 1000, 1, d.signInChecks),
        make("sign-in-checks-per-address", "Password checks of one client address running at once (default %1).", "N",
             &ServerLimits::signInChecksPerAddress, 1, 1000, 1, d.signInChecksPerAddress),
        make("max-upload", "Largest file in bytes a workstation may upload for a restore (default %1).", "BYTES",
             &ServerLimits::maxUploadBytes, 1, Int64Max, 1, d.maxUploadBytes),
        make("slow-statement", "Milliseconds above which a statement is logged; 0: none (default %1).", "MS",
             &ServerLimits::slowStatementMs, 0, Int64Max, 1, d.slowStatementMs),
    };
}

// 0 passes, as "0 picks a free one" in the help texts needs. Values above 65535 fail before the
// narrowing cast.
bool parsePort(const QString &text, quint16 *port)
{
    bool ok = false;
    const uint value = text.toUInt(&ok);
    if (!ok || value > 65535)
        return false;
    *port = quint16(value);
    return true;
}

// Shared rule text of port, notify-port and web-port.
const QString PortRule = QStringLiteral("a port number from 0 to 65535");

// The value of --config on the command line, empty when not given.
QString configArgument(const QStringList &arguments)
{
    // Scans the raw arguments before the parser runs, because the file's options have to be
    // inserted ahead of parsing. Index 0, the program name, is skipped, and the scan stops at
    // `--`. The first --config found, in either the spaced or the `=` form, is the one read.
    const QString prefix = QStringLiteral("--config=");
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i) == u"--")
            break;
        // A trailing --config with no value is passed over here and left for the parser to report.
        if (arguments.at(i) == u"--config" && i + 1 < arguments.size())
            return arguments.at(i + 1);
        if (arguments.at(i).startsWith(prefix))
            return arguments.at(i).mid(prefix.size());
    }
    return {};
}

// The settings file as command-line options, to go before the real ones.
// An empty value leaves the default; a switch takes yes or no. *lines gets
// each value option's lines in the order of its values.
bool configArguments(const QString &path, const QList<QCommandLineOption> &known, QStringList *arguments,
                     QHash<QString, QList<int>> *lines, QString *error)
{
    QList<ServerConfigFile::Entry> entries;
    if (!ServerConfigFile::read(path, &entries, error))
        return false;
    // These options act on the run as a whole or name the file itself, so the file may not set
    // them; they are reported exactly like a misspelled name.
    static const QStringList notInFile{QStringLiteral("config"), QStringLiteral("check"), QStringLiteral("verify-audit"),
                                       QStringLiteral("help"), QStringLiteral("version")};
    for (const ServerConfigFile::Entry &entry : entries) {
        // Matches any of an option's names, so every alias the parser knows is accepted in the
        // file too.
        const auto option = std::find_if(known.begin(), known.end(), [&](const QCommandLineOption &o) {
            return o.names().contains(entry.name);
        });
        if (option == known.end() || notInFile.contains(entry.name)) {
            *error = QStringLiteral("%1:%2: unknown setting %3").arg(path).arg(entry.line).arg(entry.name);
            return false;
        }
        // An option without a value name is a switch: yes, true or 1 in any case adds it, while
        // no, false, 0 or an empty value adds nothing. A "no" in the file therefore cannot cancel
        // the same switch given on the command line.
        if (option->valueName().isEmpty()) {
            const QString yes = entry.value.toLower();
            if (yes == u"yes" || yes == u"true" || yes == u"1")
                arguments->append(u"--" + entry.name);
            else if (!(yes == u"no" || yes == u"false" || yes == u"0" || yes.isEmpty())) {
                *error = QStringLiteral("%1:%2: %3 takes yes or no").arg(path).arg(entry.line).arg(entry.name);
                return false;
            }
        } else if (!entry.value.isEmpty()) {
            // The `=` form keeps a value that starts with a dash as one argument. The line is
            // recorded in step with the argument, so the nth value the parser returns for this
            // name from the file matches the nth line.
            arguments->append(u"--" + entry.name + u'=' + entry.value);
            (*lines)[entry.name].append(entry.line);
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
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Print the version and exit."));
    const QCommandLineOption headless(QStringLiteral("headless"),
                                      QStringLiteral("Run without any window; log to stdout (assetserver always does; "
                                                     "assetserver-console shows its console only with a display)."));
    const QCommandLineOption allowPlain(QStringLiteral("allow-plain"),
                                        QStringLiteral("Also serve clients that do not encrypt (while a site moves its workstations over)."));
    const QCommandLineOption config(QStringLiteral("config"),
                                    QStringLiteral("Settings file, name = value a line (the long options); the command line wins."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption check(QStringLiteral("check"),
                                   QStringLiteral("Print the site's health (account sets, backups, certificate) and exit; "
                                                  "1 when a backup is missing, older than two days or the last automatic one "
                                                  "failed, or DataBack cannot be read."));
    const QCommandLineOption verifyAudit(QStringLiteral("verify-audit"),
                                         QStringLiteral("Walk every account set's audit trail and exit; 1 when a record "
                                                        "does not hold."));
    // Builds an option shown in the help; `hidden` below takes a copy and only sets
    // HiddenFromHelp.
    const auto option = [](const char *name, const char *help, const char *valueName) {
        return QCommandLineOption(QString::fromLatin1(name), QString::fromUtf8(help), QString::fromLatin1(valueName));
    };
    const auto hidden = [](QCommandLineOption option) {
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        return option;
    };
    // An apply for a quint16 member, reached through the pointer to member `field`.
    const auto port = [](quint16 ServerOptions::*field) {
        return [field](const QString &t, ServerOptions *o) { return parsePort(t, &(o->*field)); };
    };
    // An apply for a whole-number member with scale 1. The parameter is `auto` because the members
    // differ in type.
    const auto count = [](auto field, qint64 minimum, qint64 maximum) {
        return [=](const QString &t, ServerOptions *o) { return parseCount(t, minimum, maximum, 1, &(o->*field)); };
    };
    // An apply that takes any text and never fails; a file is only checked later, when it is used.
    const auto text = [](QString ServerOptions::*field) {
        return [field](const QString &t, ServerOptions *o) {
            o->*field = t;
            return true;
        };
    };
    constexpr qint64 IntMax = std::numeric_limits<int>::max();
    // Options for ServerOptions' own fields; limitOptions appends those for ServerLimits.
    QList<ValueOption> values{
        {option("root", "Root folder holding data/ and DataBack/ (default: the program's folder).", "DIR"),
         QStringLiteral("a folder"), text(&ServerOptions::root)},
        {option("port", "TCP port for clients (default 211; 0 picks a free one).", "N"), PortRule,
         port(&ServerOptions::port)},
        {option("listen", "Address to listen on (default: all).", "ADDR"), QStringLiteral("an IP address"),
         [](const QString &t, ServerOptions *o) { return o->listen.setAddress(t); }},
        {option("notify-port", "TCP port of the shutdown notification channel (default 7477).", "N"), PortRule,
         port(&ServerOptions::notifyPort)},
        // Hidden: tests and impatient sites shorten the clients' 60 seconds.
        {hidden(option("shutdown-wait", "Seconds an orderly shutdown waits for clients (default 60).", "SECONDS")),
         countRule(0, IntMax), count(&ServerOptions::shutdownWaitSeconds, 0, IntMax)},
        // Hidden: tests fill a database with it.
        {hidden(option("max-database-pages", "Page cap on client database connections.", "N")),
         countRule(1, IntMax),
         [](const QString &t, ServerOptions *o) {
             return parseCount(t, 1, std::numeric_limits<qint64>::max(), 1, &o->limits.maxDatabasePages);
         }},
        {option("trace-sql", "Append every statement executed to FILE (for diagnosis).", "FILE"), QStringLiteral("a file"),
         [](const QString &t, ServerOptions *o) {
             o->limits.traceSqlFile = t;
             return true;
         }},
        {option("certificate",
                "TLS certificate to present, PEM (default: server.crt in the root folder, made at the first start).", "FILE"),
         QStringLiteral("a file"), text(&ServerOptions::certificateFile)},
        {option("private-key", "Unencrypted PEM key of --certificate (default: server.key in the root folder).", "FILE"),
         QStringLiteral("a file"), text(&ServerOptions::keyFile)},
        {option("database", "Keep the databases in PostgreSQL (postgresql://...) instead of root/data.", "URL"),
         QStringLiteral("a postgresql:// URL"),
         [](const QString &t, ServerOptions *o) {
             o->database = t;
             return t.startsWith(QStringLiteral("postgresql://")) || t.startsWith(QStringLiteral("postgres://"));
         }},
        {option("backup-time", "Time of day of the automatic copies in DataBack/auto, HH:MM or off (default 02:00).",
                "HH:MM"),
         QStringLiteral("HH:MM or off"),
         [](const QString &t, ServerOptions *o) {
             // "off" stores a null QTime; any other text must parse to a valid time, or the option
             // fails.
             o->backups.time = t == u"off" ? QTime() : QTime::fromString(t, QStringLiteral("H:mm"));
             return t == u"off" || o->backups.time.isValid();
         }},
        {option("backup-daily", "Daily automatic copies kept (default 7).", "N"), countRule(1, 1000),
         [](const QString &t, ServerOptions *o) { return parseCount(t, 1, 1000, 1, &o->backups.daily); }},
        {option("backup-weekly", "Weekly automatic copies kept before those (default 4).", "N"), countRule(0, 1000),
         [](const QString &t, ServerOptions *o) { return parseCount(t, 0, 1000, 1, &o->backups.weekly); }},
        {option("web-port", "Serve the phone stock-take page over HTTPS on this port (0 picks a free one; default: off).",
                "N"),
         PortRule,
         [](const QString &t, ServerOptions *o) {
             // Parsed into a local first, so webPort, whose -1 means off, is changed only when the
             // port is valid.
             quint16 web = 0;
             if (!parsePort(t, &web))
                 return false;
             o->webPort = web;
             return true;
         }},
        // Hidden: tests see a phone's session end.
        {hidden(option("web-session-seconds", "Seconds an idle phone stays signed in (default 1800).", "SECONDS")),
         countRule(1, IntMax), count(&ServerOptions::webSessionSeconds, 1, IntMax)},
        {option("web-sessions", "Phones signed in to the stock-take page at once (default 30).", "N"),
         countRule(1, 10000), count(&ServerOptions::webSessions, 1, 10000)},
        {option("web-sessions-per-user",
                "Phones one user may have signed in at once; his next sign-in ends his longest idle one (default 3).",
                "N"),
         countRule(1, 10000), count(&ServerOptions::webSessionsPerUser, 1, 10000)},
    };
    // Values are checked in this list's order, so when two options are wrong the one listed
    // earlier is reported.
    values.append(limitOptions());

    // Switches plus every value option. The same list goes to configArguments, so the file accepts
    // exactly the parser's names apart from notInFile.
    QList<QCommandLineOption> known{version, headless, allowPlain, config, check, verifyAudit};
    for (const ValueOption &value : std::as_const(values))
        known.append(value.option);
    parser.addOptions(known);

    QStringList effective = arguments;
    const QString configFile = configArgument(arguments);
    QHash<QString, QList<int>> fileLines;
    if (!configFile.isEmpty()) {
        QStringList fromFile;
        if (!configArguments(configFile, known, &fromFile, &fileLines, error))
            return false;
        // The program name stays first, and the file's arguments sit between it and the real ones.
        // For example, file "port = 300" and command line "--port 400" give the values ["300",
        // "400"], applied in that order, so 400 stands.
        effective = arguments.mid(0, 1) + fromFile + arguments.mid(1);
    }
    // The usage text would bury the one line that matters.
    const QString seeHelp = QStringLiteral(" (assetserver --help lists the options)");
    // Unknown options and options missing a value, given on the command line, fail here.
    if (!parser.parse(effective)) {
        *error = parser.errorText() + seeHelp;
        return false;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        *error = parser.helpText();
        return false;
    }
    // Only the first extra argument is named.
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first()) + seeHelp;
        return false;
    }

    // Starts from the struct's defaults and the caller's root; *options is written only once every
    // check has passed.
    ServerOptions parsed;
    parsed.root = defaultRoot;
    // Every value in the order given, the file's first: the last one counts,
    // a wrong one is named where it was written.
    for (const ValueOption &value : std::as_const(values)) {
        const QString name = value.option.names().first();
        const QStringList given = parser.values(value.option);
        const QList<int> lines = fileLines.value(name);
        for (qsizetype i = 0; i < given.size(); ++i) {
            if (value.apply(given.at(i), &parsed))
                continue;
            *error = i < lines.size()
                         ? QStringLiteral("%1:%2: %3 must be %4 (%5)").arg(configFile).arg(lines.at(i)).arg(name, value.must, given.at(i))
                         : QStringLiteral("--%1 must be %2 (%3)").arg(name, value.must, given.at(i));
            return false;
        }
    }
    // True when exactly one of the two files was given, since the site's pair must be both or
    // neither.
    if (parsed.certificateFile.isEmpty() != parsed.keyFile.isEmpty()) {
        *error = QStringLiteral("--certificate and --private-key go together");
        return false;
    }
    // A switch set in the file arrives as the same argument, so isSet covers the file and the
    // command line alike.
    parsed.headless = parser.isSet(headless);
    parsed.allowPlain = parser.isSet(allowPlain);
    // Empty when no --config was given.
    parsed.configFile = configFile;
    parsed.check = parser.isSet(check);
    parsed.verifyAudit = parser.isSet(verifyAudit);
    parsed.version = parser.isSet(version);
    *options = parsed;
    return true;
}
