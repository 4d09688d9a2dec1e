#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>

#include <functional>
#include <memory>
#include <optional>

#include "database.h"
#include "lockwaits.h"
#include "postgresguard.h"
#include "postgresliterals.h"
#include "postgrespool.h"
#include "statementwaiter.h"

struct pg_conn;
struct pg_result;

namespace storage {

class PostgresPipeline;

// One session of a PostgreSQL database, its statements confined to one
// schema (an account set, the master or the log). Client statements run
// under a data-only role after the Jet translation and its guard; inside
// "BeginTrans" each one has a savepoint of its own, so a failed statement
// leaves the transaction as it was, as on SQLite. A session the server
// ended (a restart) is opened again at the client's next request, with the
// same role and search path; a transaction it had is reported as rolled back.
// With a pool it holds a session of the server only for a statement or while
// its transaction is open; without one it keeps its own.
class PostgresConnection : public Connection
{
public:
    // Told one line when the session is lost and one when it is back.
    using EventLog = std::function<void(const QString &line)>;

    // `conninfo`: libpq connection string or URI; `number`: the database's
    // number (its row in the writer-lock table); `schema`: where its tables are.
    PostgresConnection(const QByteArray &conninfo, int number, const QString &schema, EventLog log = {},
                       std::shared_ptr<PostgresPool> pool = {});
    ~PostgresConnection() override;

    Dialect dialect() const override { return Dialect::PostgreSQL; }
    void query(const QString &sql, RowSink &sink) override;
    qint64 execute(const QString &sql) override;
    qint64 executeWithBlob(const QString &sql, const QString &parameter,
                           const QByteArray &value) override;
    bool setBlobOfFirstRow(const QString &select, const QString &column,
                           const QByteArray &value) override;
    QString declaredType(const QString &table, const QString &column) override;
    void executeScript(const QString &sql) override;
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
    // Chains the set's records committed since the last time (nothing
    // inside a transaction of this connection's); returns whether another
    // call may at once chain past a number no record will have.
    bool sealAuditTrail();

    // The server's own statement text, as it is (several allowed). Only
    // while a session is held: in a transaction, or without a pool.
    void runTrusted(const QByteArray &sql);
    // The server's own `work` inside the open transaction, as the owner on
    // the schema's own search path, in a savepoint of its own: a failure
    // undoes only what `work` did. The role and path come back after.
    void asOwner(const std::function<void()> &work);
    // The server's own `work`, as the owner on the schema's own search path
    // (in or out of a transaction); the role and path come back after.
    void asServer(const std::function<void()> &work);
    // The server's own query: the rows' values as text (null as a null string).
    QList<QStringList> rows(const QByteArray &sql, const QList<QByteArray> &parameters = {});
    pg_conn *handle() const { return m_conn; }
    // The session to the server is gone (restart, network). Reads what the
    // socket holds: a server that ended the session has said so there.
    bool isLost();

    // The schema's name quoted for SQL.
    QByteArray quotedIdentifier(const QString &name) const;

private:
    // Holds a session of the pool for its lifetime (or, with `IfHeld`, only
    // the one already held); gives it back after unless a transaction is open.
    class Hold;
    enum class HoldFor { Statement, Transaction, IfHeld };
    void acquire(HoldFor purpose);
    void release();
    // A pooled session for a statement on an event loop, waiting there;
    // throws to hand the statement to a thread when it cannot.
    std::unique_ptr<PostgresBackend> takeOnLoop();
    // The role and search path the session's statements run with.
    QByteArray settings() const;
    // The role and search path alone (what a prepared statement depends on).
    QByteArray policySettings() const;
    QByteArray actorSettings() const;
    void applySettings();
    // Refuses what the session's policy does not allow of a checked statement.
    void checkAgainstPolicy(const PostgresGuard::Findings &found) const;
    // Runs one client statement; rows to `sink` when given, `blob` bound to
    // `parameter` when given. Returns the number of rows changed.
    qint64 run(const QString &sql, RowSink *sink, const QString &parameter = {}, const QByteArray *blob = nullptr);
    qint64 runChecked(const std::string &sql, RowSink *sink, const QByteArray *blob);
    // The statement with its literals as parameters, prepared once per
    // session; as written when PostgreSQL cannot prepare it so.
    qint64 runParameterized(const PostgresLiterals &statement, const std::string &sql, RowSink *sink, bool savepoint);
    // The prepared statement of `statement`, prepared now when new; null
    // when it runs as written.
    QByteArray preparedName(const PostgresLiterals &statement, bool savepoint);
    // A quick select down the loop's pipeline; false when it must run the
    // usual way (no pipeline, or it could not be prepared there).
    bool runPipelined(const QByteArray &key, const PostgresLiterals &statement, const std::string &sql, RowSink *sink);
    // How a pipelined command went: ordered, the worst wins.
    enum class Outcome { Done, Skipped, Failed };
    Outcome readCommand(PostgresPipeline &pipeline);
    void readSync(PostgresPipeline &pipeline);
    // Reads the results of the statement just sent (`sql` names it in errors).
    qint64 collect(const std::string &sql, RowSink *sink);
    // Drops the session's prepared statements (the role or the tables changed).
    void forgetPrepared();
    // Waits for the server's next result while watching the policy;
    // `first`: the statement's first (a short answer may be near).
    bool waitForResult(bool first = false);
    // Whether the answer arrives within a moment.
    bool answeredSoon() const;
    // What PQexec returns for the statements just sent (the first error,
    // else the last result); waits through m_waiter when there is one.
    pg_result *lastResult();
    // The server's own statement text, as PQexec would run it.
    pg_result *exec(const QByteArray &sql);
    void loadDomainColumns();
    void applyRole();
    [[noreturn]] void failWith(QString why);
    void refuseWhileLost() const;
    // Opens the held session afresh: encoding, search path, domains and the role.
    void connectSession();
    // At a client's request: a lost session is opened again.
    void recover();
    // Logs the loss once; a transaction that was open is lost with it.
    void noteLoss();
    // The error of a request that found the session gone; `outside` when
    // no transaction was open.
    [[noreturn]] void failLost(const QString &outside);

    pg_conn *m_conn = nullptr;
    std::shared_ptr<PostgresPool> m_pool;
    std::unique_ptr<PostgresBackend> m_backend;
    int m_holds = 0;
    bool m_heldForTransaction = false;
    QByteArray m_conninfo;
    EventLog m_log;
    // The loss is logged and the session not yet back.
    bool m_broken = false;
    int m_number = 0;
    QString m_schema;
    // Who the audit trail's row triggers record (session settings).
    AuditActor m_actor;
    QByteArray m_searchPath;
    StatementPolicy m_policy;
    bool m_hasPolicy = false;
    // While a client statement runs on an event loop: where it waits.
    StatementWaiter *m_waiter = nullptr;
    // The statement runs on the loop's pipeline session (m_conn is its).
    bool m_pipelined = false;
    // It was skipped: a statement before it in its batch failed.
    bool m_pipelineAborted = false;
    QElapsedTimer m_running;
    QString m_stopReason;
    bool m_cancelled = false;
    // The running client statement writes; and whether it counts among the
    // sessions waiting for a lock.
    bool m_runningWrite = false;
    std::optional<LockWait> m_lockWait;
    bool m_explicitTransaction = false;
    QString m_lost;
    // Columns of the schema's jetbool and jetdate domains, by (table oid, column number).
    QHash<quint64, QByteArray> m_domainColumns;
    // The last statement failed on a plan made for other tables.
    bool m_stalePlan = false;
};

} // namespace storage
