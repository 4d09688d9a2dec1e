#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace storage {

// Where a client statement waits for its database server when it runs on
// an event loop instead of a thread of its own: the loop serves its other
// connections meanwhile. Installed for the current thread by whoever runs
// the statement that way; none means a plain blocking wait.
class StatementWaiter
{
public:
    virtual ~StatementWaiter() = default;

    // Called from any thread: wakes the statement's pause(), if it still
    // pauses; harmless once it ended.
    using Wake = std::shared_ptr<const std::function<void()>>;

    // Returns when `socket` has something to read or `timeoutMs` passed.
    virtual void waitReadable(int socket, int timeoutMs) = 0;
    // Returns when the last waker() was called or `timeoutMs` passed.
    virtual void pause(int timeoutMs) = 0;
    virtual Wake waker() = 0;
    // The statement needs what only a thread may wait for (a pooled session
    // given back, a new one opened): it stops, and runs again on a thread.
    // Returns the error it stops with.
    virtual QString leave() = 0;

    // Why a statement that could not go on where it began stopped: it runs
    // again on a thread, and no client sees this.
    static QString leavingReason() { return QStringLiteral("语句转入后台执行"); }

    static StatementWaiter *current();
    // Installs `waiter` for the current thread; returns the one before.
    static StatementWaiter *install(StatementWaiter *waiter);
};

} // namespace storage
