/*
 * Keeps one mutex-guarded total of the bytes all Shares hold, checked against a fixed limit. Each
 * Share enters the set when built and leaves it when destroyed. Growing through resize() may wait
 * on the condition variable, but only while that share holds the most; force() and the destructor
 * change the total and wake the waiters.
 */
#include "replybudget.h"

#include <chrono>

namespace {

// How long the largest reply waits for room before it fails.
constexpr auto LargestWaits = std::chrono::seconds(5);

} // namespace

QString ReplyBudget::exhaustedMessage()
{
    return QStringLiteral("服务器正在发送的查询结果过多，请稍后重试或缩小查询范围");
}

qint64 ReplyBudget::used() const
{
    const std::lock_guard lock(m_mutex);
    return m_used;
}

// The caller holds the mutex. Equal shares are ranked by address, so the lowest address wins the
// tie and only one share counts as holding the most.
bool ReplyBudget::holdsMost(const Share *share) const
{
    for (const Share *other : m_shares) {
        if (other != share && (other->bytes() > share->bytes() || (other->bytes() == share->bytes() && other < share)))
            return false;
    }
    return true;
}

ReplyBudget::Share::Share(ReplyBudget &budget) : m_budget(budget)
{
    const std::lock_guard lock(budget.m_mutex);
    budget.m_shares.insert(this);
}

ReplyBudget::Share::~Share()
{
    // Gives the bytes back and wakes the waiters while this share is still counted in the set.
    force(0);
    const std::lock_guard lock(m_budget.m_mutex);
    m_budget.m_shares.erase(this);
}

bool ReplyBudget::Share::resize(qint64 bytes)
{
    if (bytes <= m_bytes) {
        force(bytes);
        return true;
    }
    std::unique_lock lock(m_budget.m_mutex);
    const auto deadline = std::chrono::steady_clock::now() + LargestWaits;
    // The deadline is fixed once, so being woken does not extend it. Example: with a limit of 100
    // and 90 used, of which this share holds 30, growing it to 50 needs 20 more; 110 > 100, so it
    // waits.
    while (m_budget.m_used + (bytes - m_bytes) > m_budget.m_bytes) {
        if (!m_budget.holdsMost(this)
            || m_budget.m_released.wait_until(lock, deadline) == std::cv_status::timeout)
            return false;
    }
    m_budget.m_used += bytes - m_bytes;
    m_bytes = bytes;
    return true;
}

void ReplyBudget::Share::force(qint64 bytes)
{
    if (bytes == m_bytes)
        return; // the common case: nothing held before or after a request
    {
        const std::lock_guard lock(m_budget.m_mutex);
        m_budget.m_used += bytes - m_bytes;
        m_bytes = bytes;
    }
    m_budget.m_released.notify_all();
}
