/*
 * Starts named threads at construction, hands them out in turn, and quits and joins them on
 * destruction.
 */
#include "sessionloops.h"

#include <algorithm>

SessionLoops::SessionLoops(int count)
{
    // 0 or less: one per core, and never fewer than one.
    const int loops = count > 0 ? count : std::max(1, QThread::idealThreadCount());
    for (int i = 0; i < loops; ++i) {
        auto thread = std::make_unique<QThread>();
        thread->setObjectName(QStringLiteral("session loop %1").arg(i + 1));
        thread->start();
        m_threads.push_back(std::move(thread));
    }
}

SessionLoops::~SessionLoops()
{
    // Every thread is told to quit before any is joined, so they stop together.
    for (auto &thread : m_threads)
        thread->quit();
    for (auto &thread : m_threads)
        thread->wait();
}

QThread *SessionLoops::next()
{
    QThread *thread = m_threads[m_next].get();
    m_next = (m_next + 1) % m_threads.size();
    return thread;
}
