/*
 * Holds one lock file per user, so a second client of the same user can tell that one is already
 * running.
 */
#include "singleinstance.h"

#include <QDir>
#include <QStandardPaths>

SingleInstance::SingleInstance(const QString &lockPath)
    : m_lock(lockPath)
{
    m_lock.setStaleLockTime(0); // a dead holder's lock is stale at once
}

bool SingleInstance::tryLock()
{
    return m_lock.tryLock(0);
}

QString SingleInstance::defaultLockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath() + QStringLiteral("/assetclient-") + qEnvironmentVariable("USER");
    QDir().mkpath(folder);
    return folder + QStringLiteral("/assetclient.lock");
}
