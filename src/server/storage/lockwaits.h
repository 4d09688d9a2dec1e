#pragma once

namespace storage {

// How long a client statement waits for a lock another session holds
// before it fails with "database is locked".
int lockWaitMs();
// Set once at start, before any session opens a connection.
void setLockWaitMs(int milliseconds);

// Client statements of all sessions waiting for a lock right now: a silent
// session's transaction is rolled back only while someone waits for it.
int lockWaiters();

// Counts its owner among the waiters while it lives.
class LockWait
{
public:
    LockWait();
    ~LockWait();
    LockWait(const LockWait &) = delete;
    LockWait &operator=(const LockWait &) = delete;
};

} // namespace storage
