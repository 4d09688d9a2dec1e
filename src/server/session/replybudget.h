#pragma once

#include <QString>
#include <QtGlobal>

#include <condition_variable>
#include <mutex>
#include <set>

// The memory all sessions' replies may take together while they are built
// or wait to be sent. One per server; each connection holds a Share of it.
// No connection may hold more than its own part, nor the connections of one
// user together more than a user's part, so one user's unread replies never
// make another's small query fail; the last part of the budget is kept for
// small replies. When a reply does not fit, the connection holding the most
// waits a moment for the others to send theirs, and every other one fails at
// once (giving its part back), so that large replies asked at the same time
// do not all fail together.
class ReplyBudget
{
public:
    struct Limits
    {
        qint64 total = 384LL * 1024 * 1024;
        // 0: three quarters of the total.
        qint64 perConnection = 0;
        qint64 perUser = 0;
    };

    explicit ReplyBudget(const Limits &limits);
    ReplyBudget(const ReplyBudget &) = delete;
    ReplyBudget &operator=(const ReplyBudget &) = delete;

    // The error of a reply that does not fit the server's memory.
    static QString exhaustedMessage();
    // The error of a reply over its connection's or its user's part.
    static QString ownShareMessage();

    // One connection's part: the bytes its replies hold now.
    class Share
    {
    public:
        explicit Share(ReplyBudget &budget);
        ~Share();
        Share(const Share &) = delete;
        Share &operator=(const Share &) = delete;

        // Whose part this is (a signed-in user); empty: the connection's own.
        void setOwner(const QString &owner);
        // Grows to `bytes` when the budget has room (false otherwise, the
        // share unchanged; `*own` tells whether the connection's or the
        // user's own part was the bound); shrinking always succeeds.
        bool resize(qint64 bytes, bool *own = nullptr);
        // Takes `bytes` whatever the budget holds: replies already built.
        void force(qint64 bytes);
        qint64 bytes() const { return m_bytes; }

    private:
        friend class ReplyBudget;
        ReplyBudget &m_budget;
        QString m_owner;
        qint64 m_bytes = 0;
    };

    qint64 used() const;

private:
    // Whether `share` holds the most of all (of its owner's, `ownerOnly`).
    bool holdsMost(const Share *share, bool ownerOnly = false) const;
    qint64 ownerBytes(const QString &owner) const;

    const qint64 m_bytes;
    const qint64 m_perConnection;
    const qint64 m_perUser;
    // Kept for replies no larger than SmallReply.
    const qint64 m_reserve;
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    qint64 m_used = 0;
    std::set<const Share *> m_shares;
};
