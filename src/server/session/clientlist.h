#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QStringList>

// The checked-in client computers and the shutdown flag: the only state the
// sessions share with the console. Each name belongs to the connection that
// checked it in and goes when that connection closes. Safe to use from any
// thread; changed() is emitted on the thread that made the change.
class ClientList : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    static constexpr qsizetype MaxNameLength = 255;
    static constexpr int MaxNamesPerConnection = 8;

    // Connection 0 is the server's own (the console and tests).
    enum class CheckIn { Done, TooMany };
    CheckIn checkIn(quint64 connection, const QString &computer);
    // Only the connection that checked a name in can check it out.
    void checkOut(quint64 connection, const QString &computer);
    // Removes every name of a closed connection; returns them.
    QStringList dropConnection(quint64 connection);
    void checkIn(const QString &computer) { checkIn(0, computer); }
    void checkOut(const QString &computer) { checkOut(0, computer); }
    // Re-announces the list unchanged (GetClient with an unknown direction).
    void refresh();
    // Each name once, in the order of their first check-in.
    QStringList computers() const;

    void setShuttingDown();
    bool isShuttingDown() const;

signals:
    void changed();

private:
    struct Entry
    {
        QString computer;
        quint64 connection;
    };

    mutable QMutex m_mutex;
    QList<Entry> m_entries;
    bool m_shuttingDown = false;
};
