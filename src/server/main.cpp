#include <QCoreApplication>

#include "serverapp.h"

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    return runServer(app);
}
