/*
 * Creates the Qt application and returns runClient's result as the exit code.
 */
#include <QApplication>

#include "clientapp.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    return runClient(app);
}
