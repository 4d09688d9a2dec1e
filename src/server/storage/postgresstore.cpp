/*
 * Keeps each numbered database of the server as a PostgreSQL schema listed in public.asset_store,
 * and copies them to and from SQLite exchange files. A set is swapped in whole: replaceIn builds a
 * fresh generation schema inside one transaction, repoints the asset_store row and drops the old
 * generation, so a reader finds either the old one or the new one. Servers sharing the database
 * coordinate through advisory locks: an install lock while prepare sets things up, and
 * per-database shared locks held by one dedicated session, which use() takes and tryExclusive()
 * needs free. prepare() runs first: it creates the database and the control session that
 * schemaOf(), exists() and open() go through, then starts a thread that seals audit trails every
 * two seconds.
 */
#include "postgresstore.h"

#include <QFileInfo>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <functional>

#include <libpq-fe.h>
#include <sqlite3.h>

#include "postgresconnection.h"
#include "postgrespool.h"
#include "schema.h"
#include "sqlitefile.h"
#include "sqltext.h"

namespace storage {

namespace {

// Advisory lock of the schema installation: one server at a time.
constexpr char InstallLock[] = "SELECT pg_advisory_lock(727100)";
// Both statements name the same key, so the unlock at the end of prepare() lets the next waiting
// server in. A session-level advisory lock like this outlasts the transactions run under it.
constexpr char InstallUnlock[] = "SELECT pg_advisory_unlock(727100)";
// Advisory locks (this class, database number) of the databases in use.
const QByteArray UsageLockClass = "727101";

// Base of a set's schema names: set 5 gives set5, which replaceIn later suffixes with a
// generation, as in set5_g17.
QString schemaBase(int database)
{
    if (database == Store::Log)
        return QStringLiteral("log");
    if (database == Store::Master)
        return QStringLiteral("master");
    return QStringLiteral("set") + QString::number(database);
}

// Exchange-file name shown in descriptions and errors: database 7 gives tvk_jxc7.mdb, and Log has
// a fixed name of its own.
QString fileName(int database)
{
    if (database == Store::Log)
        return QStringLiteral("LogFile.mdb");
    return QStringLiteral("tvk_jxc") + QString::number(database) + QStringLiteral(".mdb");
}

QByteArray number(int database)
{
    return QByteArray::number(database);
}

// Tables the SQLite schema scripts make, in the order they make them.
QStringList tablesOf(PostgresConnection &connection, const QString &schema)
{
    QStringList tables;
    // relkind 'r' keeps ordinary tables and leaves out views, sequences and indexes. A schema that
    // does not exist yields an empty list, since to_regnamespace then gives null and no row
    // matches.
    for (const QStringList &row : connection.rows(
             "select relname from pg_class where relnamespace = to_regnamespace($1) and relkind = 'r' order by oid",
             {schema.toUtf8()}))
        tables.append(row.value(0));
    return tables;
}

// Columns of a table: name and type name, in order.
QList<QStringList> columnsOf(PostgresConnection &connection, const QString &schema, const QString &table)
{
    // attnum > 0 leaves out system columns and attisdropped leaves out removed ones, so the list
    // lines up, index for index, with the columns of select * on the table; backUp relies on that
    // to pair each value with its type.
    return connection.rows("select a.attname, t.typname from pg_attribute a join pg_type t on t.oid = a.atttypid"
                           " join pg_class c on c.oid = a.attrelid"
                           " where c.relnamespace = to_regnamespace($1) and c.relname = $2 and a.attnum > 0"
                           " and not a.attisdropped order by a.attnum",
                           {schema.toUtf8(), table.toUtf8()});
}

// Identity columns continue after the rows copied in.
void resetIdentities(PostgresConnection &connection, const QString &schema)
{
    // Each identity column in the schema, given as a table name and a column name.
    for (const QStringList &row : connection.rows(
             "select c.relname, a.attname from pg_attribute a join pg_class c on c.oid = a.attrelid"
             " where c.relnamespace = to_regnamespace($1) and a.attidentity <> '' and a.attnum > 0",
             {schema.toUtf8()})) {
        // pg_get_serial_sequence parses its first argument as a possibly quoted, qualified name,
        // so the table goes in quoted while the column goes in as its plain name.
        const QByteArray table = connection.quotedIdentifier(schema) + '.' + connection.quotedIdentifier(row.value(0));
        const QByteArray column = connection.quotedIdentifier(row.value(1));
        // With is_called false, the next value drawn is exactly the one set: a table whose largest
        // key is 41 next hands out 42, and an empty table hands out 1.
        connection.rows("select setval(pg_get_serial_sequence($1, $2), coalesce((select max(" + column + ") from " + table
                            + "), 0) + 1, false)",
                        {table, row.value(1).toUtf8()});
    }
}

// A trail copied in (a restore, a kept trail) goes on after its last
// record; the sealing follows the records already chained.
void resetAuditNumbers(PostgresConnection &connection, const QString &schema)
{
    // The audit sequence is looked up under the name <schema>.asset_audit_id.
    const QByteArray trail = connection.quotedIdentifier(schema) + ".asset_audit";
    // to_regclass yields null, read back here as an empty value, when the schema has no such
    // sequence; then there is nothing to move.
    if (connection.rows("select to_regclass($1)", {trail + "_id"}).value(0).value(0).isEmpty())
        return;
    // Same rule as for identities: a largest id of 41 makes the next record 42.
    connection.rows("select setval($1::regclass, coalesce((select max(id) from " + trail + "), 0) + 1, false)",
                    {trail + "_id"});
}

// A raw SQLite handle for building and reading exchange files.
struct SqliteStatement
{
    // Finalized on scope exit on every path, including the throws in backUp and restore.
    // Finalizing a null statement does nothing.
    sqlite3_stmt *stmt = nullptr;
    ~SqliteStatement() { sqlite3_finalize(stmt); }
};

// Runs `work` inside the transaction `begin` opened: committed when it
// returns, rolled back when it throws.
void transaction(PostgresConnection &c, const char *begin, const std::function<void()> &work)
{
    c.runTrusted(begin);
    try {
        work();
        // COMMIT sits inside the try, so a failed commit also goes down the rollback path.
        c.runTrusted("COMMIT");
    } catch (...) {
        // A failed ROLLBACK is swallowed so that the rethrow carries the error from the work, not
        // the one from the cleanup.
        try {
            c.runTrusted("ROLLBACK");
        } catch (const DatabaseError &) {
        }
        throw;
    }
}

// A replaced generation goes with its client views.
void dropGeneration(PostgresConnection &c, const QString &schema)
{
    // CASCADE takes the tables, sequences and views inside both schemas with them. IF EXISTS lets
    // a generation whose schemas are already gone be dropped without error.
    c.runTrusted("DROP SCHEMA IF EXISTS " + c.quotedIdentifier(schema) + ", "
                 + c.quotedIdentifier(schema + QStringLiteral("_c")) + " CASCADE");
}

} // namespace

PostgresStore::PostgresStore(const QString &url, int sessions)
    : m_url(url), m_conninfo(url.toUtf8())
{
    char *error = nullptr;
    // Only parsed here; no connection is made. The dbname entry is required because
    // createDatabaseIfMissing and describe() name the database.
    PQconninfoOption *options = PQconninfoParse(m_conninfo.constData(), &error);
    if (!options) {
        // libpq may leave error null. The message is copied before PQfreemem releases it.
        const QString why = QString::fromUtf8(error ? error : "");
        PQfreemem(error);
        throw DatabaseError(QStringLiteral("数据库地址无效: %1").arg(why.trimmed()));
    }
    // The option array ends at the entry whose keyword is null.
    for (PQconninfoOption *option = options; option->keyword; ++option) {
        if (qstrcmp(option->keyword, "dbname") == 0 && option->val)
            m_databaseName = QString::fromUtf8(option->val);
    }
    PQconninfoFree(options);
    if (m_databaseName.isEmpty())
        // Not the address itself: it may hold a password, and this goes to the log.
        throw DatabaseError(QStringLiteral("数据库地址中没有数据库名（postgresql://用户@主机:端口/数据库名）"));
    // Eight to a core: with two to a core, busy workstations queued for a
    // session and many of them answered a third fewer point queries. Idle
    // workstations hold none either way.
    const int limit = sessions > 0 ? sessions : std::max(4, 8 * QThread::idealThreadCount());
    // Shared, because every pooled connection made by open() is handed this same pool.
    m_pool = std::make_shared<PostgresPool>(m_conninfo, limit);
}

PostgresStore::~PostgresStore() = default;

void PostgresStore::setEventLog(std::function<void(const QString &line)> log)
{
    // Used for the warning in setTempFileLimit and handed to each connection that connect() and
    // open() make.
    m_eventLog = std::move(log);
}

void PostgresStore::setTempFileLimit(qint64 megabytes)
{
    // 512 gives SET temp_file_limit = '512MB'. Zero or less stores an empty setup.
    m_pool->setSessionSetup(megabytes > 0 ? "SET temp_file_limit = '" + QByteArray::number(megabytes) + "MB'" : QByteArray());
    if (megabytes <= 0)
        return;
    // One session now, so an operator hears at start whether the bound holds.
    m_pool->give(m_pool->take(false), false);
    const QString refusal = m_pool->setupRefusal();
    if (!refusal.isEmpty() && m_eventLog)
        m_eventLog(QStringLiteral("warning: temporary files of statements are not bounded (%1); a superuser can allow it: "
                                  "GRANT SET ON PARAMETER temp_file_limit TO the server's user")
                       .arg(refusal));
}

std::unique_ptr<PostgresConnection> PostgresStore::connect(const QString &schema) const
{
    // Unlike open(), this passes no pool, so control, lock and maintenance work each run on a
    // session of their own.
    return std::make_unique<PostgresConnection>(m_conninfo, 0, schema, m_eventLog);
}

void PostgresStore::createDatabaseIfMissing()
{
    // With expand_dbname set, libpq reads the first dbname as the whole connection string and lets
    // the later dbname override it. This reaches the postgres database with the same host, user
    // and password.
    const char *keywords[] = {"dbname", "dbname", nullptr};
    const char *values[] = {m_conninfo.constData(), "postgres", nullptr};
    PGconn *maintenance = PQconnectdbParams(keywords, values, 1);
    // PQfinish runs on every exit, including the throws below; a connection that failed still has
    // to be finished.
    const auto finish = qScopeGuard([maintenance] { PQfinish(maintenance); });
    if (PQstatus(maintenance) != CONNECTION_OK)
        throw DatabaseError(QStringLiteral("无法连接数据库: %1").arg(QString::fromUtf8(PQerrorMessage(maintenance)).trimmed()));
    const QByteArray name = m_databaseName.toUtf8();
    const char *nameValue[] = {name.constData()};
    PGresult *found = PQexecParams(maintenance, "select 1 from pg_database where datname = $1", 1, nullptr, nameValue,
                                   nullptr, nullptr, 0);
    // A failed lookup counts as missing; CREATE DATABASE then reports the real error.
    const bool exists = PQresultStatus(found) == PGRES_TUPLES_OK && PQntuples(found) > 0;
    PQclear(found);
    if (exists)
        return;
    // The name is quoted as an identifier, since CREATE DATABASE takes no parameters.
    char *quoted = PQescapeIdentifier(maintenance, name.constData(), size_t(name.size()));
    // The C locale: citext then compares as SQLite's NOCASE and LIKE works.
    const QByteArray create = "CREATE DATABASE " + QByteArray(quoted)
                              + " TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'";
    PQfreemem(quoted);
    PGresult *created = PQexec(maintenance, create.constData());
    const char *state = PQresultErrorField(created, PG_DIAG_SQLSTATE);
    const bool ok = PQresultStatus(created) == PGRES_COMMAND_OK || (state && qstrcmp(state, "42P04") == 0);
    // The message is read before PQclear frees the result it belongs to.
    const QString why = QString::fromUtf8(PQresultErrorMessage(created)).trimmed();
    PQclear(created);
    if (!ok)
        throw DatabaseError(QStringLiteral("无法创建数据库 %1: %2").arg(m_databaseName, why));
}

QStringList PostgresStore::prepare(const QString &encodedAdminPassword)
{
    createDatabaseIfMissing();
    // m_mutex guards m_control, which schemaOf() also uses.
    QMutexLocker lock(&m_mutex);
    m_control = connect();
    PostgresConnection &control = *m_control;
    // Several servers may start at once: one installs, the others wait.
    control.runTrusted(InstallLock);
    const auto unlock = qScopeGuard([&control] {
        try {
            control.runTrusted(InstallUnlock);
        } catch (const DatabaseError &) {
        }
    });
    // Runs on every start, before any set is touched.
    control.runTrusted(schema::script(QStringLiteral("postgresql/install.sql")).toUtf8());
    // Tables added since a set was made, while no other server starts.
    const QByteArray upgrade = schema::script(QStringLiteral("postgresql/upgrade_accountset.sql")).toUtf8();
    // Each set with number >= 0 gets the upgrade with its own schema first in search_path, so the
    // script's unqualified names land there.
    for (const QStringList &row : control.rows("select schema_name from public.asset_store where number >= 0"))
        control.runTrusted("SET search_path = " + control.quotedIdentifier(row.value(0)) + ", public; " + upgrade);
    // Leaves the control session on public rather than on the last set's schema.
    control.runTrusted("SET search_path = public");
    // m_mutex is let go before the creation below because replace() and exists() lock it again
    // through schemaOf(); QMutex is not recursive.
    lock.unlock();

    QStringList created;
    if (!exists(Master)) {
        QString seed = schema::script(QStringLiteral("seed_accountset.sql"));
        // The placeholder becomes an SQL string literal built by sqlEscape from the encoded
        // password.
        seed.replace(QStringLiteral("{{ADMIN_PASSWORD}}"), u'\'' + sqlEscape(encodedAdminPassword) + u'\'');
        // The master's whole schema and seed run as one script inside replace()'s transaction, so
        // a failure leaves no master at all.
        const QString script = schema::script(QStringLiteral("postgresql/accountset.sql"))
                               + schema::script(QStringLiteral("postgresql/upgrade_accountset.sql"))
                               + schema::script(QStringLiteral("postgresql/master.sql")) + seed
                               + schema::script(QStringLiteral("postgresql/seed_master.sql"));
        replace(Master, [&script](PostgresConnection &connection, const QString &) {
            connection.runTrusted(script.toUtf8());
        });
        created.append(describe(Master));
        // Set 1 is made from the master only when the master itself was just created.
        if (!exists(1)) {
            createFromMaster(1);
            created.append(describe(1));
        }
    }
    if (!exists(Log)) {
        replace(Log, [](PostgresConnection &connection, const QString &) {
            connection.runTrusted(schema::script(QStringLiteral("postgresql/logfile.sql")).toUtf8());
        });
        created.append(describe(Log));
    }
    // Sealing starts only once the sets exist.
    startSealing();
    return created;
}

void PostgresStore::startSealing()
{
    // A sealer already running is kept, so there is one thread per store however often prepare()
    // runs.
    if (m_sealer.joinable())
        return;
    // Records are chained within seconds of their commit even when nobody
    // reads the trail (readers and backups chain first themselves).
    m_sealer = std::jthread([this](std::stop_token stop) {
        std::mutex idle;
        std::condition_variable_any wake;
        while (!stop.stop_requested()) {
            {
                std::unique_lock lock(idle);
                // The predicate never holds, so the wait ends after two seconds or as soon as stop
                // is requested. The mutex and the condition exist only for this timed, stoppable
                // wait.
                wake.wait_for(lock, stop, std::chrono::seconds(2), [] { return false; });
            }
            // Sets 1 to LastAccountSet in turn, with stop checked between sets so that shutdown
            // need not wait for all of them.
            for (int set = 1; set <= LastAccountSet && !stop.stop_requested(); ++set) {
                try {
                    if (exists(set))
                        sealAuditTrail(set);
                } catch (const DatabaseError &) {
                    // Tried again in a moment.
                }
            }
        }
    });
}

void PostgresStore::sealAuditTrail(int database)
{
    // A pooled connection found through schemaOf(); it throws when the set has no schema.
    const std::unique_ptr<Connection> set = open(database);
    auto &connection = static_cast<PostgresConnection &>(*set);
    // A second pass runs only when the first returns true, so there are at most two passes per
    // call.
    if (connection.sealAuditTrail())
        connection.sealAuditTrail();
}

QString PostgresStore::describe(int database) const
{
    // Set 3, for example, reads tvk_jxc3.mdb (PostgreSQL followed by the database name).
    return QStringLiteral("%1 (PostgreSQL %2)").arg(fileName(database), m_databaseName);
}

QString PostgresStore::schemaOf(int database)
{
    QMutexLocker lock(&m_mutex);
    // A lost control session is replaced before the lookup, so lookups go on after the session
    // drops.
    if (!m_control || m_control->isLost())
        m_control = connect();
    const QList<QStringList> found
        = m_control->rows("select schema_name from public.asset_store where number = $1", {number(database)});
    // An empty string means the set has no schema; exists() and open() both rest on that.
    return found.isEmpty() ? QString() : found.first().value(0);
}

bool PostgresStore::exists(int database)
{
    return !schemaOf(database).isEmpty();
}

std::unique_ptr<Connection> PostgresStore::open(int database)
{
    const QString schema = schemaOf(database);
    if (schema.isEmpty())
        throw DatabaseError(QStringLiteral("数据库文件不存在: %1").arg(fileName(database)));
    // Pooled, and bound to the schema name just found.
    return std::make_unique<PostgresConnection>(m_conninfo, database, schema, m_eventLog, m_pool);
}

PostgresConnection &PostgresStore::locks()
{
    // Every caller holds m_usageMutex, which keeps m_locks and m_users consistent with each other.
    if (m_locks && !m_locks->isLost())
        return *m_locks;
    // A lost session lost its locks: take the shared ones in use again.
    m_locks = connect();
    // Each database in m_users gets back one shared lock, whatever its count. The blocking form is
    // used here, so this waits while another server holds a set exclusively.
    for (auto it = m_users.cbegin(); it != m_users.cend(); ++it)
        m_locks->rows("select pg_advisory_lock_shared($1, $2)", {UsageLockClass, number(it.key())});
    return *m_locks;
}

Store::Claim PostgresStore::use(int database)
{
    QMutexLocker lock(&m_usageMutex);
    // After a lost session this server's uses are announced again.
    locks();
    for (;;) {
        // A replacement by this server blocks new uses here until endExclusive wakes the waiters.
        while (m_exclusive.contains(database))
            m_released.wait(&m_usageMutex);
        // When a use is already counted here, the lock session already holds the shared lock. Only
        // the first use takes it, so release() needs just one unlock.
        if (m_users.value(database) > 0)
            break;
        // The first use on this server: a shared lock, which waits while
        // another server replaces the set.
        if (locks().rows("select pg_try_advisory_lock_shared($1, $2)", {UsageLockClass, number(database)})
                .value(0).value(0) == u"t")
            break;
        // Refused, so another server holds the set exclusively. The mutex is given up for up to 50
        // ms, or until a wakeAll, and both checks run again.
        m_released.wait(&m_usageMutex, 50);
    }
    // Counted only once the lock is held; the Claim's callback undoes this through release().
    ++m_users[database];
    return Claim([this, database] { release(database); });
}

void PostgresStore::release(int database)
{
    QMutexLocker lock(&m_usageMutex);
    // Other uses remain on this server, so the shared lock stays.
    if (--m_users[database] > 0)
        return;
    // Removed rather than left at zero, so that locks() does not take the lock again for it after
    // a lost session.
    m_users.remove(database);
    try {
        locks().rows("select pg_advisory_unlock_shared($1, $2)", {UsageLockClass, number(database)});
    } catch (const DatabaseError &) {
        // A lost session has let go of its locks already.
    }
}

int PostgresStore::users(int database)
{
    QMutexLocker lock(&m_usageMutex);
    // Uses on this server, each counted singly.
    const int here = m_users.value(database);
    // Every other server using the set counts as one.
    int elsewhere = 0;
    try {
        // objsubid 2 marks locks taken with two integer keys, as here. The lock session's own pid
        // is left out because its uses are already counted in here, and the database filter keeps
        // out locks from other databases on the same PostgreSQL server.
        elsewhere = locks()
                        .rows("select count(distinct pid) from pg_locks where locktype = 'advisory' and classid = $1"
                              " and objid = $2 and objsubid = 2 and granted and pid <> pg_backend_pid()"
                              " and database = (select oid from pg_database where datname = current_database())",
                              {UsageLockClass, number(database)})
                        .value(0)
                        .value(0)
                        .toInt();
    } catch (const DatabaseError &) {
    }
    // When the query fails, only this server's uses are counted.
    return here + elsewhere;
}

bool PostgresStore::tryExclusive(int database, Claim *claim, int ownUses)
{
    QMutexLocker lock(&m_usageMutex);
    // More local uses than the caller's own, or a replacement already under way here, refuse at
    // once without asking PostgreSQL.
    if (m_users.value(database) > ownUses || m_exclusive.contains(database))
        return false;
    // This server's own shared lock (held for `ownUses`) does not stand in
    // the way: a session never conflicts with its own locks.
    if (locks().rows("select pg_try_advisory_lock($1, $2)", {UsageLockClass, number(database)}).value(0).value(0) != u"t")
        return false;
    // From here on, use() on this server waits in its loop until endExclusive.
    m_exclusive.insert(database);
    *claim = Claim([this, database] { endExclusive(database); });
    return true;
}

void PostgresStore::endExclusive(int database)
{
    QMutexLocker lock(&m_usageMutex);
    // The flag is cleared and the lock released before waiters are woken, so a woken use() finds
    // both gone.
    m_exclusive.remove(database);
    try {
        locks().rows("select pg_advisory_unlock($1, $2)", {UsageLockClass, number(database)});
    } catch (const DatabaseError &) {
    }
    m_released.wakeAll();
}

void PostgresStore::replace(int database, const std::function<void(PostgresConnection &, const QString &)> &fill)
{
    // A session of its own, outside the pool, for the whole replacement.
    auto connection = connect();
    PostgresConnection &c = *connection;
    // Repeatable read gives fill and the identity resets one snapshot. The transaction makes the
    // new generation appear, and the old one go, together at COMMIT.
    transaction(c, "BEGIN ISOLATION LEVEL REPEATABLE READ", [&] { replaceIn(c, database, fill); });
}

void PostgresStore::replaceIn(PostgresConnection &c, int database,
                              const std::function<void(PostgresConnection &, const QString &)> &fill)
{
    // Generations are numbered from a shared sequence, and ROLLBACK does not undo nextval, so each
    // replacement gets a schema name never used before, even after a failed attempt.
    const QString generation = c.rows("select nextval('public.asset_generation')").first().value(0);
    // Set 3 drawing 17 gets set3_g17, and its views go in set3_g17_c.
    const QString schema = schemaBase(database) + QStringLiteral("_g") + generation;
    const QByteArray quoted = c.quotedIdentifier(schema);
    const QByteArray views = c.quotedIdentifier(schema + QStringLiteral("_c"));
    // Rows the server copies in are not anybody's changes: the restore or the
    // new set is one event of the trail.
    c.runTrusted("CREATE SCHEMA " + quoted + "; SET LOCAL search_path = " + quoted + ", public; SET LOCAL asset.audit_off = 'on'");
    // When fill is restore's, keepRows inside it still finds the old generation in asset_store,
    // because the row is repointed only below.
    fill(c, schema);
    resetIdentities(c, schema);
    resetAuditNumbers(c, schema);
    QString access = schema::script(database == Log ? QStringLiteral("postgresql/access_log.sql")
                                                    : QStringLiteral("postgresql/access.sql"));
    // Both placeholders get quoted identifiers.
    access.replace(QStringLiteral("{{SCHEMA}}"), QString::fromUtf8(quoted));
    access.replace(QStringLiteral("{{VIEWS}}"), QString::fromUtf8(views));
    c.runTrusted(access.toUtf8());
    // The old name is read, and its row locked, before the upsert overwrites it; read afterwards,
    // it would name the new generation, which would then be dropped. FOR UPDATE makes a concurrent
    // replacement of the same set wait.
    const QList<QStringList> old = c.rows(
        "select schema_name from public.asset_store where number = $1 for update", {number(database)});
    // Inserts a row for a set that had none, and otherwise repoints the existing row.
    c.rows("insert into public.asset_store (number, schema_name) values ($1, $2)"
           " on conflict (number) do update set schema_name = excluded.schema_name",
           {number(database), schema.toUtf8()});
    if (!old.isEmpty())
        dropGeneration(c, old.first().value(0));
}

namespace {

// The master's transaction does it all: nothing to keep or undo here.
class InMasterTransaction : public Store::Change
{
public:
    // Returned by the *With methods, whose work commits with the caller's master transaction.
    void committed() override {}
};

PostgresConnection &postgresOf(Connection &connection)
{
    // The *With methods need the libpq session behind the master connection; any other kind of
    // Connection is refused with an internal error.
    auto *postgres = dynamic_cast<PostgresConnection *>(&connection);
    if (!postgres)
        throw DatabaseError(QStringLiteral("内部错误: 主数据库不是 PostgreSQL 连接"));
    return *postgres;
}

void copyMasterInto(PostgresConnection &c, const QString &schema)
{
    // One snapshot of the master for every table.
    const QList<QStringList> found
        = c.rows("select schema_name from public.asset_store where number = $1", {number(Store::Master)});
    if (found.isEmpty())
        throw DatabaseError(QStringLiteral("数据库文件不存在: tvk_jxc0.mdb"));
    const QString from = found.first().value(0);
    const QByteArray to = c.quotedIdentifier(schema);
    // Walks the master's tables and copies each one into the new schema named by `to`.
    for (const QString &table : tablesOf(c, from)) {
        const QByteArray source = c.quotedIdentifier(from) + '.' + c.quotedIdentifier(table);
        const QByteArray target = to + '.' + c.quotedIdentifier(table);
        // LIKE ... INCLUDING ALL brings defaults, constraints, indexes and identity settings, and
        // then the rows follow. replaceIn resets the identities afterwards.
        c.runTrusted("CREATE TABLE " + target + " (LIKE " + source + " INCLUDING ALL); INSERT INTO " + target
                     + " SELECT * FROM " + source);
    }
}

} // namespace

std::unique_ptr<Store::Change> PostgresStore::createFromMasterWith(Connection &master, int set)
{
    PostgresConnection &c = postgresOf(master);
    // replaceIn runs inside the caller's master transaction, so the new set commits or rolls back
    // with the master's change.
    c.asOwner([&] { replaceIn(c, set, copyMasterInto); });
    return std::make_unique<InMasterTransaction>();
}

std::unique_ptr<Store::Change> PostgresStore::removeWith(Connection &master, int set)
{
    PostgresConnection &c = postgresOf(master);
    c.asOwner([&] {
        // The delete hands back the schema it removed from the list; no row means the set did not
        // exist, and nothing is dropped.
        const QList<QStringList> old
            = c.rows("delete from public.asset_store where number = $1 returning schema_name", {number(set)});
        if (!old.isEmpty())
            dropGeneration(c, old.first().value(0));
    });
    return std::make_unique<InMasterTransaction>();
}

void PostgresStore::createFromMaster(int target)
{
    // The master stays in use during the copy, so no other server's tryExclusive can take it; the
    // claim is released on return.
    const Claim master = use(Master);
    replace(target, copyMasterInto);
}

bool PostgresStore::remove(int database)
{
    // Its own session, so the delete and the drop commit together.
    auto connection = connect();
    PostgresConnection &c = *connection;
    transaction(c, "BEGIN", [&] {
        const QList<QStringList> old
            = c.rows("delete from public.asset_store where number = $1 returning schema_name", {number(database)});
        if (!old.isEmpty())
            dropGeneration(c, old.first().value(0));
    });
    // Returns true on every path that does not throw, whether or not the set existed.
    return true;
}

void PostgresStore::backUp(int database, const QString &file)
{
    // Held while the file is written, so no server replaces the set meanwhile.
    const Claim reading = use(database);
    if (database != Master && database != Log)
        sealAuditTrail(database);
    // A unique side file, the name plus .part- and 32 hex digits, receives the copy; the real file
    // is swapped in only when the copy is complete.
    const QString part = file + QStringLiteral(".part-") + QUuid::createUuid().toString(QUuid::Id128);
    try {
        auto connection = connect();
        PostgresConnection &c = *connection;
        // One read-only snapshot serves every table, so the file shows the set at a single
        // instant.
        c.runTrusted("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        const QList<QStringList> found
            = c.rows("select schema_name from public.asset_store where number = $1", {number(database)});
        if (found.isEmpty())
            throw DatabaseError(QStringLiteral("数据库文件不存在: %1").arg(fileName(database)));
        const QString from = found.first().value(0);
        const QStringList tables = tablesOf(c, from);
        {
            // The inner block closes the SQLite file before it is moved into place.
            SqliteFile out(part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            QString script;
            if (database == Log) {
                script = schema::script(QStringLiteral("logfile.sql"));
            } else {
                script = schema::script(QStringLiteral("accountset.sql")) + schema::script(QStringLiteral("upgrade_accountset.sql"));
                // A schema that has a zt table also gets the master's SQLite tables.
                if (tables.contains(QStringLiteral("zt")))
                    script += schema::script(QStringLiteral("master.sql"));
            }
            // The SQLite side stays in one transaction, committed at the end, so a failed copy
            // leaves no half-written rows.
            out.exec(QStringLiteral("begin;\n") + script);
            const QStringList present = out.tables();
            for (const QString &table : tables) {
                // Tables the exchange schema lacks are skipped; names are compared in the exchange
                // spelling, ignoring case.
                const QString spelled = schema::spelling(table);
                if (!present.contains(spelled, Qt::CaseInsensitive))
                    continue;
                const QList<QStringList> columns = columnsOf(c, from, table);
                QStringList names;
                QStringList marks;
                for (const QStringList &column : columns) {
                    // Columns are named in PostgreSQL order, so the values of select * bind by
                    // position.
                    names.append(sqlIdentifier(schema::spelling(column.value(0))));
                    marks.append(QStringLiteral("?"));
                }
                SqliteStatement insert;
                const QByteArray sql = (QStringLiteral("insert into ") + sqlIdentifier(spelled) + u'(' + names.join(u',')
                                        + QStringLiteral(") values (") + marks.join(u',') + u')')
                                           .toUtf8();
                if (sqlite3_prepare_v2(out.get(), sql.constData(), -1, &insert.stmt, nullptr) != SQLITE_OK)
                    throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(out.get())));
                const QByteArray source = c.quotedIdentifier(from) + '.' + c.quotedIdentifier(table);
                // The trail as far as it is chained (what commits meanwhile follows in the set).
                const QByteArray only = table == QLatin1String(audit::table()) ? " where hash is not null" : "";
                for (const QStringList &row : c.rows("select * from " + source + only)) {
                    // Reset before rebinding; every column is bound anew for each row, so no value
                    // carries over.
                    sqlite3_reset(insert.stmt);
                    for (int i = 0; i < row.size(); ++i) {
                        const QString &value = row[i];
                        if (value.isNull()) {
                            sqlite3_bind_null(insert.stmt, i + 1);
                        } else if (columns[i].value(1) == u"bytea") {
                            const QByteArray bytes = QByteArray::fromHex(value.mid(2).toLatin1());
                            // SQLITE_TRANSIENT makes SQLite copy the bytes, since the local
                            // buffers die at the end of this iteration.
                            sqlite3_bind_blob64(insert.stmt, i + 1, bytes.constData(), sqlite3_uint64(bytes.size()),
                                                SQLITE_TRANSIENT);
                        } else {
                            const QByteArray text = value.toUtf8();
                            sqlite3_bind_text64(insert.stmt, i + 1, text.constData(), sqlite3_uint64(text.size()),
                                                SQLITE_TRANSIENT, SQLITE_UTF8);
                        }
                    }
                    if (sqlite3_step(insert.stmt) != SQLITE_DONE)
                        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(out.get())));
                }
            }
            out.exec(QStringLiteral("commit"));
        }
        c.runTrusted("COMMIT");
        // Swapped in only after both sides have committed.
        replaceDatabaseFile(part, file);
    } catch (...) {
        // Any failure, on the SQLite side or the PostgreSQL side, removes the side file, and the
        // exception is rethrown.
        removeDatabaseFiles(part);
        throw;
    }
}

