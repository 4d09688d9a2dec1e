/*
 * Runs client statements written in the Jet dialect on a PostgreSQL schema through libpq, shaping
 * rows, column types and errors the way the SQLite side reports them. run() translates a statement
 * and checks it with PostgresGuard and the session's policy. A quick parameterizable select on an
 * event loop goes down this thread's pipeline; any other statement is sent as a cached prepared
 * statement or as plain text, and collect() reads every result into a RowSink. Hold borrows a
 * pooled session and can nest; the session goes back only when the last hold ends outside a
 * transaction. Each borrow re-sends the role, search path and audit actor only when the session's
 * cached settings text differs. A lost session is reopened on a thread, and m_lost makes
 * statements fail until the client rolls back.
 */
#include "postgresconnection.h"

#include <QReadWriteLock>
#include <QRegularExpression>
#include <QScopeGuard>

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <vector>

#include "jetdialect.h"
#include "lockwaits.h"
#include "pictureselect.h"
#include "postgresguard.h"
#include "postgrespipeline.h"
#include "schema.h"
#include "sqltext.h"

namespace storage {

namespace {

// How often a running statement looks at its policy.
constexpr int PollMs = 100;
// A write running longer than this counts as waiting for a lock.
constexpr qint64 LockSuspectMs = 200;
// How long a statement on a loop waits for a pooled session before a
// thread takes it over (and opens one more if none comes).
constexpr qint64 LoopSessionWaitMs = 500;
// How long a statement's answer is looked for before sleeping on it.
constexpr qint64 SpinNs = 30000;

// Type oids of the built-in types the rows need told apart.
constexpr Oid BoolOid = 16;
constexpr Oid ByteaOid = 17;
constexpr Oid Int8Oid = 20;
constexpr Oid Int2Oid = 21;
constexpr Oid Int4Oid = 23;
constexpr Oid OidOid = 26;
constexpr Oid Float4Oid = 700;
constexpr Oid Float8Oid = 701;
constexpr Oid NumericOid = 1700;

// Says how collect converts a column's text values for the sink; for Numeric, integer or real is
// decided per value.
enum class ValueKind { Text, Integer, Real, Numeric, Boolean, Bytes };

// One result column's conversion, filled by describe from the first result that has fields. date
// is set only for the jetdate domain.
struct ColumnShape
{
    ValueKind kind = ValueKind::Text;
    bool date = false;
    // For numeric results: integer or real, by the first value.
    QString firstType;
};

// Every statement and commit after a lost session, until the client rolls back.
QString connectionLostMessage()
{
    return QStringLiteral("数据库连接中断，事务已回滚，请重新操作");
}

// First line of a libpq error message, trimmed, so that a log entry stays on one line.
QString firstLine(const char *text)
{
    return QString::fromUtf8(text).trimmed().section(u'\n', 0, 0);
}

// Prefers the primary message field, which carries no severity prefix or detail lines, and falls
// back to the full message, trimmed.
QString resultMessage(const PGresult *result)
{
    const char *primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    if (primary)
        return QString::fromUtf8(primary);
    return QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
}

// Returns the five-character SQLSTATE of a failed result, or an empty string when it has none.
QString stateOf(const PGresult *result)
{
    const char *state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    return QString::fromLatin1(state ? state : "");
}

// PostgreSQL names what it folded to lower case; the message names it as
// the statement spelled it (SQLite's messages do).
QString respelled(QString message, const std::string &sql)
{
    // Each double-quoted name in the message is looked up case-insensitively in the translated
    // statement and replaced by the spelling found there. For select * from Orders, relation
    // "orders" becomes "Orders".
    static const QRegularExpression quotedName(QStringLiteral(R"re("([^"]+)")re"));
    const QString text = QString::fromStdString(sql);
    auto it = quotedName.globalMatch(message);
    QList<QPair<QString, QString>> replacements;
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        const qsizetype at = text.indexOf(name, 0, Qt::CaseInsensitive);
        if (at >= 0)
            replacements.append({name, text.mid(at, name.size())});
    }
    for (const auto &[from, to] : replacements)
        message.replace(u'"' + from + u'"', u'"' + to + u'"');
    return message;
}

// As SQLite says it: "UNIQUE constraint failed: TABLE.COLUMN".
QString uniqueFailure(const PGresult *result)
{
    static const QRegularExpression key(QStringLiteral(R"re(Key \(([^)]+)\))re"));
    const char *table = PQresultErrorField(result, PG_DIAG_TABLE_NAME);
    const char *detail = PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL);
    // The detail reads as Key (a, b)=(1, 2) already exists. Each listed column becomes
    // table.column, both spelled through schema::spelling, and the items are joined by a comma.
    const QString columns = key.match(QString::fromUtf8(detail ? detail : "")).captured(1);
    QStringList named;
    for (const QString &column : columns.split(QStringLiteral(", "), Qt::SkipEmptyParts))
        named.append(schema::spelling(QString::fromUtf8(table ? table : "")) + u'.' + schema::spelling(column));
    return QStringLiteral("UNIQUE constraint failed: ") + named.join(QStringLiteral(", "));
}

// Clears the PGresult when the scope ends, so every throw after it still frees the result.
struct ResultGuard
{
    PGresult *result;
    ~ResultGuard() { PQclear(result); }
};

// Statements of all connections waiting for PostgreSQL's answer.
std::atomic<int> statementsUnderWay{0};

// Prepared statements a session keeps; the least used goes first.
constexpr qsizetype MaxPrepared = 200;
// Verdicts the guard remembers for all sessions.
constexpr qsizetype MaxVerdicts = 4096;

// The guard's verdict on a statement, and whether its literals may be
// parameters (the parameterized text checks the same as the text itself).
struct GuardVerdict
{
    PostgresGuard::Verdict verdict = PostgresGuard::Verdict::Allowed;
    QString refused;
    PostgresGuard::Findings found;
    // Only the cached overload sets this. The uncached one leaves it false, so such statements
    // never run prepared.
    bool parameterized = false;
};

// Uncached check, used when the statement yielded no literals to parameterize or carries a blob.
GuardVerdict guardVerdict(const std::string &sql)
{
    GuardVerdict checked;
    checked.verdict = PostgresGuard::check(sql, &checked.refused, &checked.found);
    return checked;
}

// Verdicts do not depend on the literals nor on who asks (the policy is
// applied per statement), so every session shares them, by parameterized text.
GuardVerdict guardVerdict(const std::string &sql, const PostgresLiterals &literals)
{
    static QReadWriteLock lock;
    static QHash<QByteArray, GuardVerdict> verdicts;
    // A raw view over literals.text, with no copy made; the key is copied on insert, since the
    // view ends with the literals.
    const QByteArray key = QByteArray::fromRawData(literals.text.data(), qsizetype(literals.text.size()));
    {
        const QReadLocker reading(&lock);
        const auto found = verdicts.constFind(key);
        if (found != verdicts.constEnd())
            return *found;
    }
    // Checked outside any lock, so two sessions may both check a new text; the later insert stores
    // an equal verdict.
    GuardVerdict checked = guardVerdict(sql);
    const GuardVerdict asParameters = guardVerdict(literals.text);
    checked.parameterized = checked.verdict == asParameters.verdict && checked.refused == asParameters.refused;
    const QWriteLocker writing(&lock);
    // When the cache is full, all entries are dropped at once rather than evicting one.
    if (verdicts.size() >= MaxVerdicts)
        verdicts.clear();
    verdicts.insert(QByteArray(key.constData(), key.size()), checked);
    return checked;
}

// Statements differ by their parameters' types too (1 and 1.5 as $1).
QByteArray preparedKey(const PostgresLiterals &statement)
{
    // Each parameter's type oid is appended as ':' and its number, so two parameters of type 23
    // add :23:23.
    QByteArray key(statement.text.data(), qsizetype(statement.text.size()));
    for (const unsigned type : statement.types)
        key += ':' + QByteArray::number(type);
    return key;
}

bool isStalePlan(const QString &state, const QString &error)
{
    // 0A000 with this message is PostgreSQL's answer when a prepared plan's result columns have
    // changed since it was planned.
    return state == u"0A000" && error.startsWith(u"cached plan must not change result type");
}

} // namespace

// Borrows the session for a scope. Holds nest: acquire only counts when a backend is already held,
// and release gives it back when the count reaches zero.
class PostgresConnection::Hold
{
public:
    explicit Hold(PostgresConnection &connection, HoldFor purpose = HoldFor::Statement) : m_connection(connection)
    {
        m_connection.acquire(purpose);
    }
    ~Hold() { m_connection.release(); }
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;

private:
    PostgresConnection &m_connection;
};

PostgresConnection::PostgresConnection(const QByteArray &conninfo, int number, const QString &schema, EventLog log,
                                       std::shared_ptr<PostgresPool> pool)
    : m_pool(std::move(pool)), m_conninfo(conninfo), m_log(std::move(log)), m_number(number), m_schema(schema)
{
    // The schema comes first and is quoted, so any schema name stays one identifier.
    m_searchPath = quotedIdentifier(m_schema) + ", public";
    // Without a pool, this connection owns its own session for its whole life, and release never
    // gives it away.
    if (!m_pool) {
        m_backend = PostgresPool::open(m_conninfo);
        m_conn = m_backend->conn;
    }
    // Borrows a session for the constructor's work; a pooled one can go back when the constructor
    // ends.
    const Hold hold(*this);
    applySettings();
    loadDomainColumns();
}

PostgresConnection::~PostgresConnection()
{
    // Only a pooled session is given back.
    if (!m_pool || !m_backend)
        return;
    // What is still open is rolled back before another connection takes the session.
    bool clean = !isLost();
    // A lost session, or one whose rollback failed, is passed as nullptr so the pool does not
    // reuse it.
    if (clean && inTransaction()) {
        PGresult *result = PQexec(m_conn, "ROLLBACK");
        clean = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
    }
    m_pool->give(clean ? std::move(m_backend) : nullptr, m_heldForTransaction);
}

void PostgresConnection::acquire(HoldFor purpose)
{
    // IfHeld only joins a session that is already held. Without one, m_conn stays null, so
    // inTransaction() is false and commit, rollback and asOwner report that no transaction is
    // open.
    if (m_backend || purpose == HoldFor::IfHeld) {
        ++m_holds;
        return;
    }
    // On a loop only an idle session will do: waiting for one given back
    // or opening one blocks a thread.
    const bool onLoop = m_waiter && purpose == HoldFor::Statement;
    // On a loop a statement takes only an idle session; otherwise the pool's take may wait or open
    // one, and is told whether the session is for a transaction.
    m_backend = onLoop ? takeOnLoop() : m_pool->take(purpose == HoldFor::Transaction);
    m_conn = m_backend->conn;
    // Remembered for the give at release or destruction.
    m_heldForTransaction = purpose == HoldFor::Transaction;
    ++m_holds;
    try {
        // recover runs first, so a session found broken is reopened before settings go to it. On
        // any failure the hold is undone, so m_holds stays balanced and release disposes of the
        // session.
        recover();
        applySettings();
    } catch (...) {
        release();
        throw;
    }
}

std::unique_ptr<PostgresBackend> PostgresConnection::takeOnLoop()
{
    // At the limit the statement waits as a thread would, for a moment;
    // below it, a session is opened by a thread.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // A fresh waker each round lets the pool wake this statement when a session is given back.
        // forget drops it after the pause, so the pool keeps no stale waker.
        const StatementWaiter::Wake wake = m_waiter->waker();
        bool full = false;
        if (std::unique_ptr<PostgresBackend> backend = m_pool->takeIdle(wake, &full))
            return backend;
        // Below the pool's limit, or after waiting more than 500 ms at it, the statement leaves
        // the loop, and the message that leave returns is thrown.
        if (!full || waited.elapsed() > LoopSessionWaitMs)
            throw DatabaseError(m_waiter->leave());
        m_waiter->pause(PollMs);
        m_pool->forget(wake);
        // The stop reason is checked on every 100 ms round, so a stopped statement does not keep
        // waiting.
        if (m_policy.stopReason) {
            if (const QString reason = m_policy.stopReason(); !reason.isEmpty())
                throw DatabaseError(reason);
        }
    }
}

void PostgresConnection::release()
{
    // The session is kept while holds are nested, when unpooled, when nothing is held, or while a
    // transaction is open, so that the transaction's later statements run on the same session.
    if (--m_holds > 0 || !m_pool || !m_backend || inTransaction())
        return;
    // A session that broke is closed, not given to the next connection.
    const bool broken = PQstatus(m_conn) != CONNECTION_OK;
    // A broken session is passed as nullptr, so m_backend still owns it and the reset below
    // discards it.
    m_pool->give(broken ? nullptr : std::move(m_backend), m_heldForTransaction);
    m_backend.reset();
    m_conn = nullptr;
}

QByteArray PostgresConnection::settings() const
{
    // The text applySettings compares with the session's cached settings: the policy part, then
    // the actor part.
    return policySettings() + "; " + actorSettings();
}

QByteArray PostgresConnection::actorSettings() const
{
    // Who the audit trail records: set by the server only, since client
    // statements can neither SET nor call set_config.
    const auto literal = [](const QString &text) -> QByteArray { return '\'' + text.toUtf8().replace('\'', "''") + '\''; };
    // literal doubles single quotes, so the value a'b is sent as 'a''b'.
    return "SET asset.actor_user = " + literal(m_actor.user) + "; SET asset.actor_computer = " + literal(m_actor.computer)
           + "; SET asset.actor_address = " + literal(m_actor.address);
}

QByteArray PostgresConnection::policySettings() const
{
    if (!m_hasPolicy)
        return "RESET ROLE; SET search_path = " + m_searchPath;
    // anonymous wins over protectUsers, and a policy with neither gets asset_usermanager. With no
    // policy at all, the role is reset to the session's own.
    const QByteArray role = m_policy.anonymous      ? "asset_anonymous"
                            : m_policy.protectUsers ? "asset_client"
                                                    : "asset_usermanager";
    // Client statements see YH through a view without the passwords.
    const QByteArray path = m_policy.hidePasswords ? quotedIdentifier(m_schema + QStringLiteral("_c")) + ", " + m_searchPath
                                                   : m_searchPath;
    return "SET ROLE " + role + "; SET search_path = " + path;
}

void PostgresConnection::applySettings()
{
    const QByteArray wanted = settings();
    // Skipped when the session already carries exactly this text, which saves a round trip on most
    // borrows.
    if (m_backend->settings == wanted)
        return;
    // Cleared before sending, so that if runTrusted throws, the next call sends the settings again
    // instead of trusting a set that was half applied.
    m_backend->settings.clear();
    runTrusted(wanted);
    m_backend->settings = wanted;
}

void PostgresConnection::connectSession()
{
    // Only the connection handle is swapped into the existing backend. The old handle moves into
    // fresh, which goes away when the function returns.
    std::unique_ptr<PostgresBackend> fresh = PostgresPool::open(m_conninfo);
    std::swap(m_backend->conn, fresh->conn);
    m_conn = m_backend->conn;
    // A new session knows none of the old one's statements or settings.
    m_backend->prepared.clear();
    m_backend->settings.clear();
    m_domainColumns.clear();
    loadDomainColumns();
    applySettings();
}

bool PostgresConnection::isLost()
{
    // No session is held, so there is nothing that could have been lost.
    if (!m_conn)
        return false;
    // A few reads at most: a live session may hold a notice, an ended one
    // its last message and then the end of the stream.
    for (int read = 0; read < 4 && PQstatus(m_conn) == CONNECTION_OK; ++read) {
        // With a zero timeout the check never blocks; it stops as soon as nothing is waiting or a
        // read fails.
        pollfd socket{PQsocket(m_conn), POLLIN, 0};
        if (poll(&socket, 1, 0) <= 0 || !PQconsumeInput(m_conn))
            break;
    }
    return PQstatus(m_conn) != CONNECTION_OK;
}

void PostgresConnection::noteLoss()
{
    // Only the first call after a loss logs it and decides m_lost. recover clears m_broken once a
    // session works again.
    if (m_broken)
        return;
    m_broken = true;
    // Only an explicit transaction leaves a message behind. Outside one, nothing the client began
    // was undone, and the next statement simply reconnects.
    const bool rolledBack = m_explicitTransaction;
    if (rolledBack) {
        m_explicitTransaction = false;
        m_lost = connectionLostMessage();
    }
    if (m_log) {
        m_log(QStringLiteral("database connection lost (%1): %2%3")
                  .arg(m_schema, firstLine(PQerrorMessage(m_conn)),
                       rolledBack ? QStringLiteral("; its transaction was rolled back") : QString()));
    }
}

void PostgresConnection::recover()
{
    if (isLost()) {
        // Opening a session again blocks: that is a thread's work.
        if (m_waiter)
            throw DatabaseError(m_waiter->leave());
        // noteLoss runs before connectSession, while m_conn still holds the old session, whose
        // error message it logs.
        noteLoss();
        connectSession();
    }
    // Also reached with m_broken set earlier by noteLoss, so the restoration is logged once the
    // session is usable again.
    if (!m_broken)
        return;
    m_broken = false;
    if (m_log)
        m_log(QStringLiteral("database connection restored (%1)").arg(m_schema));
}

void PostgresConnection::failLost(const QString &outside)
{
    // Read before noteLoss, which clears m_explicitTransaction. A statement inside BeginTrans then
    // throws m_lost; any other throws the caller's own message.
    const bool rolledBack = m_explicitTransaction;
    noteLoss();
    throw DatabaseError(rolledBack ? m_lost : outside);
}

QByteArray PostgresConnection::quotedIdentifier(const QString &name) const
{
    // PostgreSQL's rule, as PQescapeIdentifier has it; no session needed.
    QByteArray quoted = name.toUtf8();
    // Doubling embedded quotes keeps any name one identifier: a"b becomes "a""b".
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}

void PostgresConnection::runTrusted(const QByteArray &sql)
{
    // When no session is held, the call fails before anything is sent.
    if (!m_conn)
        throw DatabaseError(QStringLiteral("数据库连接已断开"));
    // The text may hold several statements; on a loop, lastResult keeps the first failure among
    // their results.
    PGresult *result = exec(sql);
    const ResultGuard guard{result};
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY) {
        // A broken session reports the connection's error text; otherwise the result's primary
        // message is used.
        if (PQstatus(m_conn) == CONNECTION_BAD)
            throw DatabaseError(QStringLiteral("数据库连接已断开: %1").arg(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()));
        throw DatabaseError(result ? resultMessage(result) : QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
    }
}

// Runs server-side queries with text parameters, always blocking through PQexecParams even when a
// waiter is set. Every value comes back as text, and SQL NULL as a null QString.
QList<QStringList> PostgresConnection::rows(const QByteArray &sql, const QList<QByteArray> &parameters)
{
    const Hold hold(*this);
    QList<const char *> values;
    for (const QByteArray &parameter : parameters)
        values.append(parameter.constData());
    // No type array is passed, so PostgreSQL infers each parameter's type from the query, such as
    // $1::bigint[] in sealAuditTrail.
    PGresult *result = PQexecParams(m_conn, sql.constData(), int(values.size()), nullptr, values.constData(), nullptr,
                                    nullptr, 0);
    const ResultGuard guard{result};
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        throw DatabaseError(result ? resultMessage(result) : QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
    QList<QStringList> found;
    for (int row = 0; row < PQntuples(result); ++row) {
        QStringList values;
        for (int column = 0; column < PQnfields(result); ++column)
            values.append(PQgetisnull(result, row, column) ? QString() : QString::fromUtf8(PQgetvalue(result, row, column)));
        found.append(values);
    }
    return found;
}

// Records which columns of this schema use the jetbool or jetdate domains, so that collect can
// tell them apart from their base types.
void PostgresConnection::loadDomainColumns()
{
    const QByteArray schema = m_schema.toUtf8();
    const char *values[] = {schema.constData()};
    PGresult *result = PQexecParams(
        m_conn,
        "select a.attrelid::bigint, a.attnum, t.typname from pg_attribute a"
        " join pg_class c on c.oid = a.attrelid join pg_type t on t.oid = a.atttypid"
        " where c.relnamespace = to_regnamespace($1) and t.typname in ('jetbool', 'jetdate')"
        " and a.attnum > 0 and not a.attisdropped",
        1, nullptr, values, nullptr, nullptr, 0);
    const ResultGuard guard{result};
    if (PQresultStatus(result) != PGRES_TUPLES_OK)
        throw DatabaseError(resultMessage(result));
    for (int row = 0; row < PQntuples(result); ++row) {
        // The table oid is shifted left 16 bits and the attribute number fills the low 16, the
        // same packing describe uses. Oid 16400 with attnum 3 gives 1074790403.
        const quint64 key = (quint64(std::strtoull(PQgetvalue(result, row, 0), nullptr, 10)) << 16)
                            | quint64(std::atoi(PQgetvalue(result, row, 1)));
        m_domainColumns.insert(key, QByteArray(PQgetvalue(result, row, 2)));
    }
}

// While m_lost holds a message, every statement, commit, owner work and transaction start fails
// with it until rollbackTransaction clears it.
void PostgresConnection::refuseWhileLost() const
{
    if (!m_lost.isEmpty())
        throw DatabaseError(m_lost);
}

// Appends the pending lost-transaction message after a full-width semicolon, so the client also
// learns that its transaction is gone.
void PostgresConnection::failWith(QString why)
{
    if (!m_lost.isEmpty())
        why += QStringLiteral("；") + m_lost;
    throw DatabaseError(why);
}

PGresult *PostgresConnection::exec(const QByteArray &sql)
{
    // Without a waiter, libpq blocks this thread. With one, the text is sent and lastResult waits
    // through the waiter.
    if (!m_waiter)
        return PQexec(m_conn, sql.constData());
    // A failed send returns no result, and runTrusted then reports PQerrorMessage.
    if (!PQsendQuery(m_conn, sql.constData()))
        return nullptr;
    return lastResult();
}

PGresult *PostgresConnection::lastResult()
{
    // Reads until libpq has no more results and returns the last one. Once a failure is kept,
    // every later result is dropped, so a text with several statements reports its first error.
    PGresult *kept = nullptr;
    for (;;) {
        while (m_waiter && PQisBusy(m_conn)) {
            m_waiter->waitReadable(PQsocket(m_conn), PollMs);
            if (!PQconsumeInput(m_conn))
                break;
        }
        PGresult *next = PQgetResult(m_conn);
        if (!next)
            return kept;
        if (kept && PQresultStatus(kept) == PGRES_FATAL_ERROR) {
            PQclear(next);
            continue;
        }
        PQclear(kept);
        kept = next;
    }
}

// Returns false only when input cannot be read. first allows one short spin before sleeping, and
// only on a statement's first wait.
bool PostgresConnection::waitForResult(bool first)
{
    while (PQisBusy(m_conn)) {
        if (m_waiter) {
            m_waiter->waitReadable(PQsocket(m_conn), PollMs);
        } else {
            pollfd socket{PQsocket(m_conn), POLLIN, 0};
            // When the first wait's spin finds an answer, there is no sleep; otherwise the wait
            // lasts up to PollMs (100 ms) before reading and checking the policy.
            if (!first || !answeredSoon())
                poll(&socket, 1, PollMs);
        }
        first = false;
        if (!PQconsumeInput(m_conn))
            return false;
        // A pipelined select is a quick one, and a cancel could reach the
        // statement sent after it.
        if (m_cancelled || !m_running.isValid() || m_pipelined)
            continue;
        // A write outside a transaction that takes this long is most likely
        // waiting for rows a silent transaction locked.
        if (m_runningWrite && !m_lockWait && !m_explicitTransaction && m_running.elapsed() > LockSuspectMs)
            m_lockWait.emplace();
        QString reason;
        // A limit of 0 or less means no time limit. The message rounds up to whole seconds: 1500
        // ms gives (1500 + 999) / 1000 = 2.
        const qint64 limit = m_policy.timeLimitMs;
        if (m_hasPolicy && limit > 0 && m_running.elapsed() > limit)
            reason = QStringLiteral("语句执行超过 %1 秒，已被服务器停止").arg((limit + 999) / 1000);
        else if (m_policy.stopReason)
            reason = m_policy.stopReason();
        if (reason.isEmpty())
            continue;
        // Kept so that collect reports the stop reason instead of the cancel error; m_cancelled
        // keeps the loop from sending a second cancel.
        m_stopReason = reason;
        m_cancelled = true;
        // PQcancel's error text is not read, because the statement is waited for either way.
        if (PGcancel *cancel = PQgetCancel(m_conn)) {
            char error[256];
            PQcancel(cancel, error, sizeof error);
            PQfreeCancel(cancel);
        }
    }
    return true;
}

// The count includes the caller's own statement, which collect adds before waiting, so a count
// above one means another statement is under way.
bool PostgresConnection::answeredSoon() const
{
    // A point query's answer comes within tens of microseconds: looking
    // again for that long is quicker than being put to sleep and woken.
    // Only while no other statement is under way, and never between the
    // rows of a long answer: otherwise the cores are better left to
    // PostgreSQL's processes.
    if (statementsUnderWay.load(std::memory_order_relaxed) > 1)
        return false;
    QElapsedTimer spin;
    spin.start();
    do {
        pollfd socket{PQsocket(m_conn), POLLIN, 0};
        // Repeats zero-timeout polls for up to SpinNs, 30 microseconds.
        if (poll(&socket, 1, 0) > 0)
            return true;
    } while (spin.nsecsElapsed() < SpinNs);
    return false;
}

qint64 PostgresConnection::run(const QString &sql, RowSink *sink, const QString &parameter, const QByteArray *blob)
{
    // Refused before the finished guard exists, so a refused statement is never reported to the
    // policy as run.
    refuseWhileLost();
    m_stopReason.clear();
    m_cancelled = false;
    m_running.start();
    // A statement with no sink is treated as a write, which waitForResult may count as waiting for
    // a lock.
    m_runningWrite = !sink;
    // Runs on every exit, including throws and the pipelined return. It ends the lock-wait count
    // and tells the policy how long the statement took.
    const auto finished = qScopeGuard([this, &sql] {
        m_lockWait.reset();
        const qint64 elapsed = m_running.elapsed();
        m_running.invalidate();
        if (m_policy.finished)
            m_policy.finished(sql, elapsed);
    });
    const std::string translated = jet::translateForPostgres(sql.toStdString(), parameter.toStdString());
    // A blob statement keeps its literals in the text, since its blob is the one parameter.
    const std::optional<PostgresLiterals> literals =
        blob ? std::nullopt : PostgresLiterals::parameterize(translated);
    // Cached by parameterized text when literals were found; otherwise the statement is checked
    // afresh each time.
    const GuardVerdict checked = literals ? guardVerdict(translated, *literals) : guardVerdict(translated);
    switch (checked.verdict) {
    case PostgresGuard::Verdict::SecondStatement:
        throw DatabaseError(QStringLiteral("一次只能执行一条 SQL 语句"));
    case PostgresGuard::Verdict::Refused:
        throw DatabaseError(QStringLiteral("语句被服务器拒绝: 不允许 %1").arg(checked.refused));
    case PostgresGuard::Verdict::TooDeep:
        throw DatabaseError(QStringLiteral("语句被服务器拒绝: 嵌套太深或连续运算太多"));
    case PostgresGuard::Verdict::Allowed:
        break;
    }
    // The policy may read the user's rights on another connection: that
    // one must not wait for a session while this one holds one.
    checkAgainstPolicy(checked.found);
    // Set only after the policy check; the guard below clears it on every exit.
    m_waiter = StatementWaiter::current();
    const auto blocking = qScopeGuard([this] { m_waiter = nullptr; });
    // A select on a loop, outside a transaction, that ran quickly before:
    // down the loop's pipeline. How long the others take decides for them.
    const bool pipelinable = m_waiter && sink && m_pool && literals && checked.parameterized && !m_explicitTransaction
                             && !inTransaction() && m_lost.isEmpty();
    // Pipelining needs a loop, a select whose literals may be parameters, no transaction and no
    // pending loss. The key adds the role and search path, which change what the text means.
    const QByteArray quickKey = pipelinable ? policySettings() + '\n' + preparedKey(*literals) : QByteArray();
    // If the pipeline cannot take the statement, it falls through to the usual path below.
    if (pipelinable && m_pool->isQuick(quickKey) && runPipelined(quickKey, *literals, translated, sink))
        return 0;
    // The session is borrowed only after all checks, so a refused statement never takes one.
    const Hold hold(*this);
    QElapsedTimer took;
    took.start();
    recover();
    // Checked again because recover may have found the session lost inside the client's
    // transaction and set m_lost.
    refuseWhileLost();
    // Inside "BeginTrans" a failed statement is undone alone, as SQLite does.
    const bool savepoint = m_explicitTransaction && inTransaction();
    // A failed prepare must not end a transaction the server's own code opened.
    const bool prepared = literals && checked.parameterized && (savepoint || !inTransaction());
    qint64 changed = 0;
    try {
        if (savepoint)
            runTrusted("SAVEPOINT asset_statement");
        changed = prepared ? runParameterized(*literals, translated, sink, savepoint) : runChecked(translated, sink, blob);
    } catch (...) {
        // Loss is tested first. A read can simply be asked again, while a write may or may not
        // have run, hence the two messages.
        if (isLost()) {
            failLost(sink ? QStringLiteral("数据库连接中断，请重新查询")
                          : QStringLiteral("数据库连接中断，无法确认语句是否已执行"));
        }
        if (savepoint) {
            try {
                runTrusted("ROLLBACK TO SAVEPOINT asset_statement; RELEASE SAVEPOINT asset_statement");
            } catch (const DatabaseError &) {
                // Failing to undo the savepoint leaves the transaction unusable, so the client is
                // told until it rolls back.
                m_explicitTransaction = false;
                m_lost = transactionLostMessage();
            }
        }
        throw;
    }
    if (savepoint) {
        try {
            runTrusted("RELEASE SAVEPOINT asset_statement");
        } catch (const DatabaseError &) {
            if (isLost())
                failLost({});
            throw;
        }
    }
    // The timing feeds the pool's isQuick decision; false marks a run that did not use the
    // pipeline.
    if (pipelinable)
        m_pool->noteRun(quickKey, took.nsecsElapsed() / 1000, false);
    return changed;
}

bool PostgresConnection::runPipelined(const QByteArray &key, const PostgresLiterals &statement, const std::string &sql,
                                      RowSink *sink)
{
    // When this thread has no pipeline, the statement runs the usual way.
    PostgresPipeline *pipeline = PostgresPipeline::ofThisThread(m_pool);
    if (!pipeline)
        return false;
    pg_conn *conn = pipeline->conn();
    // Sent at once, in the order of the tickets: nothing here gives the loop back.
    const quint64 ticket = pipeline->enter(m_waiter->waker());
    const auto leave = qScopeGuard([pipeline, ticket] { pipeline->leave(ticket); });
    const quint64 batch = pipeline->batchOf(ticket);
    int setup = 0;
    bool sent = true;
    const QByteArray wanted = policySettings();
    // The pipeline's session keeps its role and search path between tickets, so they are sent only
    // when they differ, along with the batch that sent them.
    if (pipeline->settings.text != wanted) {
        // Split at the first "; " into SET ROLE (or RESET ROLE) and SET search_path, and each part
        // is sent as its own command.
        const qsizetype split = wanted.indexOf("; ");
        sent = PQsendQueryParams(conn, wanted.left(split).constData(), 0, nullptr, nullptr, nullptr, nullptr, 0)
               && PQsendQueryParams(conn, wanted.mid(split + 2).constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        setup += 2;
        pipeline->settings = {wanted, batch};
    }
    const quint64 settingsBatch = pipeline->settings.batch;
    // Prepared names live per pipeline. A new name is recorded before its result is known,
    // together with its batch, so later tickets can tell whether the prepare failed.
    PostgresPipeline::Sent prepared = pipeline->prepared.value(key);
    if (prepared.text.isEmpty() && sent) {
        prepared = {pipeline->nextName(), batch};
        sent = PQsendPrepare(conn, prepared.text.constData(), statement.text.c_str(), int(statement.types.size()),
                             statement.types.data());
        ++setup;
        pipeline->prepared.insert(key, prepared);
    }
    std::vector<const char *> values;
    values.reserve(statement.values.size());
    for (const std::string &value : statement.values)
        values.push_back(value.c_str());
    sent = sent
           && PQsendQueryPrepared(conn, prepared.text.constData(), int(values.size()), values.data(), nullptr, nullptr, 0);
    // A failed send marks the pipeline broken, and the statement goes the usual way.
    if (!sent) {
        pipeline->markBroken();
        return false;
    }
    pipeline->syncSoon();
    // Waits until every earlier ticket has read its results; only then are this ticket's results
    // next on the stream.
    while (!pipeline->isTurnOf(ticket))
        m_waiter->pause(PollMs);

    QElapsedTimer took;
    took.start();
    // waitForResult and collect read m_conn, so it points at the pipeline's session until the
    // restore guard puts the connection's own back.
    pg_conn *own = std::exchange(m_conn, conn);
    m_pipelined = true;
    m_pipelineAborted = false;
    const auto restore = qScopeGuard([this, own] {
        m_conn = own;
        m_pipelined = false;
    });
    // The last ticket of a batch also reads the batch's sync result.
    const auto endTicket = [this, pipeline, ticket] {
        if (pipeline->closesBatch(ticket))
            readSync(*pipeline);
    };
    Outcome setupOutcome = Outcome::Done;
    for (int i = 0; i < setup; ++i)
        setupOutcome = std::max(setupOutcome, readCommand(*pipeline));
    // Settings or a prepare of an earlier batch that failed after them.
    const bool undone = (settingsBatch != batch && pipeline->batchFailed(settingsBatch))
                        || (prepared.batch != batch && pipeline->batchFailed(prepared.batch));
    // The statement's own result is still read, which keeps the stream in step for the tickets
    // after it. The batch is marked failed when anything here failed.
    if (setupOutcome != Outcome::Done || undone) {
        // What it read, if it ran at all, is not to be trusted: it runs the usual way.
        if (readCommand(*pipeline) != Outcome::Done || setupOutcome != Outcome::Done)
            pipeline->noteBatchFailed(batch);
        endTicket();
        if (setupOutcome == Outcome::Failed)
            m_pool->noteRun(key, PostgresPool::SlowMicros, true);
        return false;
    }
    try {
        collect(sql, sink);
    } catch (const DatabaseError &) {
        // Any failure marks the batch failed, so later tickets that rely on its settings or
        // prepare run the usual way.
        pipeline->noteBatchFailed(batch);
        endTicket();
        // When the pipeline's session is broken, the statement leaves the loop and the message
        // that leave returns is thrown.
        if (PQstatus(conn) != CONNECTION_OK) {
            pipeline->markBroken();
            throw DatabaseError(m_waiter->leave());
        }
        // A stale plan is dropped from the pipeline so that the next pipelined run prepares again;
        // this run is repeated the usual way.
        if (m_stalePlan)
            pipeline->prepared.remove(key);
        // Skipped for a failure before it in the batch: nothing of it ran.
        if (m_stalePlan || m_pipelineAborted)
            return false;
        throw;
    } catch (...) {
        endTicket();
        throw;
    }
    endTicket();
    // Pipelined timings feed isQuick as well, marked true.
    m_pool->noteRun(key, took.nsecsElapsed() / 1000, true);
    return true;
}

// Reads one command's results up to libpq's null. A skipped result counts as Skipped and an error
// as Failed, and a read failure breaks the pipeline.
PostgresConnection::Outcome PostgresConnection::readCommand(PostgresPipeline &pipeline)
{
    Outcome outcome = Outcome::Done;
    for (;;) {
        if (!waitForResult()) {
            pipeline.markBroken();
            return Outcome::Failed;
        }
        PGresult *result = PQgetResult(m_conn);
        if (!result)
            return outcome;
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_PIPELINE_ABORTED)
            outcome = std::max(outcome, Outcome::Skipped);
        else if (status == PGRES_FATAL_ERROR)
            outcome = Outcome::Failed;
        PQclear(result);
    }
}

// Each batch ends in one sync result. Anything else means the stream is out of step, so the
// pipeline is marked broken.
void PostgresConnection::readSync(PostgresPipeline &pipeline)
{
    PGresult *result = waitForResult() ? PQgetResult(m_conn) : nullptr;
    if (!result || PQresultStatus(result) != PGRES_PIPELINE_SYNC)
        pipeline.markBroken();
    PQclear(result);
}

qint64 PostgresConnection::runChecked(const std::string &sql, RowSink *sink, const QByteArray *blob)
{
    // A blob goes as the single parameter $1 in binary format, so its bytes need no escaping;
    // without a blob, no parameters are sent.
    const char *values[1] = {blob ? blob->constData() : nullptr};
    const int lengths[1] = {blob ? int(blob->size()) : 0};
    const int formats[1] = {1};
    if (!PQsendQueryParams(m_conn, sql.c_str(), blob ? 1 : 0, nullptr, values, lengths, formats, 0))
        failWith(QStringLiteral("数据库连接已断开: %1").arg(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()));
    return collect(sql, sink);
}

qint64 PostgresConnection::runParameterized(const PostgresLiterals &statement, const std::string &sql, RowSink *sink,
                                            bool savepoint)
{
    // An empty name means this key failed to prepare before on this session, so the text runs as
    // written.
    const QByteArray name = preparedName(statement, savepoint);
    if (name.isEmpty())
        return runChecked(sql, sink, nullptr);
    std::vector<const char *> values;
    values.reserve(statement.values.size());
    for (const std::string &value : statement.values)
        values.push_back(value.c_str());
    // Reset here so that only this run's collect can set it.
    m_stalePlan = false;
    try {
        if (!PQsendQueryPrepared(m_conn, name.constData(), int(values.size()), values.data(), nullptr, nullptr, 0))
            failWith(QStringLiteral("数据库连接已断开: %1").arg(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()));
        return collect(sql, sink);
    } catch (const DatabaseError &) {
        if (!m_stalePlan)
            throw;
    }
    // Another session changed the table under the plan: as written this
    // time, prepared afresh the next.
    if (savepoint)
        runTrusted("ROLLBACK TO SAVEPOINT asset_statement");
    runTrusted("DEALLOCATE " + name);
    // Forgotten as well, so the next run prepares the statement afresh under a new name.
    m_backend->prepared.remove(policySettings() + '\n' + preparedKey(statement));
    return runChecked(sql, sink, nullptr);
}

QByteArray PostgresConnection::preparedName(const PostgresLiterals &statement, bool savepoint)
{
    // The role and search path are part of what a statement means (who
    // makes it is not).
    const QByteArray key = policySettings() + '\n' + preparedKey(statement);
    QHash<QByteArray, PostgresBackend::Prepared> &prepared = m_backend->prepared;
    const auto known = prepared.find(key);
    if (known != prepared.end()) {
        // uses is a per-session counter, and lastUse records when an entry was last taken, for
        // eviction.
        known->lastUse = ++m_backend->uses;
        return known->name;
    }
    if (prepared.size() >= MaxPrepared) {
        // Evicts the least recently used entry. An entry with an empty name was never prepared, so
        // it needs no DEALLOCATE.
        const auto oldest = std::min_element(prepared.begin(), prepared.end(),
                                             [](const PostgresBackend::Prepared &a, const PostgresBackend::Prepared &b) {
                                                 return a.lastUse < b.lastUse;
                                             });
        if (!oldest->name.isEmpty())
            runTrusted("DEALLOCATE " + oldest->name);
        prepared.erase(oldest);
    }
    // preparedCount only grows, so names never repeat on a session: asset_p1, asset_p2 and so on.
    QByteArray name = "asset_p" + QByteArray::number(++m_backend->preparedCount);
    PGresult *result = nullptr;
    // The same split between blocking and waiting through the waiter as in exec.
    if (!m_waiter)
        result = PQprepare(m_conn, name.constData(), statement.text.c_str(), int(statement.types.size()),
                           statement.types.data());
    else if (PQsendPrepare(m_conn, name.constData(), statement.text.c_str(), int(statement.types.size()),
                           statement.types.data()))
        result = lastResult();
    const ResultGuard guard{result};
    if (PQresultStatus(result) != PGRES_COMMAND_OK) {
        if (PQstatus(m_conn) != CONNECTION_OK)
            failWith(QStringLiteral("数据库连接已断开: %1").arg(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()));
        // Not as parameters (a type only the literal tells): as written,
        // whose error, if any, is the statement's own.
        name.clear();
        // A failed prepare inside the client's transaction aborts it, so it is rolled back to the
        // savepoint before the statement runs as text.
        if (savepoint)
            runTrusted("ROLLBACK TO SAVEPOINT asset_statement");
    }
    // Cached even when empty, so the same key is not prepared again on this session.
    prepared.insert(key, {name, ++m_backend->uses});
    return name;
}

void PostgresConnection::forgetPrepared()
{
    // DEALLOCATE ALL is sent only when something is recorded as prepared.
    if (m_backend->prepared.isEmpty())
        return;
    m_backend->prepared.clear();
    runTrusted("DEALLOCATE ALL");
}

qint64 PostgresConnection::collect(const std::string &sql, RowSink *sink)
{
    // Counted while this statement is under way, for answeredSoon in other connections.
    statementsUnderWay.fetch_add(1, std::memory_order_relaxed);
    const auto done = qScopeGuard([] { statementsUnderWay.fetch_sub(1, std::memory_order_relaxed); });
    // With a sink, rows arrive one per result and reach the sink as they come; pipelined results
    // are read whole.
    if (sink && !m_pipelined)
        PQsetSingleRowMode(m_conn);

    QList<ColumnShape> shapes;
    QList<Column> columns;
    QString error;
    QString state;
    qint64 changed = 0;
    const auto describe = [&](const PGresult *result) {
        const int count = PQnfields(result);
        for (int i = 0; i < count; ++i) {
            ColumnShape shape;
            const Oid type = PQftype(result, i);
            const quint64 key = (quint64(PQftable(result, i)) << 16) | quint64(PQftablecol(result, i));
            // A computed column has no table oid, so it never looks up a domain.
            const QByteArray domain = PQftable(result, i) != InvalidOid ? m_domainColumns.value(key) : QByteArray();
            // A jetbool column comes back as boolean whatever its base type.
            if (domain == "jetbool" || type == BoolOid)
                shape.kind = ValueKind::Boolean;
            else if (type == Int8Oid || type == Int4Oid || type == Int2Oid || type == OidOid)
                shape.kind = ValueKind::Integer;
            else if (type == Float8Oid || type == Float4Oid)
                shape.kind = ValueKind::Real;
            else if (type == NumericOid)
                shape.kind = ValueKind::Numeric;
            else if (type == ByteaOid)
                shape.kind = ValueKind::Bytes;
            shape.date = domain == "jetdate";
            shapes.append(shape);
            columns.append({schema::spelling(QString::fromUtf8(PQfname(result, i))), QString()});
        }
    };
    const auto emitRows = [&](const PGresult *result) {
        for (int row = 0; row < PQntuples(result); ++row) {
            sink->beginRow(int(shapes.size()));
            for (int i = 0; i < shapes.size(); ++i) {
                if (PQgetisnull(result, row, i)) {
                    sink->null();
                    continue;
                }
                const char *value = PQgetvalue(result, row, i);
                const int length = PQgetlength(result, row, i);
                ColumnShape &shape = shapes[i];
                switch (shape.kind) {
                case ValueKind::Boolean:
                    // Text 'f' or the single digit '0' is false and all else is true: t, 1 and -1
                    // are true, and so is 10.
                    sink->boolean(!(value[0] == 'f' || (value[0] == '0' && length == 1)));
                    break;
                case ValueKind::Integer:
                    sink->integer(std::strtoll(value, nullptr, 10));
                    break;
                case ValueKind::Real:
                    sink->real(std::strtod(value, nullptr));
                    break;
                case ValueKind::Numeric: {
                    // No '.', exponent or 'N' means a whole number, so 12 is sent as an integer,
                    // and 12.50 and NaN as reals. The first value names the column type.
                    const bool whole = std::string_view(value, size_t(length)).find_first_of(".eEN") == std::string_view::npos;
                    if (shape.firstType.isEmpty())
                        shape.firstType = whole ? QStringLiteral("integer") : QStringLiteral("real");
                    if (whole)
                        sink->integer(std::strtoll(value, nullptr, 10));
                    else
                        sink->real(std::strtod(value, nullptr));
                    break;
                }
                case ValueKind::Bytes: {
                    size_t size = 0;
                    // bytea arrives in its text escape form. It is unescaped into libpq memory,
                    // which is freed right after the sink call.
                    unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(value), &size);
                    sink->bytes(reinterpret_cast<const char *>(bytes), qsizetype(size));
                    PQfreemem(bytes);
                    break;
                }
                case ValueKind::Text:
                    sink->text(value, length);
                    break;
                }
            }
            sink->endRow();
        }
    };

    try {
        // first is true only for the first wait, the only one that may spin.
        for (bool first = true;; first = false) {
            if (!waitForResult(first)) {
                error = QStringLiteral("数据库连接已断开: %1").arg(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
                break;
            }
            PGresult *result = PQgetResult(m_conn);
            if (!result)
                break;
            const ResultGuard guard{result};
            switch (PQresultStatus(result)) {
            case PGRES_SINGLE_TUPLE:
            case PGRES_TUPLES_OK:
                // Columns are described once, from the first result that has fields.
                if (columns.isEmpty() && PQnfields(result) > 0)
                    describe(result);
                // After an error, no more rows are sent to the sink, but reading goes on to the
                // null result so the session is left idle.
                if (sink && error.isEmpty())
                    emitRows(result);
                break;
            case PGRES_COMMAND_OK:
                // PQcmdTuples gives an empty string for commands without a row count, which reads
                // as 0.
                changed = std::strtoll(PQcmdTuples(result), nullptr, 10);
                break;
            case PGRES_EMPTY_QUERY:
                error = QStringLiteral("SQL 语句为空");
                break;
            case PGRES_PIPELINE_ABORTED:
                m_pipelineAborted = true;
                error = QStringLiteral("语句未执行");
                break;
            default:
                // Only the first error is kept; later ones of the same statement are read and
                // dropped.
                if (error.isEmpty()) {
                    error = respelled(resultMessage(result), sql);
                    state = stateOf(result);
                    // 23505 is unique_violation, rewritten in SQLite's wording.
                    if (state == u"23505")
                        error = uniqueFailure(result);
                    m_stalePlan = isStalePlan(state, error);
                }
            }
        }
    } catch (...) {
        // The reader gave up (a reply over its limit): stop the statement
        // and read what is left, so the connection can serve the next one.
        PGcancel *cancel = m_pipelined ? nullptr : PQgetCancel(m_conn);
        if (cancel) {
            char buffer[256];
            PQcancel(cancel, buffer, sizeof buffer);
            PQfreeCancel(cancel);
        }
        // Reads and discards every result that is left, even after a cancel.
        while (PGresult *rest = PQgetResult(m_conn))
            PQclear(rest);
        throw;
    }
    if (!error.isEmpty()) {
        // A statement the server stopped reports why, not PostgreSQL's cancel message.
        if (m_cancelled && !m_stopReason.isEmpty())
            failWith(m_stopReason);
        // 42501 is insufficient_privilege, and a 0A000 naming yhmm is treated the same. Both
        // become refusals worded by what was refused.
        if (state == u"42501" || (state == u"0A000" && error.contains(u"yhmm", Qt::CaseInsensitive))) {
            if (m_policy.anonymous)
                failWith(QStringLiteral("语句被服务器拒绝: 不允许 未登录的连接只能读取帐套列表"));
            if (error.contains(u"yhmm", Qt::CaseInsensitive))
                failWith(QStringLiteral("语句被服务器拒绝: 不允许 写入 YH.YHMM（请用修改密码）"));
            if (error.contains(u"\"yh\"", Qt::CaseInsensitive))
                failWith(QStringLiteral("语句被服务器拒绝: 不允许 写入 YH（需要用户及权限）"));
            failWith(QStringLiteral("语句被服务器拒绝: %1").arg(error));
        }
        // 55P03 is lock_not_available, raised when the lock_timeout set in beginTransaction
        // expires; it is reported in SQLite's words.
        if (state == u"55P03")
            failWith(QStringLiteral("database is locked"));
        // 53400 is configuration_limit_exceeded, handled here only when the message names
        // temp_file_limit.
        if (state == u"53400" && error.contains(u"temp_file_limit"))
            failWith(QStringLiteral("查询所需的临时文件超过服务器的限制，请缩小查询范围"));
        failWith(error);
    }
    // Types are known only after all rows, so a Numeric column with no rows reports real.
    if (sink) {
        for (int i = 0; i < shapes.size(); ++i) {
            const ColumnShape &shape = shapes[i];
            QString type;
            switch (shape.kind) {
            case ValueKind::Boolean: type = QStringLiteral("boolean"); break;
            case ValueKind::Integer: type = QStringLiteral("integer"); break;
            case ValueKind::Real: type = QStringLiteral("real"); break;
            case ValueKind::Numeric: type = shape.firstType.isEmpty() ? QStringLiteral("real") : shape.firstType; break;
            case ValueKind::Bytes: type = QStringLiteral("blob"); break;
            case ValueKind::Text: type = shape.date ? QStringLiteral("date") : QStringLiteral("text"); break;
            }
            columns[i].type = type;
        }
        sink->columns(columns);
        return 0;
    }
    return changed;
}

void PostgresConnection::query(const QString &sql, RowSink &sink)
{
    run(sql, &sink);
}

qint64 PostgresConnection::execute(const QString &sql)
{
    return run(sql, nullptr);
}

qint64 PostgresConnection::executeWithBlob(const QString &sql, const QString &parameter, const QByteArray &value)
{
    // The named parameter must appear in the text as :name, for example :photo for photo.
    if (!sql.contains(u':' + parameter))
        throw DatabaseError(QStringLiteral("语句中没有参数 :%1").arg(parameter));
    return run(sql, nullptr, parameter, &value);
}

bool PostgresConnection::setBlobOfFirstRow(const QString &select, const QString &column, const QByteArray &value)
{
    const PictureSelect target = PictureSelect::parse(*this, select, column);
    ResultCollector found;
    // ctid is PostgreSQL's row address, taken here from the first row the select returns.
    query(QStringLiteral("select ctid from ") + target.table + target.rest, found);
    if (found.result.rows.isEmpty())
        return false;
    const QString ctid = found.result.rows.first().value(0).toString();
    // Only a plain tuple address such as (12,3) is accepted; anything else means the select did
    // not read a table's own rows.
    static const QRegularExpression tuple(QStringLiteral(R"(^\(\d+,\d+\)$)"));
    if (!tuple.match(ctid).hasMatch())
        throw DatabaseError(QStringLiteral("只能向单个表的查询结果写入图片"));
    // The update names the row by that ctid, quoted as a literal, and passes the picture as the
    // blob parameter.
    executeWithBlob(QStringLiteral("update ") + target.table + QStringLiteral(" set ") + sqlIdentifier(column)
                        + QStringLiteral(" = :photo where ctid = ") + sqlQuoted(ctid),
                    QStringLiteral("photo"), value);
    return true;
}

QString PostgresConnection::declaredType(const QString &table, const QString &column)
{
    const Hold hold(*this);
    // The table name is lower-cased and quoted to match the lower-case names the tables were made
    // with, so Orders is looked up as "orders".
    const QByteArray tableName = quotedIdentifier(table.toLower());
    const QByteArray columnName = column.toLower().toUtf8();
    const char *values[] = {tableName.constData(), columnName.constData()};
    PGresult *result = PQexecParams(
        m_conn,
        "select t.typname from pg_attribute a join pg_type t on t.oid = a.atttypid"
        " where a.attrelid = to_regclass($1) and a.attname = $2 and a.attnum > 0 and not a.attisdropped",
        2, nullptr, values, nullptr, nullptr, 0);
    const ResultGuard guard{result};
    // An unknown table or column gives an empty type, which PictureSelect::parse refuses.
    if (PQresultStatus(result) != PGRES_TUPLES_OK || PQntuples(result) == 0)
        return {};
    // Named as the SQLite schema declares them.
    const QByteArray type = PQgetvalue(result, 0, 0);
    if (type == "bytea")
        return QStringLiteral("blob");
    if (type == "jetbool" || type == "bool")
        return QStringLiteral("boolean");
    if (type == "jetdate")
        return QStringLiteral("date");
    // int2, int4 and int8 report integer; float4, float8 and numeric report real.
    if (type.startsWith("int"))
        return QStringLiteral("integer");
    if (type.startsWith("float") || type == "numeric")
        return QStringLiteral("real");
    return QStringLiteral("text");
}

void PostgresConnection::executeScript(const QString &sql)
{
    const Hold hold(*this);
    // The server's own statements run as the owner, on the tables themselves.
    // They may change the tables the prepared statements were planned for.
    forgetPrepared();
    // Cleared so that applyRole in the restore guard sends the client settings again, on success
    // or throw.
    m_backend->settings.clear();
    runTrusted("RESET ROLE; SET search_path = " + m_searchPath);
    const auto restore = qScopeGuard([this] { applyRole(); });
    runTrusted(sql.toUtf8());
}

void PostgresConnection::asOwner(const std::function<void()> &work)
{
    const Hold hold(*this, HoldFor::IfHeld);
    refuseWhileLost();
    if (!inTransaction())
        throw DatabaseError(QStringLiteral("no transaction is open"));
    m_backend->settings.clear();
    // The savepoint comes first, so that rolling back to it also undoes the role and search path
    // change.
    runTrusted("SAVEPOINT asset_owner_work; RESET ROLE; SET search_path = " + m_searchPath);
    try {
        work();
        runTrusted("RELEASE SAVEPOINT asset_owner_work");
    } catch (...) {
        // Undoes the role change as well.
        try {
            runTrusted("ROLLBACK TO SAVEPOINT asset_owner_work");
        } catch (const DatabaseError &) {
        }
        throw;
    }
    // After success the owner settings are still in force, and applyRole restores the client's.
    // After a failure, the cleared cache makes the next applySettings send them.
    applyRole();
}

void PostgresConnection::beginTransaction()
{
    // Held for a transaction, so release keeps the session afterwards while the transaction is
    // open.
    const Hold hold(*this, HoldFor::Transaction);
    refuseWhileLost();
    if (inTransaction())
        throw DatabaseError(QStringLiteral("cannot start a transaction within a transaction"));
    // Writers queue on the database's row, as SQLite's immediate
    // transactions do; readers never wait.
    try {
        // Counts this session among the lock waiters while it queues for the writer lock.
        const LockWait waiting;
        // SET LOCAL applies lock_timeout to this transaction only. With the default 15000 ms the
        // text reads lock_timeout = '15000ms', and asset_lock_writer gets this connection's
        // number.
        runTrusted("BEGIN ISOLATION LEVEL READ COMMITTED; SET LOCAL lock_timeout = '" + QByteArray::number(lockWaitMs())
                   + "ms'; SELECT public.asset_lock_writer(" + QByteArray::number(m_number) + ")");
    } catch (const DatabaseError &) {
        if (isLost())
            failLost(QStringLiteral("数据库连接中断，请重新操作"));
        // Leaves the session idle. A failing rollback is ignored, because the error reported is
        // the lock either way.
        try {
            runTrusted("ROLLBACK");
        } catch (const DatabaseError &) {
        }
        throw DatabaseError(QStringLiteral("database is locked"));
    }
    m_explicitTransaction = true;
}

void PostgresConnection::commitTransaction()
{
    const Hold hold(*this, HoldFor::IfHeld);
    recover();
    refuseWhileLost();
    if (!inTransaction())
        throw DatabaseError(QStringLiteral("cannot commit - no transaction is active"));
    try {
        runTrusted("COMMIT");
    } catch (const DatabaseError &error) {
        // Unlike other failures, m_lost is set whether or not the session was in an explicit
        // transaction, since the commit's fate is unknown.
        if (isLost()) {
            // The commit may or may not have reached the server.
            m_explicitTransaction = false;
            noteLoss();
            m_lost = QStringLiteral("数据库连接中断，无法确认事务是否已提交，请检查后重新操作");
            throw DatabaseError(m_lost);
        }
        // A commit that fails ends the transaction: nothing of it is kept,
        // and the client hears so until it rolls back.
        m_explicitTransaction = false;
        // A COMMIT error that left the session in a transaction is passed on unchanged; one that
        // ended the transaction sets m_lost.
        if (inTransaction())
            throw;
        m_lost = transactionLostMessage();
        throw DatabaseError(error.message() + QStringLiteral("；") + m_lost);
    }
    m_explicitTransaction = false;
}

void PostgresConnection::rollbackTransaction()
{
    const Hold hold(*this, HoldFor::IfHeld);
    // m_lost is cleared too, since the client's rollback has now been answered.
    if (isLost()) {
        // The server rolled back with the session; the next request reconnects.
        noteLoss();
        m_explicitTransaction = false;
        m_lost.clear();
        return;
    }
    m_explicitTransaction = false;
    // A pending loss is answered by this rollback; if the transaction already ended, there is
    // nothing left to send.
    if (!m_lost.isEmpty()) {
        m_lost.clear();
        if (!inTransaction())
            return;
    }
    if (!inTransaction())
        throw DatabaseError(QStringLiteral("cannot rollback - no transaction is active"));
    runTrusted("ROLLBACK");
}

bool PostgresConnection::inTransaction() const
{
    // The active, idle-in-transaction and failed-transaction states all count as in a transaction;
    // no session counts as none.
    return m_conn && PQtransactionStatus(m_conn) != PQTRANS_IDLE && PQtransactionStatus(m_conn) != PQTRANS_UNKNOWN;
}

void PostgresConnection::abandonTransaction(const QString &why)
{
    const Hold hold(*this, HoldFor::IfHeld);
    // The session was lost and its transaction with it; noteLoss records that.
    if (isLost()) {
        noteLoss();
        return;
    }
    if (!inTransaction())
        return;
    runTrusted("ROLLBACK");
    m_explicitTransaction = false;
    // why then fails every statement until the client rolls back.
    m_lost = why;
}

void PostgresConnection::applyRole()
{
    // Nothing is held; the next acquire applies the settings anyway.
    if (!m_backend)
        return;
    m_backend->settings.clear();
    applySettings();
}

void PostgresConnection::checkAgainstPolicy(const PostgresGuard::Findings &found) const
{
    // Anonymous sessions may not use common table expressions or any function that
    // anonymousMayCall rejects.
    if (m_hasPolicy && m_policy.anonymous) {
        // As on SQLite: the account-set list, nothing that computes.
        const bool computes = found.commonTableExpressions
                              || std::any_of(found.functions.begin(), found.functions.end(),
                                             [](const QString &function) { return !anonymousMayCall(function); });
        if (computes)
            throw DatabaseError(QStringLiteral("语句被服务器拒绝: 不允许 %1").arg(anonymousRefusal()));
    }
    // Without a mayWrite callback, no per-write check is made.
    if (!m_hasPolicy || !m_policy.mayWrite)
        return;
    for (const PostgresGuard::Write &write : found.writes) {
        // As SQLite's authorizer: an update is asked once for each column.
        const QStringList columns = write.columns.isEmpty() ? QStringList{QString()} : write.columns;
        // A write listing no columns is asked once with an empty column name; one listing a and b
        // is asked twice.
        for (const QString &column : columns) {
            if (!m_policy.mayWrite(write.table, write.kind, column))
                throw DatabaseError(noWriteRightMessage());
        }
    }
}

void PostgresConnection::setPolicy(const StatementPolicy &policy)
{
    m_policy = policy;
    m_hasPolicy = true;
    // Applied at once through a held or borrowed session, so the next statement already runs under
    // the new role.
    const Hold hold(*this);
    applySettings();
}

void PostgresConnection::limitPageCount(qint64)
{
    // PostgreSQL has no page cap per database; the disk is the limit.
}

void PostgresConnection::setAuditActor(const AuditActor &actor)
{
    // Only stored; it reaches the session when applySettings next finds the settings text changed,
    // at the next borrow or role change.
    m_actor = actor;
}

void PostgresConnection::asServer(const std::function<void()> &work)
{
    // Runs work as the owner on the schema's own tables; the guard restores the client settings
    // even when work throws.
    const Hold hold(*this);
    m_backend->settings.clear();
    runTrusted("RESET ROLE; SET search_path = " + m_searchPath);
    const auto restore = qScopeGuard([this] { applyRole(); });
    work();
}

bool PostgresConnection::sealAuditTrail()
{
    // Sealing needs its own REPEATABLE READ transaction, so it is skipped while one is open.
    if (inTransaction())
        return false;
    bool again = false;
    asServer([&] {
        const QByteArray trail = quotedIdentifier(m_schema) + ".asset_audit";
        // A schema without a seal table has nothing to seal.
        if (rows("SELECT to_regclass($1)", {trail + "_seal"}).value(0).value(0).isEmpty())
            return;
        // One sealer of a trail at a time, locked before its snapshot is taken.
        rows("SELECT pg_advisory_lock(hashtext($1))", {trail});
        bool committed = false;
        // Rolls back when COMMIT was not reached, then frees the advisory lock.
        const auto unlock = qScopeGuard([&] {
            try {
                if (!committed)
                    runTrusted("ROLLBACK");
                rows("SELECT pg_advisory_unlock(hashtext($1))", {trail});
            } catch (const DatabaseError &) {
                // A lost session took its lock with it.
            }
        });
        // One snapshot serves for reading the seal, the pending records and the horizon values, so
        // they agree with each other.
        runTrusted("BEGIN ISOLATION LEVEL REPEATABLE READ");
        const QStringList state = rows("SELECT last_id, last_hash, horizon_id, horizon_xmax,"
                                       " txid_snapshot_xmin(txid_current_snapshot()), txid_snapshot_xmax(txid_current_snapshot()),"
                                       " (SELECT max(id) FROM " + trail + ") FROM " + trail + "_seal").value(0);
        if (state.isEmpty())
            return;
        AuditSeal seal{state[0].toLongLong(), state[1], state[2].toLongLong(), state[3].toLongLong()};
        // The horizon has passed when the snapshot's oldest running transaction id is at least the
        // stored horizon_xmax, that is, when every transaction open at the last horizon has ended.
        const bool horizonPassed = state[4].toLongLong() >= seal.horizonXmax;
        QList<AuditRecord> pending;
        // At most 50000 records per call, in id order, starting after the last chained one.
        for (const QStringList &row : rows("SELECT " + QByteArray(audit::columns()) + " FROM " + trail
                                           + " WHERE id > $1 ORDER BY id LIMIT 50000",
                                           {QByteArray::number(seal.lastId)}))
            pending.append(audit::fromRow(row));
        bool blocked = false;
        const QList<AuditRecord> chained = audit::chainOnto(seal, pending, horizonPassed, &blocked);
        if (horizonPassed) {
            // A new horizon: what this snapshot sees, and who was still open.
            seal.horizonId = state[6].toLongLong();
            seal.horizonXmax = state[5].toLongLong();
            // again tells the caller to seal once more.
            again = blocked;
        }
        if (!chained.isEmpty()) {
            QStringList ids, previous, hashes;
            for (const AuditRecord &record : chained) {
                ids.append(QString::number(record.id));
                previous.append(record.previous);
                hashes.append(record.hash);
            }
            // Builds PostgreSQL array literals such as {5,6,7} for unnest.
            const auto array = [](const QStringList &items) -> QByteArray { return "{" + items.join(u',').toUtf8() + "}"; };
            // One UPDATE covers all chained records, pairing each id with its previous and hash by
            // position.
            rows("UPDATE " + trail + " a SET previous = u.p, hash = u.h FROM unnest($1::bigint[], $2::text[], $3::text[])"
                 " AS u(id, p, h) WHERE a.id = u.id",
                 {array(ids), array(previous), array(hashes)});
        }
        rows("UPDATE " + trail + "_seal SET last_id = $1, last_hash = $2, horizon_id = $3, horizon_xmax = $4",
             {QByteArray::number(seal.lastId), seal.lastHash.toUtf8(), QByteArray::number(seal.horizonId),
              QByteArray::number(seal.horizonXmax)});
        runTrusted("COMMIT");
        committed = true;
    });
    return again;
}

QList<AuditRecord> PostgresConnection::auditRecords(const AuditFilter &filter)
{
    // What has committed is chained before anyone reads it.
    if (sealAuditTrail())
        sealAuditTrail();
    // WHERE true lets every condition begin with AND.
    QByteArray sql = QByteArray("SELECT ") + audit::columns() + " FROM " + quotedIdentifier(m_schema) + ".asset_audit WHERE true";
    QList<QByteArray> parameters;
    // Each non-empty filter value becomes the next numbered parameter in place of $$. With from
    // and user set, the conditions read at >= $1 and user_name = $2. The to bound gets ' 99'
    // appended, so as text 2024-05-01 99 sorts above any time on that day.
    const auto where = [&](const char *condition, const QString &value) {
        if (value.isEmpty())
            return;
        parameters.append(value.toUtf8());
        sql += QByteArray(" AND ") + QByteArray(condition).replace("$$", QByteArray("$").append(QByteArray::number(parameters.size())));
    };
    where("at >= $$", filter.from);
    where("at < $$ || ' 99'", filter.to);
    where("user_name = $$", filter.user);
    where("computer = $$", filter.computer);
    where("lower(table_name) = lower($$)", filter.table);
    where("lower(row_key) = lower($$)", filter.key);
    // batch and limit are numbers and are written into the text directly.
    if (filter.batch > 0)
        sql += " AND batch = " + QByteArray::number(filter.batch);
    sql += " ORDER BY id";
    if (filter.limit > 0)
        sql += " LIMIT " + QByteArray::number(filter.limit);
    QList<AuditRecord> found;
    asServer([&] {
        // With no audit table in this schema, no records are returned.
        if (rows("SELECT to_regclass($1)", {quotedIdentifier(m_schema) + ".asset_audit"}).value(0).value(0).isEmpty())
            return;
        for (const QStringList &row : rows(sql, parameters))
            found.append(audit::fromRow(row));
    });
    return found;
}

void PostgresConnection::appendAuditEvent(const QString &kind, const QString &changes)
{
    asServer([&] {
        // The actor settings are sent again inside asServer, so the appended event names the
        // current actor.
        runTrusted(actorSettings());
        rows("SELECT public.asset_audit_append($1, '', '', $2, $3)", {m_schema.toUtf8(), kind.toUtf8(), changes.toUtf8()});
    });
}

} // namespace storage
