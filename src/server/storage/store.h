#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "database.h"

namespace storage {

// Where an installation keeps its databases: the master (number 0, also the
// template of new account sets), account sets 1-10 and the operation log.
// Everything above the storage layer names databases by number and leaves
// files, schemas and who else is using them to the store. Thread-safe.
class Store
{
public:
    static constexpr int Master = 0;
    static constexpr int Log = -1;
    static constexpr int LastAccountSet = 10;

    // A hold on a database (a session using it, or the sole use while it is
    // replaced); released when destroyed.
    class Claim
    {
    public:
        Claim() = default;
        explicit Claim(std::function<void()> release) : m_release(std::move(release)) {}
        Claim(Claim &&other) noexcept : m_release(std::exchange(other.m_release, {})) {}
        Claim &operator=(Claim &&other) noexcept
        {
            if (this != &other) {
                reset();
                m_release = std::exchange(other.m_release, {});
            }
            return *this;
        }
        Claim(const Claim &) = delete;
        Claim &operator=(const Claim &) = delete;
        ~Claim() { reset(); }

        void reset()
        {
            if (auto release = std::exchange(m_release, {}))
                release();
        }
        explicit operator bool() const { return bool(m_release); }

    private:
        std::function<void()> m_release;
    };

    virtual ~Store() = default;

    // Where the store tells the server's log what an operator should know
    // (a lost database connection and its return). Set before sessions start.
    virtual void setEventLog(std::function<void(const QString &line)>) {}
    // Bounds the temporary files one client statement may write, where the
    // engine writes them apart from the databases (PostgreSQL); 0: no bound.
    virtual void setTempFileLimit(qint64 megabytes) { Q_UNUSED(megabytes); }
    // Statements wait for a round trip to a database server, not only for
    // the local disk.
    virtual bool overNetwork() const { return false; }

    // Creates what a new installation needs: the master, account set 1 as
    // its copy, and the log. Returns the names of what it created.
    virtual QStringList prepare(const QString &encodedAdminPassword) = 0;
    // How the server's log names a database.
    virtual QString describe(int database) const = 0;
    virtual bool exists(int database) = 0;
    // A connection to an existing database; throws when it is missing.
    virtual std::unique_ptr<Connection> open(int database) = 0;

    // One session's use of a database; waits while it is being replaced.
    virtual Claim use(int database) = 0;
    // How many uses the database has now.
    virtual int users(int database) = 0;
    // Sole use of an account set while it is deleted, created over or
    // restored; false (and `claim` untouched) while anyone uses it. The
    // caller's own `ownUses` uses of it do not count (a session emptying
    // the set it works in); others wait to use it until the claim ends.
    virtual bool tryExclusive(int database, Claim *claim, int ownUses = 0) = 0;

    // A change of an account set made together with the master's open
    // transaction (its ZT row): kept by committed() once that transaction
    // has committed, undone when destroyed without it (the transaction
    // failed, was rolled back or its session ended).
    class Change
    {
    public:
        virtual ~Change() = default;
        virtual void committed() = 0;
    };

    // Replaces account set `number` with a copy of the master. The caller
    // holds the set exclusively.
    virtual void createFromMaster(int number) = 0;
    // The same two as part of the transaction open on `master`, the
    // session's connection to the master. The caller holds the set
    // exclusively until the Change is committed or undone.
    virtual std::unique_ptr<Change> createFromMasterWith(Connection &master, int number) = 0;
    virtual std::unique_ptr<Change> removeWith(Connection &master, int number) = 0;
    // Removes account set `number`; true when it is gone (also when it never
    // was). The caller holds the set exclusively.
    virtual bool remove(int number) = 0;
    // A consistent copy of a database (others may be writing) as a
    // self-contained SQLite file at `file`, replaced whole.
    virtual void backUp(int database, const QString &file) = 0;
    // Replaces account set `number` with the contents of the SQLite file
    // `file` (already checked with isAccountSetFile), in the server's own
    // schema; the tables `keep` names keep the set's current rows instead.
    // The caller holds the set exclusively.
    virtual void restore(const QString &file, int number, const QStringList &keep = {}) = 0;
};

// True when `file` is a sound SQLite file (integrity check) holding every
// table a new account set starts with, with at least its columns (as the
// server's own schema makes them), and no trigger, view or virtual table.
// Otherwise false with the reason, in Chinese, in *why.
bool isAccountSetFile(const QString &file, QString *why);

// The store a server uses: the SQLite files under `root`/data, or the
// PostgreSQL database `databaseUrl` names when it is not empty, its
// connections sharing `databaseSessions` sessions (0: chosen from the cores).
std::unique_ptr<Store> openStore(const QString &root, const QString &databaseUrl, int databaseSessions = 0);

} // namespace storage