void PostgresStore::restore(const QString &file, int target, const QStringList &keep)
{
    // The whole restore runs as fill inside one replace(), so a failing row rolls back the new
    // generation and the set keeps its old one.
    SqliteFile in(file, SQLITE_OPEN_READONLY);
    const QStringList fileTables = in.tables();
    replace(target, [&](PostgresConnection &c, const QString &schema) {
        QString script = schema::script(QStringLiteral("postgresql/accountset.sql"))
                         + schema::script(QStringLiteral("postgresql/upgrade_accountset.sql"));
        // A file with a ZT table, in any letter case, also gets the master tables.
        if (fileTables.contains(QStringLiteral("ZT"), Qt::CaseInsensitive))
            script += schema::script(QStringLiteral("postgresql/master.sql"));
        c.runTrusted(script.toUtf8());
        // Walks the tables the scripts made. A file table with no counterpart is ignored, and a
        // table missing from the file stays empty.
        for (const QString &table : tablesOf(c, schema)) {
            const auto match = std::find_if(fileTables.begin(), fileTables.end(), [&table](const QString &name) {
                return name.compare(table, Qt::CaseInsensitive) == 0;
            });
            if (match == fileTables.end())
                continue;
            const QList<QStringList> columns = columnsOf(c, schema, table);
            // Only the columns both sides have.
            SqliteStatement probe;
            // limit 0 prepares the query only to learn the file's column names.
            const QByteArray probeSql = (QStringLiteral("select * from ") + sqlIdentifier(*match) + QStringLiteral(" limit 0")).toUtf8();
            if (sqlite3_prepare_v2(in.get(), probeSql.constData(), -1, &probe.stmt, nullptr) != SQLITE_OK)
                throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(in.get())));
            QStringList shared;
            QStringList types;
            // Shared columns follow the file's order, with PostgreSQL's spelling and type. Columns
            // only one side has are left out, and such columns take their defaults on the
            // PostgreSQL side.
            for (int i = 0; i < sqlite3_column_count(probe.stmt); ++i) {
                const QString name = QString::fromUtf8(sqlite3_column_name(probe.stmt, i));
                for (const QStringList &column : columns) {
                    if (column.value(0).compare(name, Qt::CaseInsensitive) == 0) {
                        shared.append(column.value(0));
                        types.append(column.value(1));
                    }
                }
            }
            // A table with no column in common gets no rows.
            if (shared.isEmpty())
                continue;
            QStringList fileColumns;
            QStringList names;
            QStringList marks;
            for (int i = 0; i < shared.size(); ++i) {
                fileColumns.append(sqlIdentifier(shared[i]));
                names.append(QString::fromUtf8(c.quotedIdentifier(shared[i])));
                // $1 to $n match positions in the read below.
                marks.append(QStringLiteral("$") + QString::number(i + 1));
            }
            const QByteArray insert = "insert into " + c.quotedIdentifier(schema) + '.' + c.quotedIdentifier(table) + " ("
                                      + names.join(u',').toUtf8() + ") values (" + marks.join(u',').toUtf8() + ')';
            SqliteStatement read;
            const QByteArray readSql = (QStringLiteral("select ") + fileColumns.join(u',') + QStringLiteral(" from ")
                                        + sqlIdentifier(*match))
                                           .toUtf8();
            if (sqlite3_prepare_v2(in.get(), readSql.constData(), -1, &read.stmt, nullptr) != SQLITE_OK)
                throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(in.get())));
            int rc;
            while ((rc = sqlite3_step(read.stmt)) == SQLITE_ROW) {
                QList<QByteArray> values;
                QList<bool> nulls;
                for (int i = 0; i < shared.size(); ++i) {
                    const int type = sqlite3_column_type(read.stmt, i);
                    if (type == SQLITE_NULL) {
                        values.append(QByteArray());
                        nulls.append(true);
                        continue;
                    }
                    nulls.append(false);
                    // Blobs go to bytea in its text hex form, the reverse of backUp: the bytes 0a
                    // ff become \x0aff.
                    if (types[i] == u"bytea") {
                        const QByteArray bytes(static_cast<const char *>(sqlite3_column_blob(read.stmt, i)),
                                               sqlite3_column_bytes(read.stmt, i));
                        values.append("\\x" + bytes.toHex());
                    } else {
                        // The length is asked after the text, the order SQLite needs for
                        // sqlite3_column_bytes to match the text returned.
                        values.append(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(read.stmt, i)),
                                                 sqlite3_column_bytes(read.stmt, i)));
                    }
                }
                // values outlives pointers, so each pointer stays valid through the call; a null
                // pointer sends SQL NULL.
                QList<const char *> pointers;
                for (int i = 0; i < values.size(); ++i)
                    pointers.append(nulls[i] ? nullptr : values[i].constData());
                // No parameter types are given, so the server infers each from its column; every
                // value is sent as text.
                PGresult *result = PQexecParams(c.handle(), insert.constData(), int(pointers.size()), nullptr,
                                                pointers.constData(), nullptr, nullptr, 0);
                const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
                const QString why = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
                PQclear(result);
                if (!ok)
                    throw DatabaseError(QStringLiteral("%1: %2").arg(*match, why));
            }
            // The loop also ends on any other code, and anything but SQLITE_DONE is a read error.
            if (rc != SQLITE_DONE)
                throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(in.get())));
        }
        // Runs last, after the file's rows, so kept tables replace whatever the file held.
        keepRows(c, target, schema, keep);
    });
}

