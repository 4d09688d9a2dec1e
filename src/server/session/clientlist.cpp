/*
 * Keeps a mutex-guarded list of computer and connection pairs. Check-ins append, while check-outs
 * and dropped connections remove, and each change emits changed() after the lock is released.
 * computers() lists each name once, so a name checked in by two connections appears a single time.
 */
#include "clientlist.h"

#include <QSet>

ClientList::CheckIn ClientList::checkIn(quint64 connection, const QString &computer)
{
    {
        QMutexLocker lock(&m_mutex);
        // Counts this connection's other names; a repeated check-in of the same pair returns Done
        // without adding or signalling, while a ninth distinct name returns TooMany.
        int own = 0;
        for (const Entry &entry : std::as_const(m_entries)) {
            if (entry.connection != connection)
                continue;
            if (entry.computer == computer)
                return CheckIn::Done;
            ++own;
        }
        if (own >= MaxNamesPerConnection)
            return CheckIn::TooMany;
        m_entries.append({computer, connection});
    }
    // Emitted after the lock is released, so a directly connected slot can call computers()
    // without blocking on the mutex.
    emit changed();
    return CheckIn::Done;
}

void ClientList::checkOut(quint64 connection, const QString &computer)
{
    {
        QMutexLocker lock(&m_mutex);
        m_entries.removeIf([&](const Entry &entry) {
            return entry.connection == connection && entry.computer == computer;
        });
    }
    // Emitted even when no entry matched.
    emit changed();
}

QStringList ClientList::dropConnection(quint64 connection)
{
    QStringList removed;
    {
        QMutexLocker lock(&m_mutex);
        m_entries.removeIf([&](const Entry &entry) {
            if (entry.connection != connection)
                return false;
            removed.append(entry.computer);
            return true;
        });
    }
    // Signals only when the connection held at least one name.
    if (!removed.isEmpty())
        emit changed();
    return removed;
}

void ClientList::refresh()
{
    emit changed();
}

QStringList ClientList::computers() const
{
    QMutexLocker lock(&m_mutex);
    QStringList names;
    QSet<QString> seen;
    for (const Entry &entry : m_entries) {
        if (!seen.contains(entry.computer)) {
            seen.insert(entry.computer);
            names.append(entry.computer);
        }
    }
    return names;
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
