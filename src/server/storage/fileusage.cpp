/*
 * Tracks which database files are in use, keyed by absolute path: a count of shared leases and a
 * set of paths held exclusively, guarded by one mutex. acquire waits while a path is exclusive.
 * tryExclusive succeeds only when no leases beyond the caller's own exist. Lease and Exclusive
 * give their hold back when destroyed, and ending an exclusive hold wakes the waiters.
 */
#include "fileusage.h"

#include <QFileInfo>

QString FileUsage::key(const QString &path)
{
    // Absolute paths make different spellings of one file, such as "a.db" and "./a.db", share one
    // count.
    return QFileInfo(path).absoluteFilePath();
}

FileUsage::Lease FileUsage::acquire(const QString &path)
{
    const QString k = key(path);
    QMutexLocker lock(&m_mutex);
    // A loop, because a wake may be spurious or another exclusive hold may already have been
    // taken.
    while (m_exclusive.contains(k))
        m_released.wait(&m_mutex);
    ++m_leases[k];
    return Lease(this, k);
}

int FileUsage::holders(const QString &path)
{
    const QString k = key(path);
    QMutexLocker lock(&m_mutex);
    return m_leases.value(k);
}

bool FileUsage::tryExclusive(const QString &path, std::optional<Exclusive> *exclusive, int ownLeases)
{
    const QString k = key(path);
    QMutexLocker lock(&m_mutex);
    // ownLeases lets a holder go exclusive over its own leases: with 2 holders and ownLeases 1, it
    // fails.
    if (m_leases.value(k) > ownLeases || m_exclusive.contains(k))
        return false;
    m_exclusive.insert(k);
    exclusive->emplace(Exclusive(this, k));
    return true;
}

void FileUsage::release(const QString &k)
{
    QMutexLocker lock(&m_mutex);
    // Counts reaching zero are removed, since value() already reads a missing path as 0.
    if (--m_leases[k] <= 0)
        m_leases.remove(k);
}

void FileUsage::endExclusive(const QString &k)
{
    QMutexLocker lock(&m_mutex);
    m_exclusive.remove(k);
    m_released.wakeAll();
}

FileUsage::Lease::Lease(Lease &&other) noexcept
    : m_usage(other.m_usage), m_path(std::move(other.m_path))
{
    // The moved-from lease forgets its usage, so its destructor releases nothing.
    other.m_usage = nullptr;
}

FileUsage::Lease &FileUsage::Lease::operator=(Lease &&other) noexcept
{
    if (this != &other) {
        reset();
        m_usage = other.m_usage;
        m_path = std::move(other.m_path);
        other.m_usage = nullptr;
    }
    return *this;
}

FileUsage::Lease::~Lease()
{
    reset();
}

void FileUsage::Lease::reset()
{
    if (m_usage)
        m_usage->release(m_path);
    m_usage = nullptr;
}

FileUsage::Exclusive::~Exclusive()
{
    if (m_usage)
        m_usage->endExclusive(m_path);
}