void PostgresStore::keepRows(PostgresConnection &c, int target, const QString &schema, const QStringList &keep)
{
    if (keep.isEmpty())
        return;
    // Runs before replaceIn repoints asset_store, so this lookup finds the generation being
    // replaced.
    const QList<QStringList> current = c.rows("select schema_name from public.asset_store where number = $1", {number(target)});
    // A set restored where none existed keeps nothing.
    if (current.isEmpty())
        return;
    const QString old = current.first().value(0);
    for (const QString &table : keep) {
        // Lowercased to match the lowercase table names the lookup expects: Users gives users.
        const QString name = table.toLower();
        QStringList oldColumns;
        for (const QStringList &column : columnsOf(c, old, name))
            oldColumns.append(column.value(0));
        QStringList shared;
        for (const QStringList &column : columnsOf(c, schema, name)) {
            // Columns both generations have, matched by exact name.
            if (oldColumns.contains(column.value(0)))
                shared.append(QString::fromUtf8(c.quotedIdentifier(column.value(0))));
        }
        const QByteArray into = c.quotedIdentifier(schema) + '.' + c.quotedIdentifier(name);
        // The file's rows in a kept table are cleared even when nothing can be copied.
        c.runTrusted("DELETE FROM " + into);
        // No common column, which includes a table missing from the old generation, leaves the
        // table empty.
        if (shared.isEmpty())
            continue;
        const QByteArray columns = shared.join(u", ").toUtf8();
        // One statement copies between the two schemas within the same transaction.
        c.runTrusted("INSERT INTO " + into + " (" + columns + ") SELECT " + columns + " FROM " + c.quotedIdentifier(old)
                     + '.' + c.quotedIdentifier(name));
    }
}

} // namespace storage
