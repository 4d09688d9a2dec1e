#pragma once

#include <QMutex>
#include <QObject>
#include <QStringList>

// The checked-in client computers and the shutdown flag: the only state the
// sessions share with the console. Safe to use from any thread; changed() is
// emitted on the thread that made the change.
class ClientList : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void checkIn(const QString &computer);
    void checkOut(const QString &computer);
    // Re-announces the list unchanged (GetClient with an unknown direction).
    void refresh();
    QStringList computers() const;

    void setShuttingDown();
    bool isShuttingDown() const;

signals:
    void changed();

private:
    mutable QMutex m_mutex;
    QStringList m_computers;
    bool m_shuttingDown = false;
};
