#pragma once

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QWaitCondition>

#include <optional>

// Which databases the sessions of this server hold open. An open file could be
// unlinked or overwritten under its readers, so deleting and replacing a
// file take it exclusively, and only while nobody holds it.
class FileUsage
{
public:
    // One holder's use of a file; released when destroyed.
    class Lease
    {
    public:
        Lease() = default;
        Lease(Lease &&other) noexcept;
        Lease &operator=(Lease &&other) noexcept;
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;
        ~Lease();

    private:
        friend class FileUsage;
        Lease(FileUsage *usage, const QString &path) : m_usage(usage), m_path(path) {}
        void reset();

        FileUsage *m_usage = nullptr;
        QString m_path;
    };

    // Sole use of a file while it is deleted or replaced; new leases wait.
    class Exclusive
    {
    public:
        Exclusive(Exclusive &&other) noexcept : m_usage(other.m_usage), m_path(other.m_path) { other.m_usage = nullptr; }
        Exclusive(const Exclusive &) = delete;
        Exclusive &operator=(const Exclusive &) = delete;
        Exclusive &operator=(Exclusive &&) = delete;
        ~Exclusive();

    private:
        friend class FileUsage;
        Exclusive(FileUsage *usage, const QString &path) : m_usage(usage), m_path(path) {}

        FileUsage *m_usage = nullptr;
        QString m_path;
    };

    // Waits while the file is being replaced.
    Lease acquire(const QString &path);
    // How many leases the file has now.
    int holders(const QString &path);
    // Fails (false) while anyone holds a lease on the file but the
    // caller's own `ownLeases`.
    bool tryExclusive(const QString &path, std::optional<Exclusive> *exclusive, int ownLeases = 0);

private:
    static QString key(const QString &path);
    void release(const QString &key);
    void endExclusive(const QString &key);

    QMutex m_mutex;
    QWaitCondition m_released;
    QHash<QString, int> m_leases;
    QSet<QString> m_exclusive;
};
