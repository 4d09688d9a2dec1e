#include "sqliteconnection.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

// The audit trail takes each row change from the pre-update hook.
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <optional>

#include "jetdialect.h"
#include "jetfunctions.h"
#include "lockwaits.h"
#include "pictureselect.h"
#include "schema.h"
#include "sqltext.h"
#include "wire.h"

namespace storage {

namespace {

// Virtual machine steps between two looks at the statement's policy.
constexpr int ProgressSteps = 10000;
// Log frames past which a commit checkpoints (the engine's own default).
constexpr int WalCheckpointFrames = 1000;

// The engine's memory statistics take one process-wide mutex on every
// allocation, which sessions on other threads then wait for. Nothing reads
// them; set before the engine starts.
[[maybe_unused]] const bool EngineConfigured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;

// Commits in this process. A writer waiting for the lock wakes at the next
// one instead of sleeping out its whole nap, which left the lock idle while
// the other writers slept (a rollback or another process's commit is seen
// when the nap ends).
class WriteEnds
{
public:
    quint64 count()
    {
        const std::lock_guard lock(m_mutex);
        return m_count;
    }
    void ended()
    {
        {
            const std::lock_guard lock(m_mutex);
            ++m_count;
        }
        m_ended.notify_all();
    }
    // Until a write ends after `seen` or `ms` have passed (another
    // process's writer is not heard); the count then.
    quint64 waitPast(quint64 seen, int ms)
    {
        std::unique_lock lock(m_mutex);
        m_ended.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_count != seen; });
        return m_count;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    quint64 m_count = 0;
};

WriteEnds &writeEnds()
{
    static WriteEnds ends;
    return ends;
}

QString message(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// Owns one prepared statement.
class Statement
{
public:
    Statement() = default;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    ~Statement() { sqlite3_finalize(m_stmt); }

    sqlite3_stmt **out() { return &m_stmt; }
    sqlite3_stmt *get() const { return m_stmt; }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

bool onlySeparatorsLeft(const char *tail)
{
    for (; tail && *tail; ++tail) {
        if (*tail != ';' && !QChar::isSpace(uchar(*tail)))
            return false;
    }
    return true;
}

// Wire type from the declared type, else from the first value seen.
QString wireType(const char *declared, int firstValueType)
{
    const QString decl = QString::fromLatin1(declared ? declared : "").toLower();
    if (!decl.isEmpty()) {
        if (decl.contains(u"bool") || decl == u"bit")
            return QStringLiteral("boolean");
        if (decl.contains(u"date") || decl.contains(u"time"))
            return QStringLiteral("date");
        if (decl.contains(u"int"))
            return QStringLiteral("integer");
        if (decl.contains(u"char") || decl.contains(u"text") || decl.contains(u"clob"))
            return QStringLiteral("text");
        if (decl.contains(u"blob"))
            return QStringLiteral("blob");
        return QStringLiteral("real");
    }
    switch (firstValueType) {
    case SQLITE_INTEGER: return QStringLiteral("integer");
    case SQLITE_FLOAT: return QStringLiteral("real");
    case SQLITE_BLOB: return QStringLiteral("blob");
    default: return QStringLiteral("text");
    }
}

bool isBooleanDeclared(const char *declared)
{
    if (!declared)
        return false;
    const QByteArray decl = QByteArray(declared).toLower();
    return decl.contains("bool") || decl == "bit";
}

} // namespace

// One client statement: refused while the transaction is lost, timed, and
// told to the policy when it ends, however it ends.
class StatementRun
{
public:
    StatementRun(SqliteConnection &connection, const QString &sql)
        : m_connection(connection), m_sql(sql)
    {
        connection.refuseWhileLost();
        connection.m_stopReason.clear();
        connection.m_running.start();
        if (connection.m_audit)
            connection.m_auditMark = connection.m_audit->mark();
    }
    ~StatementRun()
    {
        // A statement given up half way (its reply over the limit) leaves
        // none of its changes, so the trail keeps none either.
        if (m_connection.m_audit && std::uncaught_exceptions() > m_exceptions) {
            m_connection.m_audit->dropFrom(m_connection.m_auditMark);
            if (sqlite3_get_autocommit(m_connection.m_db) != 0)
                m_connection.m_audit->discard();
        }
        m_connection.m_lockWait.reset();
        const qint64 elapsed = m_connection.m_running.elapsed();
        m_connection.m_running.invalidate();
        m_connection.noteOutcome(false);
        if (m_connection.m_policy.finished)
            m_connection.m_policy.finished(m_sql, elapsed);
    }
    StatementRun(const StatementRun &) = delete;
    StatementRun &operator=(const StatementRun &) = delete;

private:
    SqliteConnection &m_connection;
    const QString &m_sql;
    const int m_exceptions = std::uncaught_exceptions();
};

namespace {

// Only statements that change rows are wrapped: anything else (refused by the
// authorizer as it runs) must fail as it would.
bool changesRows(sqlite3_stmt *stmt)
{
    static const QRegularExpression dml(QStringLiteral(R"(^\s*(insert|update|delete|replace|with)\b)"),
                                        QRegularExpression::CaseInsensitiveOption);
    return dml.match(QString::fromUtf8(sqlite3_sql(stmt))).hasMatch();
}

} // namespace

// A write outside "BeginTrans" is made in a transaction of its own when its
// changes are audited, so their records commit with them or not at all.
class AuditedWrite
{
public:
    AuditedWrite(SqliteConnection &connection, sqlite3_stmt *stmt) : m_connection(connection)
    {
        if (!connection.m_audit || sqlite3_get_autocommit(connection.m_db) == 0 || sqlite3_stmt_readonly(stmt)
            || !changesRows(stmt))
            return;
        connection.m_explicitBegin = true; // a client's wait for the lock
        const auto waited = qScopeGuard([&connection] {
            connection.m_explicitBegin = false;
            connection.m_lockWait.reset();
        });
        connection.runTrusted("begin immediate");
        m_own = true;
    }
    ~AuditedWrite()
    {
        if (!m_own)
            return;
        m_connection.m_audit->discard();
        if (sqlite3_get_autocommit(m_connection.m_db) == 0) {
            try {
                m_connection.runTrusted("rollback");
            } catch (const DatabaseError &) {
            }
        }
    }
    AuditedWrite(const AuditedWrite &) = delete;
    AuditedWrite &operator=(const AuditedWrite &) = delete;

    // The statement went through: its records, then the commit.
    void done()
    {
        if (!m_own)
            return;
        m_connection.flushAudit();
        m_connection.runTrusted("commit");
        m_own = false;
    }

private:
    SqliteConnection &m_connection;
    bool m_own = false;
};

SqliteConnection::SqliteConnection(const QString &path, OpenMode mode)
{
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
    case OpenMode::Existing: flags |= SQLITE_OPEN_READWRITE; break;
    case OpenMode::CreateIfMissing: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    case OpenMode::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
    }
    if (mode != OpenMode::CreateIfMissing && !QFileInfo(path).isFile()) {
        throw DatabaseError(QStringLiteral("数据库文件不存在: %1").arg(QFileInfo(path).fileName()));
    }
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = m_db ? message(m_db) : QString::fromLatin1(sqlite3_errstr(rc));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DatabaseError(QStringLiteral("无法打开数据库 %1: %2").arg(QFileInfo(path).fileName(), why));
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_handler(m_db, &SqliteConnection::busy, this);
    sqlite3_wal_hook(m_db, &SqliteConnection::walCommitted, this);
    try {
        // Fails here, not on first use, when the file is not a database.
        runTrusted("select count(*) from sqlite_master");
        if (mode != OpenMode::ReadOnly) {
            runTrusted("pragma journal_mode = wal");
            runTrusted("pragma synchronous = full");
        }
        registerJetFunctions(m_db);
    } catch (...) {
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
    // No value a client could not have sent: a statement cannot make the
    // server build one blob or text of hundreds of megabytes.
    sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, int(wire::MaxRequestSize));
    sqlite3_set_authorizer(m_db, &SqliteConnection::authorize, this);
}

SqliteConnection::~SqliteConnection()
{
    // Closing discards an open transaction: the engine rolls it back.
    sqlite3_close_v2(m_db);
}

namespace {

bool isPasswordColumn(const char *table, const char *column)
{
    return table && column && qstricmp(table, "YH") == 0 && qstricmp(column, "YHMM") == 0;
}

// The engine's own tables and the table-valued pragmas describe the schema,
// not the data.
bool isEngineTable(const char *table)
{
    const QByteArray name = QByteArray(table).toLower();
    return name.startsWith("sqlite_") || name.startsWith("pragma_") || name == "dbstat";
}

std::optional<WriteKind> writeKind(int action)
{
    switch (action) {
    case SQLITE_INSERT: return WriteKind::Insert;
    case SQLITE_UPDATE: return WriteKind::Update;
    case SQLITE_DELETE: return WriteKind::Delete;
    default: return std::nullopt;
    }
}

// Client statements are data only: one select, insert, update or delete.
// Everything else (schema changes, triggers, views, pragmas, attach,
// transactions outside Sting, virtual tables) is refused by name.
QString refusalOfAction(int action, const char *first, const char *second)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_RECURSIVE:
        return {};
    case SQLITE_READ:
        return isEngineTable(first) ? QString::fromUtf8(first) : QString();
    case SQLITE_FUNCTION: {
        const QByteArray name = QByteArray(second).toLower();
        if (name == "load_extension" || name == "readfile" || name == "writefile" || name == "fts3_tokenizer"
            || name == "edit" || name == "sqlite_compileoption_get")
            return QString::fromUtf8(name) + QStringLiteral("()");
        return {};
    }
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        return QStringLiteral("ATTACH/DETACH/VACUUM");
    case SQLITE_PRAGMA:
        return QStringLiteral("PRAGMA %1").arg(QString::fromUtf8(first));
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        return QStringLiteral("事务语句（请用 Sting）");
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_TEMP_TRIGGER:
        return QStringLiteral("TRIGGER");
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_TEMP_VIEW:
        return QStringLiteral("VIEW");
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
        return QStringLiteral("VIRTUAL TABLE");
    default:
        // create/drop table and index, alter, reindex, analyze, vacuum
        return QStringLiteral("CREATE/ALTER/DROP");
    }
}

} // namespace

