#include "statementpool.h"

#include <QThread>

#include <algorithm>
#include <thread>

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
    std::unique_lock lock(m_ownMutex);
    m_ownEnded.wait(lock, [this] { return m_ownThreads == 0; });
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
    // QThreadPool's reserved threads still count against its limit: the
    // job would queue behind the workers waiting for its transaction.
    auto own = [runnable] {
        runnable->run();
        delete runnable;
    };
    runOnOwnThread(own);
}

void StatementPool::runOnOwnThread(std::function<void()> job)
{
    {
        const std::lock_guard lock(m_ownMutex);
        ++m_ownThreads;
    }
    // The system's default stack (8 MiB) is more than the workers'.
    std::thread([this, job = std::move(job)] {
        job();
        const std::lock_guard lock(m_ownMutex);
        --m_ownThreads;
        m_ownEnded.notify_all();
    }).detach();
}
