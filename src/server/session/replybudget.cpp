/*
 * Shares a byte budget for unsent query replies among connections. Each Share registers itself,
 * grows through resize() and shrinks through force(), with every count kept under one mutex.
 * Shrinking notifies growers that wait. A growth past the free room or the owner's per-user cap
 * waits up to five seconds only when its share holds the most bytes; any other share fails at
 * once.
 */
#include "replybudget.h"

#include <chrono>

namespace {

// How long the largest reply waits for room before it fails.
constexpr auto LargestWaits = std::chrono::seconds(5);
// A connection holding no more than this may use the budget's last part.
constexpr qint64 SmallReply = 4LL * 1024 * 1024;

} // namespace

// Unset caps default to three quarters of the total and the reserve is an eighth; e.g. a total of
// 64 MiB gives 48 MiB per connection and per user, with an 8 MiB reserve.
ReplyBudget::ReplyBudget(const Limits &limits)
    : m_bytes(limits.total), m_perConnection(limits.perConnection > 0 ? limits.perConnection : limits.total / 4 * 3),
      m_perUser(limits.perUser > 0 ? limits.perUser : limits.total / 4 * 3), m_reserve(limits.total / 8)
{
}

QString ReplyBudget::exhaustedMessage()
{
    return QStringLiteral("服务器正在发送的查询结果过多，请稍后重试或缩小查询范围");
}

QString ReplyBudget::ownShareMessage()
{
    return QStringLiteral("您尚未读取的查询结果过多，请稍后重试或缩小查询范围");
}

qint64 ReplyBudget::used() const
{
    const std::lock_guard lock(m_mutex);
    return m_used;
}

// Called with the mutex held; with ownerOnly, only shares of the same owner compete.
bool ReplyBudget::holdsMost(const Share *share, bool ownerOnly) const
{
    for (const Share *other : m_shares) {
        if (ownerOnly && other->m_owner != share->m_owner)
            continue;
        // Equal sizes are decided by address, so exactly one share counts as the largest.
        if (other != share && (other->bytes() > share->bytes() || (other->bytes() == share->bytes() && other < share)))
            return false;
    }
    return true;
}

// Called with the mutex held.
qint64 ReplyBudget::ownerBytes(const QString &owner) const
{
    qint64 bytes = 0;
    for (const Share *share : m_shares) {
        if (share->m_owner == owner)
            bytes += share->bytes();
    }
    return bytes;
}

ReplyBudget::Share::Share(ReplyBudget &budget) : m_budget(budget)
{
    const std::lock_guard lock(budget.m_mutex);
    budget.m_shares.insert(this);
}

ReplyBudget::Share::~Share()
{
    // Releases the share's bytes and wakes waiters before it leaves the set.
    force(0);
    const std::lock_guard lock(m_budget.m_mutex);
    m_budget.m_shares.erase(this);
}

void ReplyBudget::Share::setOwner(const QString &owner)
{
    if (owner == m_owner)
        return;
    const std::lock_guard lock(m_budget.m_mutex);
    m_owner = owner;
}

bool ReplyBudget::Share::resize(qint64 bytes, bool *own)
{
    if (own)
        *own = false;
    // Shrinking or staying the same never waits or fails.
    if (bytes <= m_bytes) {
        force(bytes);
        return true;
    }
    // Past the per-connection cap, no waiting could help, so it fails at once and reports the
    // connection's own share.
    if (bytes > m_budget.m_perConnection) {
        if (own)
            *own = true;
        return false;
    }
    std::unique_lock lock(m_budget.m_mutex);
    const qint64 growth = bytes - m_bytes;
    // Replies over 4 MiB may not use the reserve; e.g. with 64 MiB total and 8 MiB reserve,
    // growing to 10 MiB needs used plus growth within 56 MiB, while growing to 2 MiB may use all
    // 64.
    const qint64 room = m_budget.m_bytes - (bytes > SmallReply ? m_budget.m_reserve : 0);
    const auto deadline = std::chrono::steady_clock::now() + LargestWaits;
    for (;;) {
        // An empty owner skips the per-user check.
        const bool overUser = !m_owner.isEmpty() && m_budget.ownerBytes(m_owner) + growth > m_budget.m_perUser;
        if (!overUser && m_budget.m_used + growth <= room)
            break;
        // The largest (of the user's, when the user's part is the bound) waits.
        if (own)
            *own = overUser;
        // Each release wakes the wait and the loop checks again; reaching the deadline returns
        // false.
        if (!m_budget.holdsMost(this, overUser)
            || m_budget.m_released.wait_until(lock, deadline) == std::cv_status::timeout)
            return false;
    }
    if (own)
        *own = false;
    m_budget.m_used += growth;
    m_bytes = bytes;
    return true;
}

void ReplyBudget::Share::force(qint64 bytes)
{
    // Skips the lock when the size does not change.
    if (bytes == m_bytes)
        return; // the common case: nothing held before or after a request
    {
        const std::lock_guard lock(m_budget.m_mutex);
        m_budget.m_used += bytes - m_bytes;
        m_bytes = bytes;
    }
    // Notified after the lock is released, so woken growers can take the mutex at once.
    m_budget.m_released.notify_all();
}