int SqliteConnection::authorize(void *self, int action, const char *first, const char *second,
                                const char *, const char *)
{
    auto *connection = static_cast<SqliteConnection *>(self);
    if (connection->m_trusted)
        return SQLITE_OK;
    const StatementPolicy &policy = connection->m_policy;
    if (policy.hidePasswords && isPasswordColumn(first, second)) {
        if (action == SQLITE_READ)
            return SQLITE_IGNORE;
        if (action == SQLITE_UPDATE) {
            connection->m_refusal = QStringLiteral("写入 YH.YHMM（请用修改密码）");
            return SQLITE_DENY;
        }
    }
    QString refusal = refusalOfAction(action, first, second);
    if (refusal.isEmpty() && policy.hideAuditTrail && first && qstricmp(first, audit::table()) == 0
        && (action == SQLITE_READ || writeKind(action)))
        refusal = QStringLiteral("审计记录（只能通过服务器读取）");
    if (refusal.isEmpty() && policy.anonymous) {
        const bool reads = action == SQLITE_SELECT || (action == SQLITE_READ && qstricmp(first, "ZT") == 0)
                           || (action == SQLITE_FUNCTION && anonymousMayCall(QString::fromUtf8(second)));
        if (!reads)
            refusal = anonymousRefusal();
    }
    if (!refusal.isEmpty()) {
        connection->m_refusal = refusal;
        return SQLITE_DENY;
    }
    if (const std::optional<WriteKind> kind = writeKind(action); kind && policy.mayWrite) {
        // Never throw through the engine: a failed check refuses. An update
        // is reported once for each column it sets.
        bool allowed = false;
        try {
            allowed = policy.mayWrite(QString::fromUtf8(first), *kind,
                                      *kind == WriteKind::Update ? QString::fromUtf8(second) : QString());
        } catch (...) {
        }
        if (!allowed) {
            connection->m_refusalMessage = noWriteRightMessage();
            return SQLITE_DENY;
        }
    }
    return SQLITE_OK;
}

