#pragma once

#include <QThreadPool>

#include <condition_variable>
#include <functional>
#include <mutex>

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
    void runOnOwnThread(std::function<void()> job);

    QThreadPool m_pool;
    std::mutex m_ownMutex;
    std::condition_variable m_ownEnded;
    int m_ownThreads = 0;
};
