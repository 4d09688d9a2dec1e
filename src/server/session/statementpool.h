#pragma once

#include <QThreadPool>

#include <functional>

// The threads that run what may block: statements, sign-in checks, a
// session's rollback when it ends. The session loops hand work here and
// take the reply back, so a slow statement holds a worker, never a loop.
class StatementPool
{
public:
    // `threads` 0: eight to a core.
    explicit StatementPool(int threads);
    ~StatementPool();
    StatementPool(const StatementPool &) = delete;
    StatementPool &operator=(const StatementPool &) = delete;

    // `holdsLock`: the job's session holds a transaction others may wait
    // for. Its job gets a thread of its own even when every worker is busy
    // (waiting, perhaps, for that very transaction to end).
    void run(std::function<void()> job, bool holdsLock);
    int maxThreads() const { return m_pool.maxThreadCount(); }

private:
    QThreadPool m_pool;
};
