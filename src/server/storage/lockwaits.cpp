/*
 * Holds two process-wide atomics: the lock wait limit, 15000 ms until set, and the count of live
 * LockWait objects. Each is read and changed on its own.
 */
#include "lockwaits.h"

#include <atomic>

namespace storage {

namespace {

std::atomic<int> waitMs{15000};
std::atomic<int> waiters{0};

} // namespace

int lockWaitMs()
{
    return waitMs.load(std::memory_order_relaxed);
}

void setLockWaitMs(int milliseconds)
{
    waitMs.store(milliseconds, std::memory_order_relaxed);
}

int lockWaiters()
{
    return waiters.load(std::memory_order_relaxed);
}

LockWait::LockWait()
{
    waiters.fetch_add(1, std::memory_order_relaxed);
}

LockWait::~LockWait()
{
    waiters.fetch_sub(1, std::memory_order_relaxed);
}

} // namespace storage
