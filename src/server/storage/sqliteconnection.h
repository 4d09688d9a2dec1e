#pragma once

#include <QElapsedTimer>

#include "database.h"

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
    void abandonTransaction(const QString &why) override;
    void setPolicy(const StatementPolicy &policy) override;
    void limitPageCount(qint64 pages) override;

    sqlite3 *handle() const { return m_db; }

private:
    static int authorize(void *self, int action, const char *first, const char *second,
                         const char *database, const char *trigger);
    static int progress(void *self);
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
};

} // namespace storage
