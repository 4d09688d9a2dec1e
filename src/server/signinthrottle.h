#pragma once

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QString>

// Failed sign-ins per client address, shared by every session. After
// `allowed` failures in a row an address must wait `waitSeconds` before its
// next attempt is checked, twice as long after each further failure; a
// success clears the address.
class SignInThrottle
{
public:
    SignInThrottle(int allowed, int waitSeconds);

    // Seconds `address` must still wait before an attempt is checked; 0: none.
    qint64 secondsToWait(const QString &address, const QDateTime &now = QDateTime::currentDateTimeUtc()) const;
    void failed(const QString &address, const QDateTime &now = QDateTime::currentDateTimeUtc());
    void succeeded(const QString &address);

private:
    struct Failures
    {
        int count = 0;
        QDateTime last;
    };

    const int m_allowed;
    const int m_waitSeconds;
    mutable QMutex m_mutex;
    QHash<QString, Failures> m_failures;
};
