#pragma once

#include <QThread>

#include <memory>
#include <vector>

// The few threads whose event loops carry every client connection: a
// connection costs a socket and its state, not a thread. Connections are
// dealt out in turn; each stays on its loop for its life.
class SessionLoops
{
public:
    // `count` 0: one per core.
    explicit SessionLoops(int count);
    ~SessionLoops();
    SessionLoops(const SessionLoops &) = delete;
    SessionLoops &operator=(const SessionLoops &) = delete;

    QThread *next();
    int count() const { return int(m_threads.size()); }

private:
    std::vector<std::unique_ptr<QThread>> m_threads;
    std::size_t m_next = 0;
};
