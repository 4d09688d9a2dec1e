#include "serveroptions.h"

#include <QCommandLineParser>

namespace {

bool parsePort(const QString &text, quint16 *port)
{
    bool ok = false;
    const uint value = text.toUInt(&ok);
    if (!ok || value > 65535)
        return false;
    *port = quint16(value);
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
    parser.addOptions({root, port, listen, notifyPort, headless, shutdownWait});

    const auto fail = [&](const QString &message) {
        *error = message + u'\n' + parser.helpText();
        return false;
    };
    if (!parser.parse(arguments))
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
    *options = parsed;
    return true;
}