int SqliteConnection::busy(void *self, int count)
{
    auto *connection = static_cast<SqliteConnection *>(self);
    if (count == 0) {
        connection->m_busySince.start();
        connection->m_writesSeen = writeEnds().count();
        // Server-own statements wait too, but only clients' waits make a
        // silent holder give way.
        if (!connection->m_trusted || connection->m_explicitBegin)
            connection->m_lockWait.emplace();
    }
    if (connection->m_busySince.elapsed() >= lockWaitMs())
        return 0;
    if (connection->m_running.isValid() && connection->m_policy.stopReason
        && !connection->m_policy.stopReason().isEmpty())
        return 0;
    // Short naps first: most writers hold the lock for milliseconds.
    static constexpr int naps[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50};
    connection->m_writesSeen = writeEnds().waitPast(connection->m_writesSeen, count < int(std::size(naps)) ? naps[count] : 100);
    return 1;
}

int SqliteConnection::walCommitted(void *self, sqlite3 *db, const char *database, int frames)
{
    // The engine's own checkpoint is passive, and with writers one after
    // another it never caught up: the log grew without end, and every
    // commit's sync with it. This one also restarts the log, but waits for
    // no lock and no reader (then it is passive).
    if (frames >= WalCheckpointFrames) {
        sqlite3_busy_handler(db, nullptr, nullptr);
        sqlite3_wal_checkpoint_v2(db, database, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
        sqlite3_busy_handler(db, &SqliteConnection::busy, self);
    }
    // Called once the commit let go of the write lock.
    writeEnds().ended();
    return SQLITE_OK;
}

int SqliteConnection::progress(void *self)
{
    auto *connection = static_cast<SqliteConnection *>(self);
    if (!connection->m_running.isValid())
        return 0; // the server's own statements
    if (!connection->m_stopReason.isEmpty())
        return 1;
    const qint64 limit = connection->m_policy.timeLimitMs;
    if (limit > 0 && connection->m_running.elapsed() > limit) {
        connection->m_stopReason = QStringLiteral("语句执行超过 %1 秒，已被服务器停止").arg((limit + 999) / 1000);
        return 1;
    }
    if (connection->m_policy.stopReason)
        connection->m_stopReason = connection->m_policy.stopReason();
    return connection->m_stopReason.isEmpty() ? 0 : 1;
}

void SqliteConnection::fail(int code)
{
    QString why;
    if ((code & 0xff) == SQLITE_AUTH && !m_refusalMessage.isEmpty()) {
        why = std::exchange(m_refusalMessage, QString());
        m_refusal.clear();
    } else if ((code & 0xff) == SQLITE_AUTH && !m_refusal.isEmpty()) {
        why = QStringLiteral("语句被服务器拒绝: 不允许 %1").arg(m_refusal);
        m_refusal.clear();
    } else if ((code & 0xff) == SQLITE_INTERRUPT && !m_stopReason.isEmpty()) {
        why = m_stopReason;
    } else {
        why = message(m_db);
    }
    noteOutcome(true);
    if (m_audit) {
        // The engine took the statement's changes back, or the whole transaction.
        m_audit->dropFrom(m_auditMark);
        if (sqlite3_get_autocommit(m_db) != 0)
            m_audit->discard();
    }
    if (!m_lost.isEmpty())
        why += QStringLiteral("；") + m_lost;
    throw DatabaseError(why);
}

void SqliteConnection::noteOutcome(bool failed)
{
    if (!m_explicitTransaction || sqlite3_get_autocommit(m_db) == 0)
        return;
    // The transaction is over: ended by the client's own SQL when the
    // statement worked, rolled back by the engine when it failed (disk
    // full, I/O error, interrupted). Going on in autocommit would commit
    // the rest of the client's work without the part that was lost.
    m_explicitTransaction = false;
    if (failed)
        m_lost = transactionLostMessage();
}

void SqliteConnection::refuseWhileLost() const
{
    if (!m_lost.isEmpty())
        throw DatabaseError(m_lost);
}

void SqliteConnection::runTrusted(const char *sql)
{
    char *error = nullptr;
    m_trusted = true;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    m_trusted = false;
    if (rc != SQLITE_OK) {
        const QString why = QString::fromUtf8(error ? error : "");
        sqlite3_free(error);
        throw DatabaseError(why);
    }
}

namespace {

// Prepares one client statement in SQLite's dialect; a second statement in
// the same text is refused, as the old engine did.
void prepareClientStatement(sqlite3 *db, const QString &jetSql, Statement &stmt,
                            const std::function<void(int)> &fail)
{
    const std::string sql = jet::translate(jetSql.toStdString());
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), stmt.out(), &tail);
    if (rc != SQLITE_OK)
        fail(rc);
    if (!stmt.get())
        throw DatabaseError(QStringLiteral("SQL 语句为空"));
    if (!onlySeparatorsLeft(tail))
        throw DatabaseError(QStringLiteral("一次只能执行一条 SQL 语句"));
}

} // namespace

