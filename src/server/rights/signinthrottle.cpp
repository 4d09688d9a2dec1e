/*
 * Counts sign-in failures per address and user and per user alone, all under one mutex. begin()
 * loops: it refuses held tallies, admits when both are free and a slot is open, and otherwise
 * sleeps on m_changed in short slices. An admitted Attempt keeps the throttle pointer;
 * succeeded(), failed() or the destructor clears it and calls finish() once. finish() settles both
 * tallies, drops empty ones and wakes the waiters. A moved-from Attempt has a null pointer, so it
 * never finishes.
 */
#include "signinthrottle.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

#include <algorithm>
#include <utility>

namespace {
// The wait stops doubling at a day.
constexpr qint64 LongestWaitSeconds = 24 * 60 * 60;
// A waiting attempt looks at `cancelled` this often.
constexpr qint64 PollMs = 250;
}

SignInThrottle::Attempt::Attempt(SignInThrottle *throttle, QString address, QString user)
    : m_verdict(Verdict::Admitted), m_throttle(throttle), m_address(std::move(address)), m_user(std::move(user))
{
}

SignInThrottle::Attempt::Attempt(Attempt &&other) noexcept
    : m_verdict(other.m_verdict), m_waitSeconds(other.m_waitSeconds), m_throttle(std::exchange(other.m_throttle, nullptr)),
      m_address(std::move(other.m_address)), m_user(std::move(other.m_user))
{
}

void SignInThrottle::Attempt::finish(bool success)
{
    if (SignInThrottle *throttle = std::exchange(m_throttle, nullptr))
        throttle->finish(m_address, m_user, success);
}

SignInThrottle::SignInThrottle(const Limits &limits) : m_limits(limits) {}

// The shift is capped at 20 doublings, then at a day. Example: 5 allowed, 30 seconds base, 7
// failures gives 2 doublings, so 120 s; with the last failure 50 s ago, 70 s remain.
qint64 SignInThrottle::heldFor(const Tally &tally, int allowed, const QDateTime &now) const
{
    if (tally.failures < allowed)
        return 0;
    const int doublings = std::min(tally.failures - allowed, 20);
    const qint64 wait = std::min(qint64(m_limits.waitSeconds) << doublings, LongestWaitSeconds);
    return std::max<qint64>(wait - tally.last.secsTo(now), 0);
}

SignInThrottle::State SignInThrottle::state(const Tally &tally, int allowed, const QDateTime &now) const
{
    if (heldFor(tally, allowed, now) > 0)
        return State::Held;
    // Checks under way count as failures until they succeed.
    if (tally.checking > 0 && tally.failures + tally.checking >= allowed)
        return State::Pending;
    return State::Free;
}

SignInThrottle::Tally SignInThrottle::addressTally(const QString &address) const
{
    Tally sum;
    // An unknown address yields an empty tally with an invalid last time.
    for (const Tally &tally : m_addresses.value(address)) {
        sum.failures += tally.failures;
        sum.checking += tally.checking;
        if (!sum.last.isValid() || tally.last > sum.last)
            sum.last = tally.last;
    }
    return sum;
}

SignInThrottle::Attempt SignInThrottle::begin(const QString &address, const QString &user,
                                              const std::function<bool()> &cancelled)
{
    QMutexLocker lock(&m_mutex);
    const QDeadlineTimer deadline(m_limits.queueMs);
    for (;;) {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const Tally byAddress = addressTally(address);
        const State fromAddress = state(byAddress, m_limits.failuresAllowed, now);
        // One address alone never shuts a user out everywhere.
        const State ofUser = state(m_users.value(user), 2 * m_limits.failuresAllowed, now);
        if (fromAddress == State::Held || ofUser == State::Held)
            return Attempt(Verdict::Delayed, std::max(heldFor(byAddress, m_limits.failuresAllowed, now),
                                                      heldFor(m_users.value(user), 2 * m_limits.failuresAllowed, now)));
        // A turn needs a free slot in all and one for this address.
        const bool turn = m_checking < m_limits.checks && byAddress.checking < m_limits.checksPerAddress;
        if (fromAddress == State::Free && ofUser == State::Free && turn) {
            ++m_addresses[address][user].checking;
            ++m_users[user].checking;
            ++m_checking;
            return Attempt(this, address, user);
        }
        const bool failing = fromAddress == State::Pending || ofUser == State::Pending;
        // When time runs out, Pending tallies mean failing checks, so the reply is Delayed with 0
        // seconds; otherwise it is Busy.
        if (deadline.hasExpired())
            return Attempt(failing ? Verdict::Delayed : Verdict::Busy);
        if (cancelled) {
            // The mutex is released while cancelled() runs, so a slow callback does not block
            // other sign-ins.
            lock.unlock();
            const bool stop = cancelled();
            lock.relock();
            if (stop)
                return Attempt(Verdict::Busy);
        }
        // The wait wakes at least every PollMs to ask cancelled() again, even when no attempt
        // finishes.
        m_changed.wait(&m_mutex, QDeadlineTimer(std::min(deadline.remainingTime(), PollMs)));
    }
}

void SignInThrottle::finish(const QString &address, const QString &user, bool success)
{
    const QMutexLocker lock(&m_mutex);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto settle = [&](Tally &tally) {
        --tally.checking;
        if (success) {
            tally.failures = 0;
        } else {
            ++tally.failures;
            tally.last = now;
        }
        // A success clears only this user's failures, at this address and overall. A tally with
        // nothing left returns true so its entry is removed.
        return tally.failures == 0 && tally.checking == 0;
    };
    --m_checking;
    QHash<QString, Tally> &users = m_addresses[address];
    if (settle(users[user]))
        users.remove(user);
    if (users.isEmpty())
        m_addresses.remove(address);
    if (settle(m_users[user]))
        m_users.remove(user);
    // Waiters in begin() re-check, because a slot or a Pending tally may now be free.
    m_changed.wakeAll();
}
