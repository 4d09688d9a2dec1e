#pragma once

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <functional>

// Failed sign-ins, shared by every session, counted per client address and
// per user of an account set. An attempt counts as a failure from before its
// password check (a costly key derivation) until it succeeds, so a burst of
// attempts cannot all be checked; a success clears only that user's failures.
// After `failuresAllowed` failures from an address, or twice as many of one
// user from any addresses, the next attempt must wait `waitSeconds`, twice as
// long after each further failure. Checks run a few at a time, per address
// and in all; an attempt waits briefly for its turn.
class SignInThrottle
{
public:
    struct Limits
    {
        int failuresAllowed = 5;
        int waitSeconds = 30;
        // Password checks running at once, in all and of one address.
        int checks = 4;
        int checksPerAddress = 2;
        // How long an attempt waits for its turn before it is refused.
        int queueMs = 20000;
    };

    enum class Verdict { Admitted, Delayed, Busy };

    // One admitted password check; counted as a failure unless succeeded()
    // is called, also when the check ends in an exception.
    class Attempt
    {
    public:
        explicit Attempt(Verdict verdict, qint64 waitSeconds = 0) : m_verdict(verdict), m_waitSeconds(waitSeconds) {}
        Attempt(Attempt &&other) noexcept;
        Attempt &operator=(Attempt &&) = delete;
        Attempt(const Attempt &) = delete;
        Attempt &operator=(const Attempt &) = delete;
        ~Attempt() { finish(false); }

        Verdict verdict() const { return m_verdict; }
        bool admitted() const { return m_verdict == Verdict::Admitted; }
        // Delayed: how long the address or the user must still wait (0 when
        // the attempt only found no turn among failing checks).
        qint64 waitSeconds() const { return m_waitSeconds; }
        void succeeded() { finish(true); }
        void failed() { finish(false); }

    private:
        friend class SignInThrottle;
        Attempt(SignInThrottle *throttle, QString address, QString user);
        void finish(bool success);

        Verdict m_verdict;
        qint64 m_waitSeconds = 0;
        SignInThrottle *m_throttle = nullptr;
        QString m_address;
        QString m_user;
    };

    explicit SignInThrottle(const Limits &limits);

    // Waits for the turn of a check of `user` (account set and name) from
    // `address`: at most Limits::queueMs, and not once `cancelled` says so.
    Attempt begin(const QString &address, const QString &user, const std::function<bool()> &cancelled = {});

private:
    struct Tally
    {
        int failures = 0;
        int checking = 0;
        QDateTime last;
    };
    enum class State { Free, Pending, Held };

    State state(const Tally &tally, int allowed, const QDateTime &now) const;
    // Seconds `tally` is still held; 0 when it is not.
    qint64 heldFor(const Tally &tally, int allowed, const QDateTime &now) const;
    Tally addressTally(const QString &address) const;
    void finish(const QString &address, const QString &user, bool success);

    const Limits m_limits;
    mutable QMutex m_mutex;
    QWaitCondition m_changed;
    // Address -> user -> failures of that user from that address.
    QHash<QString, QHash<QString, Tally>> m_addresses;
    // User -> failures from every address.
    QHash<QString, Tally> m_users;
    int m_checking = 0;
};
