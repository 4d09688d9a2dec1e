#pragma once

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QWaitCondition>

#include <thread>

#include "store.h"

namespace storage {

class PostgresConnection;
class PostgresPool;

// One PostgreSQL database per installation: a schema per account set,
// master and log, named with the database's number and a generation
// (set3_g17); table asset_store maps each number to its schema. Replacing a
// set builds a new generation and switches the row in the same
// transaction, so a set is always the old or the new one whole.
//
// Use is counted across every server of the cluster: while any session of
// this server uses a database, the server holds a shared advisory lock on
// it; deleting, creating over or restoring a set takes the exclusive one,
// and only when no server holds it.
class PostgresStore : public Store
{
public:
    // `url`: postgresql://user@host:port/database (created when missing).
    // `sessions`: the pool's limit; 0 picks one from the cores.
    explicit PostgresStore(const QString &url, int sessions = 0);
    ~PostgresStore() override;

    void setEventLog(std::function<void(const QString &line)> log) override;
    void setTempFileLimit(qint64 megabytes) override;
    bool overNetwork() const override { return true; }

    QStringList prepare(const QString &encodedAdminPassword) override;
    QString describe(int database) const override;
    bool exists(int database) override;
    std::unique_ptr<Connection> open(int database) override;
    Claim use(int database) override;
    int users(int database) override;
    bool tryExclusive(int database, Claim *claim, int ownUses = 0) override;
    void createFromMaster(int number) override;
    std::unique_ptr<Change> createFromMasterWith(Connection &master, int number) override;
    bool remove(int number) override;
    std::unique_ptr<Change> removeWith(Connection &master, int number) override;
    void backUp(int database, const QString &file) override;
    void restore(const QString &file, int number, const QStringList &keep = {}) override;

private:
    std::unique_ptr<PostgresConnection> connect(const QString &schema = QStringLiteral("public")) const;
    void createDatabaseIfMissing();
    QString schemaOf(int database);
    // Builds a new generation of `database` with `fill` and switches to it,
    // dropping the old one, all in one transaction.
    void replace(int database, const std::function<void(PostgresConnection &, const QString &schema)> &fill);
    // The same inside the transaction open on `c`.
    void replaceIn(PostgresConnection &c, int database,
                   const std::function<void(PostgresConnection &, const QString &schema)> &fill);
    // The rows of tables `keep` from the set's current generation into the
    // new one being built in `schema`.
    static void keepRows(PostgresConnection &c, int target, const QString &schema, const QStringList &keep);
    // Chains the trails' new records every few seconds, until destroyed.
    void startSealing();
    void sealAuditTrail(int database);
    void release(int database);
    void endExclusive(int database);
    PostgresConnection &locks();

    QString m_url;
    QByteArray m_conninfo;
    QString m_databaseName;
    std::function<void(const QString &)> m_eventLog;
    QMutex m_mutex;
    std::unique_ptr<PostgresConnection> m_control;
    // The sessions' connections share these sessions of PostgreSQL.
    std::shared_ptr<PostgresPool> m_pool;
    // The session holding this server's advisory locks, and what it holds.
    QMutex m_usageMutex;
    QWaitCondition m_released;
    std::unique_ptr<PostgresConnection> m_locks;
    QHash<int, int> m_users;
    QSet<int> m_exclusive;
    // Last: stopped before anything it uses goes.
    std::jthread m_sealer;
};

} // namespace storage
