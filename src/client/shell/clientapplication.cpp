#include "clientapplication.h"

#include "errorguard.h"
#include "readonlylook.h"
#include "windowplacement.h"

ClientApplication::ClientApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    installEventFilter(new WindowPlacement(this));
    installEventFilter(new ReadOnlyLook(this));
}

bool ClientApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        errorguard::handle(std::current_exception());
    }
    return false;
}
