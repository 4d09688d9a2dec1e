/*
 * Counts failed sign-ins per address under one mutex and works out the remaining wait from the
 * count and the time of the last failure.
 */
#include "signinthrottle.h"

#include <QMutexLocker>

#include <algorithm>

namespace {
// The wait stops doubling at a day.
constexpr qint64 LongestWaitSeconds = 24 * 60 * 60;
}

SignInThrottle::SignInThrottle(int allowed, int waitSeconds) : m_allowed(allowed), m_waitSeconds(waitSeconds) {}

qint64 SignInThrottle::secondsToWait(const QString &address, const QDateTime &now) const
{
    const QMutexLocker lock(&m_mutex);
    const auto it = m_failures.constFind(address);
    if (it == m_failures.constEnd() || it->count < m_allowed)
        return 0;
    // With allowed 3 and 30 seconds, 3 failures wait 30 s and 5 wait 120 s; doublings stop at 20
    // and the wait at a day.
    const int doublings = std::min(it->count - m_allowed, 20);
    const qint64 wait = std::min(qint64(m_waitSeconds) << doublings, LongestWaitSeconds);
    // Time since the last failure counts the wait down, never below 0.
    return std::max<qint64>(0, wait - it->last.secsTo(now));
}

void SignInThrottle::failed(const QString &address, const QDateTime &now)
{
    const QMutexLocker lock(&m_mutex);
    Failures &failures = m_failures[address];
    ++failures.count;
    failures.last = now;
}

void SignInThrottle::succeeded(const QString &address)
{
    const QMutexLocker lock(&m_mutex);
    m_failures.remove(address);
}