void SqliteConnection::query(const QString &sql, RowSink &sink)
{
    const StatementRun run(*this, sql);
    Statement stmt;
    prepareClientStatement(m_db, sql, stmt, [this](int rc) { fail(rc); });
    sqlite3_stmt *s = stmt.get();
    AuditedWrite audited(*this, s);
    const int count = sqlite3_column_count(s);
    QList<bool> booleans(count);
    for (int i = 0; i < count; ++i)
        booleans[i] = isBooleanDeclared(sqlite3_column_decltype(s, i));
    QList<int> firstTypes(count, SQLITE_NULL);

    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        sink.beginRow(count);
        for (int i = 0; i < count; ++i) {
            const int type = sqlite3_column_type(s, i);
            if (firstTypes[i] == SQLITE_NULL)
                firstTypes[i] = type;
            switch (type) {
            case SQLITE_INTEGER:
                if (booleans[i])
                    sink.boolean(sqlite3_column_int64(s, i) != 0);
                else
                    sink.integer(sqlite3_column_int64(s, i));
                break;
            case SQLITE_FLOAT:
                sink.real(sqlite3_column_double(s, i));
                break;
            case SQLITE_TEXT: {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(s, i));
                sink.text(text, sqlite3_column_bytes(s, i));
                break;
            }
            case SQLITE_BLOB: {
                const auto *data = static_cast<const char *>(sqlite3_column_blob(s, i));
                sink.bytes(data, sqlite3_column_bytes(s, i));
                break;
            }
            default:
                sink.null();
            }
        }
        sink.endRow();
    }
    if (rc != SQLITE_DONE)
        fail(rc);

    QList<Column> columns;
    columns.reserve(count);
    for (int i = 0; i < count; ++i) {
        columns.append({QString::fromUtf8(sqlite3_column_name(s, i)),
                        wireType(sqlite3_column_decltype(s, i), firstTypes[i])});
    }
    sink.columns(columns);
    audited.done();
}

