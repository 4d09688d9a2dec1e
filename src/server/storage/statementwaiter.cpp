/*
 * Keeps one StatementWaiter pointer per thread; install swaps in another and returns the previous
 * one for restoring.
 */
#include "statementwaiter.h"

#include <utility>

namespace storage {

namespace {
thread_local StatementWaiter *installed = nullptr;
}

StatementWaiter *StatementWaiter::current()
{
    return installed;
}

StatementWaiter *StatementWaiter::install(StatementWaiter *waiter)
{
    return std::exchange(installed, waiter);
}

} // namespace storage
