#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

#include "audittrail.h"
#include "resultset.h"
#include "rowsink.h"

// The storage layer: the only code that knows which database engine holds the
// files. Everything above it speaks of connections, statements and files.
namespace storage {

class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// The error of every statement after the engine rolled back a transaction by
// itself, until the client rolls back too.
inline QString transactionLostMessage()
{
    return QStringLiteral("事务已回滚，请重新操作");
}

// The kinds of write a client statement may make to a table.
enum class WriteKind { Insert, Update, Delete };

// The error of a write the session's user has no right to.
inline QString noWriteRightMessage()
{
    return QStringLiteral("您的权限不够，请与管理员联系！");
}

// Functions an anonymous session may call while it reads the account-set
// list: nothing that builds blobs or long values.
inline bool anonymousMayCall(const QString &function)
{
    static const QStringList allowed = {
        QStringLiteral("count"), QStringLiteral("max"),    QStringLiteral("min"),    QStringLiteral("lower"),
        QStringLiteral("upper"), QStringLiteral("trim"),   QStringLiteral("ltrim"),  QStringLiteral("rtrim"),
        QStringLiteral("btrim"), QStringLiteral("length"), QStringLiteral("coalesce"), QStringLiteral("ifnull"),
        QStringLiteral("abs"),   QStringLiteral("like")};
    return allowed.contains(function.toLower());
}

// Why an anonymous session's statement is refused.
inline QString anonymousRefusal()
{
    return QStringLiteral("未登录的连接只能读取帐套列表");
}

// What the owner of a connection asks of every client statement on it.
struct StatementPolicy
{
    // Polled while a statement runs; a non-empty reason stops the statement
    // and becomes its error.
    std::function<QString()> stopReason;
    // A statement running longer is stopped; 0 means no limit.
    qint64 timeLimitMs = 0;
    // Told after each client statement, with its text and how long it ran.
    std::function<void(const QString &sql, qint64 elapsedMs)> finished;
    // A session not signed in: it may only read table ZT.
    bool anonymous = false;
    // YH.YHMM (the stored passwords) reads as null and is never written.
    bool hidePasswords = false;
    // The session's user may not manage users: on PostgreSQL its role
    // cannot write table YH either (the write rights refuse it on both).
    bool protectUsers = false;
    // The audit trail is neither read nor written by client statements.
    bool hideAuditTrail = false;
    // Asked for every table a client statement writes, and for an update
    // once for each column it changes (`column` empty for inserts and
    // deletes); false refuses the statement with noWriteRightMessage().
    // Unset: no write is refused.
    std::function<bool(const QString &table, WriteKind kind, const QString &column)> mayWrite;
};

enum class OpenMode {
    Existing,        // fail when the file does not exist
    CreateIfMissing,
    ReadOnly,
};

// The engine's own SQL (schema scripts differ).
enum class Dialect { SQLite, PostgreSQL };

// One connection to one database. Not thread-safe: one owner thread.
class Connection
{
public:
    virtual ~Connection() = default;

    virtual Dialect dialect() const { return Dialect::SQLite; }

    // Statements from clients, in the Jet dialect: translated, and refused
    // when they reach outside their database.
    virtual void query(const QString &sql, RowSink &sink) = 0;
    virtual qint64 execute(const QString &sql) = 0;
    // Executes `sql` with the named parameter bound to `value` as a blob.
    virtual qint64 executeWithBlob(const QString &sql, const QString &parameter,
                                   const QByteArray &value) = 0;
    // Stores `value` in `column` of the first row that a one-table select finds.
    // Returns false when the select finds no row.
    virtual bool setBlobOfFirstRow(const QString &select, const QString &column,
                                   const QByteArray &value) = 0;

    // The declared type of a table's column (lower case), empty when the
    // table or the column does not exist.
    virtual QString declaredType(const QString &table, const QString &column) = 0;

    // The server's own trusted statements (schema, seed rows), several per text.
    virtual void executeScript(const QString &sql) = 0;
    // Drops triggers and views: the schema has none, and the server's own
    // statements must never run code someone else put in the database.
    virtual void dropTriggersAndViews() {}

    // "BeginTrans" waits for other writers instead of failing later on a lock.
    virtual void beginTransaction() = 0;
    virtual void commitTransaction() = 0;
    virtual void rollbackTransaction() = 0;
    virtual bool inTransaction() const = 0;
    // Whether closing loses nothing: no transaction open, none lost whose
    // client is still to be told.
    virtual bool closable() const { return !inTransaction(); }
    // Rolls back an open transaction on its owner's behalf (an idle client);
    // later statements fail with `why` until the client rolls back.
    virtual void abandonTransaction(const QString &why) = 0;

    virtual void setPolicy(const StatementPolicy &policy) = 0;
    // Caps the file at `pages` pages: the engine's own "disk full".
    virtual void limitPageCount(qint64 pages) = 0;

    // The audit trail of an account set (nothing on other databases): who
    // the connection's changes are recorded as, the records, and events.
    virtual void setAuditActor(const AuditActor &actor) { Q_UNUSED(actor); }
    virtual QList<AuditRecord> auditRecords(const AuditFilter &filter)
    {
        Q_UNUSED(filter);
        return {};
    }
    // Appends an event record, in a transaction of its own unless one is open.
    virtual void appendAuditEvent(const QString &kind, const QString &changes)
    {
        Q_UNUSED(kind);
        Q_UNUSED(changes);
    }

    ResultSet query(const QString &sql);
};

std::unique_ptr<Connection> openDatabase(const QString &path, OpenMode mode);

// Consistent copy of a live database (other connections may be writing)
// into `target`, which is created or overwritten. The copy is a
// self-contained file.
void copyDatabase(const QString &source, const QString &target);
// Replaces `target` by a new database made by `schemaScript` holding the
// rows of `source`'s tables of the same names (the columns both have): no
// constraint, index, default or trigger of the source comes along.
// The tables `keep` names take their rows from `target` as it was.
void copyRowsIntoSchema(const QString &source, const QString &target, const QString &schemaScript,
                        const QStringList &keep = {});

// True when `path` is a readable database holding every table named.
bool isDatabaseWithTables(const QString &path, const QStringList &tables, QString *why);

// Runs the engine's integrity check; returns its report ("ok" when sound).
QString integrityCheck(const QString &path);

// Removes the database file and the engine's companion files.
bool removeDatabaseFiles(const QString &path);

// Moves `source` over `target` in one step, so `target` is either the old or
// the new database. No connection may hold either file open.
void replaceDatabaseFile(const QString &source, const QString &target);

} // namespace storage