qint64 SqliteConnection::execute(const QString &sql)
{
    const StatementRun run(*this, sql);
    Statement stmt;
    prepareClientStatement(m_db, sql, stmt, [this](int rc) { fail(rc); });
    AuditedWrite audited(*this, stmt.get());
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        fail(rc);
    const qint64 changed = sqlite3_stmt_readonly(stmt.get()) ? 0 : sqlite3_changes64(m_db);
    audited.done();
    return changed;
}

qint64 SqliteConnection::executeWithBlob(const QString &sql, const QString &parameter,
                                         const QByteArray &value)
{
    const StatementRun run(*this, sql);
    Statement stmt;
    prepareClientStatement(m_db, sql, stmt, [this](int rc) { fail(rc); });
    const QByteArray name = ':' + parameter.toUtf8();
    const int index = sqlite3_bind_parameter_index(stmt.get(), name.constData());
    if (index == 0)
        throw DatabaseError(QStringLiteral("语句中没有参数 %1").arg(QString::fromUtf8(name)));
    sqlite3_bind_blob64(stmt.get(), index, value.constData(), sqlite3_uint64(value.size()),
                        SQLITE_TRANSIENT);
    AuditedWrite audited(*this, stmt.get());
    const int rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        fail(rc);
    const qint64 changed = sqlite3_changes64(m_db);
    audited.done();
    return changed;
}

