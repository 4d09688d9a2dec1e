#include "serverapp.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

#include "database.h"
#include "password.h"
#include "remoteserver.h"
#include "servercontext.h"
#include "serveroptions.h"
#include "signalwatcher.h"

namespace {

constexpr char DefaultAdminPassword[] = "407259";

void log(const QString &line)
{
    QTextStream out(stdout);
    out << "assetserver: " << line << Qt::endl;
}

} // namespace

int runServer(QCoreApplication &app)
{
    app.setApplicationName(QStringLiteral("assetserver"));
    ServerOptions options;
    QString error;
    if (!ServerOptions::parse(app.arguments(), QCoreApplication::applicationDirPath(), &options, &error)) {
        QTextStream(stderr) << error << Qt::endl;
        return app.arguments().contains(QStringLiteral("--help")) ? 0 : 2;
    }

    ServerContext context(options.root);
    try {
        const QStringList created = context.folder.prepare(encodePassword(QString::fromLatin1(DefaultAdminPassword)));
        for (const QString &file : created)
            log(QStringLiteral("created %1").arg(file));
    } catch (const storage::DatabaseError &failure) {
        QTextStream(stderr) << "assetserver: " << failure.message() << Qt::endl;
        return 1;
    }

    RemoteServer server(context);
    if (!server.listen(options.listen, options.port)) {
        QTextStream(stderr) << "assetserver: cannot listen on port " << options.port << ": "
                            << server.errorString() << Qt::endl;
        return 1;
    }
    log(QStringLiteral("root %1").arg(context.folder.root()));
    log(QStringLiteral("listening on %1:%2").arg(server.serverAddress().toString()).arg(server.serverPort()));

    SignalWatcher watcher;
    QObject::connect(&watcher, &SignalWatcher::terminationRequested, &app, [&](int number) {
        log(QStringLiteral("signal %1: stopping").arg(number));
        app.quit();
    });
    const int code = app.exec();
    server.close();
    server.stopSessions();
    log(QStringLiteral("stopped"));
    return code;
}
