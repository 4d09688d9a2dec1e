#include "loopconnections.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

// Keeps processing events after stopRequested, so finished() can lower the count until it reaches
// zero or 10 s pass.
int LoopConnections::stopAll()
{
    emit stopRequested();
    const QDeadlineTimer deadline(10000);
    while (count() > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return count();
}