bool SqliteConnection::setBlobOfFirstRow(const QString &select, const QString &column,
                                         const QByteArray &value)
{
    const PictureSelect target = PictureSelect::parse(*this, select, column);
    ResultCollector found;
    query(QStringLiteral("select rowid from ") + target.table + target.rest, found);
    if (found.result.rows.isEmpty())
        return false;
    const qint64 rowid = found.result.rows.first().value(0).toLongLong();

    const QString update = QStringLiteral("update ") + target.table + QStringLiteral(" set ")
                           + sqlIdentifier(column) + QStringLiteral(" = :photo where rowid = ")
                           + QString::number(rowid);
    executeWithBlob(update, QStringLiteral("photo"), value);
    return true;
}

QString SqliteConnection::declaredType(const QString &table, const QString &column)
{
    Statement stmt;
    // Trusted while it steps too: the pragma table prepares its own
    // statement then.
    m_trusted = true;
    const auto untrust = qScopeGuard([this] { m_trusted = false; });
    const int rc = sqlite3_prepare_v2(m_db, "select lower(type) from pragma_table_info(?1) where name = ?2 collate nocase",
                                      -1, stmt.out(), nullptr);
    if (rc != SQLITE_OK)
        throw DatabaseError(message(m_db));
    const QByteArray tableName = table.toUtf8();
    const QByteArray columnName = column.toUtf8();
    sqlite3_bind_text(stmt.get(), 1, tableName.constData(), int(tableName.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt.get(), 2, columnName.constData(), int(columnName.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(stmt.get()) != SQLITE_ROW)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), 0)));
}

void SqliteConnection::executeScript(const QString &sql)
{
    runTrusted(sql.toUtf8().constData());
}

void SqliteConnection::dropTriggersAndViews()
{
    QList<QByteArray> drops;
    {
        Statement stmt;
        m_trusted = true;
        const auto untrust = qScopeGuard([this] { m_trusted = false; });
        if (sqlite3_prepare_v2(m_db, "select type, name from sqlite_master where type in ('trigger', 'view')", -1,
                               stmt.out(), nullptr)
            != SQLITE_OK)
            throw DatabaseError(message(m_db));
        while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
            const QByteArray type = reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), 0));
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), 1)));
            drops.append("drop " + type + " if exists " + sqlIdentifier(name).toUtf8());
        }
    }
    for (const QByteArray &drop : drops)
        runTrusted(drop.constData());
}

void SqliteConnection::beginTransaction()
{
    refuseWhileLost();
    // Immediate: the write lock is taken now, so two clients that both read
    // and then write can never wait on each other.
    m_explicitBegin = true;
    const auto waited = qScopeGuard([this] {
        m_explicitBegin = false;
        m_lockWait.reset();
    });
    runTrusted("begin immediate");
    m_explicitTransaction = true;
}

