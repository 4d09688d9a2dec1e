#pragma once

#include <QAtomicInt>
#include <QObject>

#include "sessionloops.h"

// The connections one listener dealt out to the session loops: each moved
// to a loop and started there, counted until it finishes, and all stopped
// together when the server ends. A connection is a QObject with the slots
// start() and stop() and the signal finished(), after which it is deleted.
class LoopConnections : public QObject
{
    Q_OBJECT

public:
    explicit LoopConnections(SessionLoops &loops, QObject *parent = nullptr) : QObject(parent), m_loops(loops) {}

    int count() const { return m_count.loadRelaxed(); }

    template <typename Connection>
    void adopt(Connection *connection)
    {
        connection->moveToThread(m_loops.next());
        m_count.ref();
        connect(this, &LoopConnections::stopRequested, connection, &Connection::stop);
        connect(connection, &Connection::finished, connection, &QObject::deleteLater);
        connect(connection, &Connection::finished, this, [this] { m_count.deref(); });
        QMetaObject::invokeMethod(connection, &Connection::start);
    }

    // Tells every connection to stop and waits for them, up to 10 s;
    // returns how many did not end.
    int stopAll();

signals:
    void stopRequested();

private:
    SessionLoops &m_loops;
    QAtomicInt m_count;
};
