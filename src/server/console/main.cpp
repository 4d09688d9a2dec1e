#include <QApplication>
#include <QCoreApplication>

#include <cstring>

#include "desktopconsole.h"
#include "serverapp.h"
#include "webserver.h"

namespace {

bool wantsConsole(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        for (const char *windowless : {"--headless", "--check", "--verify-audit", "--version", "--help"}) {
            if (std::strcmp(argv[i], windowless) == 0)
                return false;
        }
    }
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Without a display QApplication would abort; the server runs headless then.
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

} // namespace

// The server with its console in the desktop's notification area, for a
// site whose server runs on a desktop machine.
int main(int argc, char *argv[])
{
    // Qt's own event dispatcher costs less per request than the GLib one.
    qputenv("QT_NO_GLIB", "1");
    if (wantsConsole(argc, argv)) {
        QApplication app(argc, argv);
        DesktopConsole console;
        return runServer(app, &console, &WebServer::startFor);
    }
    QCoreApplication app(argc, argv);
    return runServer(app, nullptr, &WebServer::startFor);
}
