#pragma once

#include <QString>
#include <QtGlobal>

#include <condition_variable>
#include <mutex>
#include <set>

// The memory all sessions' replies may take together while they are built
// or wait to be sent. One per server; each session holds a Share of it.
// When a reply does not fit, the session holding the most waits a moment
// for the others to send theirs, and every other one fails at once (giving
// its part back), so that large replies asked at the same time do not all
// fail together.
class ReplyBudget
{
public:
    explicit ReplyBudget(qint64 bytes) : m_bytes(bytes) {}
    ReplyBudget(const ReplyBudget &) = delete;
    ReplyBudget &operator=(const ReplyBudget &) = delete;

    // The error of a reply that does not fit.
    static QString exhaustedMessage();

    // One session's part: the bytes its replies hold now.
    class Share
    {
    public:
        explicit Share(ReplyBudget &budget);
        ~Share();
        Share(const Share &) = delete;
        Share &operator=(const Share &) = delete;

        // Grows to `bytes` when the budget has room (false otherwise, the
        // share unchanged); shrinking always succeeds.
        bool resize(qint64 bytes);
        // Takes `bytes` whatever the budget holds: replies already built.
        void force(qint64 bytes);
        qint64 bytes() const { return m_bytes; }

    private:
        ReplyBudget &m_budget;
        qint64 m_bytes = 0;
    };

    qint64 used() const;

private:
    bool holdsMost(const Share *share) const;

    const qint64 m_bytes;
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    qint64 m_used = 0;
    std::set<const Share *> m_shares;
};
