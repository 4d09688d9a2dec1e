#include "statementpool.h"

#include <QThread>

#include <algorithm>

namespace {
// The engines' parsers recurse once per level of a client's statement, up
// to their own limits (and the guard's); untouched stack costs only address space.
constexpr uint WorkerStackSize = 4 * 1024 * 1024;
// An idle worker ends after this; thousands of quiet connections keep none.
constexpr int WorkerExpiryMs = 30 * 1000;
}

StatementPool::StatementPool(int threads)
{
    m_pool.setMaxThreadCount(threads > 0 ? threads : std::max(4, 8 * QThread::idealThreadCount()));
    m_pool.setStackSize(WorkerStackSize);
    m_pool.setExpiryTimeout(WorkerExpiryMs);
}

StatementPool::~StatementPool()
{
    m_pool.waitForDone();
}

void StatementPool::run(std::function<void()> job, bool holdsLock)
{
    if (!holdsLock) {
        m_pool.start(std::move(job));
        return;
    }
    // One runnable, never a copy of the job: what it holds ends on the worker.
    QRunnable *runnable = QRunnable::create(std::move(job));
    if (m_pool.tryStart(runnable))
        return;
    m_pool.reserveThread();
    m_pool.startOnReservedThread(runnable);
}
