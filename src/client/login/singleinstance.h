#pragma once

#include <QLockFile>
#include <QString>

// One client per user on a workstation: a lock file in the user's runtime
// folder, released when the program ends (also when it crashes).
class SingleInstance
{
public:
    explicit SingleInstance(const QString &lockPath = defaultLockPath());

    // False when another client of this user holds the lock.
    bool tryLock();
    static QString defaultLockPath();

private:
    QLockFile m_lock;
};
