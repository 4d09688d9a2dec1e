#pragma once

#include <QElapsedTimer>

#include <optional>

#include "database.h"
#include "lockwaits.h"
#include "sqliteaudit.h"

struct sqlite3;

namespace storage {

// Connection to one SQLite file, configured for many clients at once:
// WAL journal, synchronous commits, writers wait for each other.
class SqliteConnection : public Connection
{
public:
    SqliteConnection(const QString &path, OpenMode mode);
    ~SqliteConnection() override;

    void query(const QString &sql, RowSink &sink) override;
    qint64 execute(const QString &sql) override;
    qint64 executeWithBlob(const QString &sql, const QString &parameter,
                           const QByteArray &value) override;
    bool setBlobOfFirstRow(const QString &select, const QString &column,
                           const QByteArray &value) override;
    QString declaredType(const QString &table, const QString &column) override;
    void executeScript(const QString &sql) override;
    void dropTriggersAndViews() override;
    void beginTransaction() override;
    void commitTransaction() override;
    void rollbackTransaction() override;
    bool inTransaction() const override;
    bool closable() const override { return !inTransaction() && !m_explicitTransaction && m_lost.isEmpty(); }
    void abandonTransaction(const QString &why) override;
    void setPolicy(const StatementPolicy &policy) override;
    void limitPageCount(qint64 pages) override;

    void setAuditActor(const AuditActor &actor) override;
    QList<AuditRecord> auditRecords(const AuditFilter &filter) override;
    void appendAuditEvent(const QString &kind, const QString &changes) override;

    sqlite3 *handle() const { return m_db; }
    // Records every committed change of this connection in the trail.
    void enableAudit();

private:
    static int authorize(void *self, int action, const char *first, const char *second,
                         const char *database, const char *trigger);
    static int progress(void *self);
    static int busy(void *self, int count);
    static int walCommitted(void *self, sqlite3 *db, const char *database, int frames);
    static void preUpdate(void *self, sqlite3 *db, int op, const char *database, const char *table, qint64 key,
                          qint64 newKey);
    // Writes the pending audit records; trusted, inside the write transaction.
    void flushAudit();
    friend class AuditedWrite;
    void runTrusted(const char *sql);
    [[noreturn]] void fail(int code);
    // Ends a transaction statement: an engine that rolled back by itself
    // leaves the connection refusing statements until the client rolls back.
    void noteOutcome(bool failed);
    void refuseWhileLost() const;

    friend class StatementRun;

    sqlite3 *m_db = nullptr;
    QString m_refusal;
    // A refusal whose whole message the client sees (a missing right).
    QString m_refusalMessage;
    bool m_trusted = false;
    StatementPolicy m_policy;
    // While a client statement runs: since when, and why it was stopped.
    QElapsedTimer m_running;
    QString m_stopReason;
    // "BeginTrans" was given and the transaction has not ended.
    bool m_explicitTransaction = false;
    // Why statements are refused after the transaction was rolled back.
    QString m_lost;
    // While a client's statement or "BeginTrans" waits for another's lock.
    std::optional<LockWait> m_lockWait;
    QElapsedTimer m_busySince;
    // The writes ended in this process when the wait for the lock last looked.
    quint64 m_writesSeen = 0;
    bool m_explicitBegin = false;
    std::unique_ptr<SqliteAudit> m_audit;
    // Where the running statement's changes start in the pending ones.
    qsizetype m_auditMark = 0;
};

} // namespace storage
