#include <QCoreApplication>

#include "serverapp.h"

int main(int argc, char *argv[])
{
    // Qt's own event dispatcher costs less per request than the GLib one.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    return runServer(app);
}
