/*
 * Keeps the checked-in computer names, with no duplicates, and the shutdown flag, both under one
 * mutex. Every list change or refresh emits changed().
 */
#include "clientlist.h"

void ClientList::checkIn(const QString &computer)
{
    {
        // The lock ends before changed() is emitted. A directly connected slot can therefore call
        // computers() without blocking on the non-recursive mutex.
        QMutexLocker lock(&m_mutex);
        if (!m_computers.contains(computer))
            m_computers.append(computer);
    }
    emit changed();
}

void ClientList::checkOut(const QString &computer)
{
    {
        QMutexLocker lock(&m_mutex);
        // At most one entry exists per name, so removeOne clears it. changed() is still emitted
        // for a name that was never checked in.
        m_computers.removeOne(computer);
    }
    emit changed();
}

void ClientList::refresh()
{
    emit changed();
}

QStringList ClientList::computers() const
{
    QMutexLocker lock(&m_mutex);
    return m_computers;
}

void ClientList::setShuttingDown()
{
    QMutexLocker lock(&m_mutex);
    m_shuttingDown = true;
}

bool ClientList::isShuttingDown() const
{
    QMutexLocker lock(&m_mutex);
    return m_shuttingDown;
}
