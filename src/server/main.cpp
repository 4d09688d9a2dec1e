#include <QCoreApplication>

#include "serverapp.h"
#include "webserver.h"

// The server as a service: no window, no GUI library (the desktop console
// is assetserver-console).
int main(int argc, char *argv[])
{
    // Qt's own event dispatcher costs less per request than the GLib one.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    return runServer(app, nullptr, &WebServer::startFor);
}