void SqliteConnection::commitTransaction()
{
    refuseWhileLost();
    // The records go in before the commit: both land or neither. A failure
    // leaves the transaction open for the client to roll back.
    flushAudit();
    try {
        runTrusted("commit");
    } catch (const DatabaseError &error) {
        noteOutcome(true);
        if (m_lost.isEmpty())
            throw;
        throw DatabaseError(error.message() + QStringLiteral("；") + m_lost);
    }
    m_explicitTransaction = false;
}

void SqliteConnection::rollbackTransaction()
{
    m_explicitTransaction = false;
    if (m_audit)
        m_audit->discard();
    if (!m_lost.isEmpty()) {
        // The engine (or the server) already rolled back; the client now knows.
        m_lost.clear();
        if (sqlite3_get_autocommit(m_db) != 0)
            return;
    }
    runTrusted("rollback");
}

void SqliteConnection::abandonTransaction(const QString &why)
{
    if (sqlite3_get_autocommit(m_db) != 0)
        return;
    runTrusted("rollback");
    if (m_audit)
        m_audit->discard();
    m_explicitTransaction = false;
    m_lost = why;
}

void SqliteConnection::setPolicy(const StatementPolicy &policy)
{
    m_policy = policy;
    sqlite3_progress_handler(m_db, ProgressSteps, &SqliteConnection::progress, this);
}

void SqliteConnection::limitPageCount(qint64 pages)
{
    runTrusted(QByteArray("pragma max_page_count = " + QByteArray::number(pages)).constData());
}

bool SqliteConnection::inTransaction() const
{
    return sqlite3_get_autocommit(m_db) == 0;
}

void SqliteConnection::enableAudit()
{
    // An older file gains the trail's table before its first change.
    bool present = false;
    {
        Statement stmt;
        m_trusted = true;
        const auto untrust = qScopeGuard([this] { m_trusted = false; });
        if (sqlite3_prepare_v2(m_db, "select 1 from sqlite_master where type = 'table' and name = 'asset_audit'", -1,
                               stmt.out(), nullptr)
            == SQLITE_OK)
            present = sqlite3_step(stmt.get()) == SQLITE_ROW;
    }
    if (!present)
        schema::upgradeAccountSet(*this);
    m_audit = std::make_unique<SqliteAudit>(m_db);
    sqlite3_preupdate_hook(m_db, &SqliteConnection::preUpdate, this);
}

void SqliteConnection::preUpdate(void *self, sqlite3 *, int op, const char *database, const char *table, qint64, qint64)
{
    auto *connection = static_cast<SqliteConnection *>(self);
    // The server's own scripts (upgrades) are not anybody's changes.
    if (!connection->m_audit || connection->m_trusted || qstrcmp(database, "main") != 0)
        return;
    connection->m_audit->captured(op, table);
}

void SqliteConnection::flushAudit()
{
    if (!m_audit || !m_audit->hasPending())
        return;
    m_trusted = true;
    const auto untrust = qScopeGuard([this] { m_trusted = false; });
    m_audit->flush();
}

void SqliteConnection::setAuditActor(const AuditActor &actor)
{
    if (m_audit)
        m_audit->setActor(actor);
}

QList<AuditRecord> SqliteConnection::auditRecords(const AuditFilter &filter)
{
    if (!m_audit)
        return {};
    m_trusted = true;
    const auto untrust = qScopeGuard([this] { m_trusted = false; });
    return m_audit->records(filter);
}

void SqliteConnection::appendAuditEvent(const QString &kind, const QString &changes)
{
    if (!m_audit)
        return;
    const bool own = sqlite3_get_autocommit(m_db) != 0;
    if (own)
        runTrusted("begin immediate");
    try {
        {
            m_trusted = true;
            const auto untrust = qScopeGuard([this] { m_trusted = false; });
            m_audit->appendEvent(kind, changes);
        }
        if (own)
            runTrusted("commit");
    } catch (...) {
        if (own)
            sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace storage
