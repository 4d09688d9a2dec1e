// File-level operations of the storage layer: open, copy, check, replace.
#include "database.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "sqliteconnection.h"
#include "sqltext.h"

namespace storage {

namespace {

// The engine's side files for a database at a path; they are removed together with it and cleared
// after a replace.
const QStringList CompanionSuffixes = {QStringLiteral("-wal"), QStringLiteral("-shm"),
                                       QStringLiteral("-journal")};

// Raw handle for copying, outside the client-statement rules of Connection.
class RawDatabase
{
public:
    // Every handle opened here waits up to 15 seconds on a lock held by another connection before
    // a statement fails as busy.
    RawDatabase(const QString &path, int flags)
    {
        const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            // sqlite3_open_v2 may hand back a handle even when it fails, so its message is
            // preferred and the handle is still closed; without a handle, the code's own text is
            // used.
            const QString why = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
            sqlite3_close(m_db);
            throw DatabaseError(QStringLiteral("无法打开数据库 %1: %2").arg(QFileInfo(path).fileName(), why));
        }
        sqlite3_busy_timeout(m_db, 15000);
    }
    // close_v2 defers the close until any statements still open are finalized, instead of failing.
    ~RawDatabase() { sqlite3_close_v2(m_db); }
    RawDatabase(const RawDatabase &) = delete;
    RawDatabase &operator=(const RawDatabase &) = delete;

    sqlite3 *get() const { return m_db; }

    void exec(const char *sql)
    {
        char *error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            const QString why = QString::fromUtf8(error ? error : sqlite3_errmsg(m_db));
            sqlite3_free(error);
            throw DatabaseError(why);
        }
    }

    // Runs one statement and returns its first column from every row, as text. The statement is
    // finalized before any step error is thrown.
    QStringList column(const char *sql)
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)));
        QStringList values;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            values.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)));
        return values;
    }

private:
    sqlite3 *m_db = nullptr;
};

// Read-write where possible: a read-only last connection cannot fold the
// journal back into the file, which would leave companion files behind.
RawDatabase openSource(const QString &path)
{
    if (QFileInfo(path).isWritable())
        return RawDatabase(path, SQLITE_OPEN_READWRITE);
    return RawDatabase(path, SQLITE_OPEN_READONLY);
}

} // namespace

// Collects the rows through the sink-based query into a ResultSet for callers that want them all
// at once.
ResultSet Connection::query(const QString &sql)
{
    ResultCollector collector;
    query(sql, collector);
    return std::move(collector.result);
}

// Every mode is handled by the SQLite connection; the mode is passed on to it.
std::unique_ptr<Connection> openDatabase(const QString &path, OpenMode mode)
{
    return std::make_unique<SqliteConnection>(path, mode);
}

namespace {

// Builds a database beside `target` with `build` and then moves it over the
// target: the target is replaced only by a whole, self-contained file.
void replaceByBuilding(const QString &source, const QString &target, const std::function<void(RawDatabase &to)> &build)
{
    if (!QFileInfo(source).isFile())
        throw DatabaseError(QStringLiteral("数据库文件不存在: %1").arg(QFileInfo(source).fileName()));
    // A unique sibling name, so concurrent builds for one target never share a file. Being in the
    // same directory lets the final rename stay on one filesystem.
    const QString part = target + QStringLiteral(".part-") + QUuid::createUuid().toString(QUuid::Id128);
    try {
        {
            // The inner scope closes the new database before the rename, so the moved file has no
            // open handle and no pending journal.
            RawDatabase to(part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            build(to);
            // A single file, whatever the source's journal was.
            to.exec("pragma journal_mode = delete");
            to.column("pragma quick_check");
        }
        replaceDatabaseFile(part, target);
    } catch (...) {
        removeDatabaseFiles(part);
        throw;
    }
}

} // namespace

void copyDatabase(const QString &source, const QString &target)
{
    replaceByBuilding(source, target, [&source](RawDatabase &to) {
        RawDatabase from = openSource(source);
        // The backup writes into the new file through `to`, reading from the source opened here;
        // `from` closes when the lambda returns.
        sqlite3_backup *backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
        if (!backup)
            throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(to.get())));
        // All pages in one step: one read snapshot, so the copy is consistent.
        const int rc = sqlite3_backup_step(backup, -1);
        // Finishing releases the source's read lock, and it must run whether or not the step
        // succeeded; the step's result is checked afterwards.
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE)
            throw DatabaseError(QString::fromUtf8(sqlite3_errstr(rc)));
    });
}

void copyRowsIntoSchema(const QString &source, const QString &target, const QString &schemaScript,
                        const QStringList &keep)
{
    replaceByBuilding(source, target, [&](RawDatabase &to) {
        // Nothing in the source's schema may run code here.
        sqlite3_db_config(to.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(to.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        // The server's schema goes first, so main holds exactly the tables, columns and seed rows
        // the schema makes; the copied files only supply rows.
        to.exec(schemaScript.toUtf8().constData());
        to.exec(("attach database " + sqlQuoted(source) + " as restored").toUtf8().constData());
        // The current target is attached only when some tables must keep its rows; it is still the
        // live file, because the new one replaces it only afterwards.
        if (!keep.isEmpty())
            to.exec(("attach database " + sqlQuoted(target) + " as kept").toUtf8().constData());
        // All deletes and inserts form one transaction. The commit comes before the detaches
        // because SQLite refuses to detach inside a transaction.
        to.exec("begin");
        const QStringList sourceTables = to.column("select name from restored.sqlite_master where type = 'table'");
        const QStringList keptTables =
            keep.isEmpty() ? QStringList() : to.column("select name from kept.sqlite_master where type = 'table'");
        // Only main's own tables are filled, skipping SQLite's internal ones; the escape makes the
        // underscore literal instead of a wildcard.
        for (const QString &table : to.column("select name from main.sqlite_master where type = 'table' "
                                              "and name not like 'sqlite\\_%' escape '\\'")) {
            // Table names match regardless of case: keep {"yh"} takes table YH from kept, and
            // every other table comes from restored.
            const bool kept = keep.contains(table, Qt::CaseInsensitive);
            const QString from = kept ? QStringLiteral("kept") : QStringLiteral("restored");
            const QStringList &fromTables = kept ? keptTables : sourceTables;
            const auto found = std::find_if(fromTables.begin(), fromTables.end(), [&table](const QString &name) {
                return name.compare(table, Qt::CaseInsensitive) == 0;
            });
            if (found == fromTables.end())
                continue; // an older file: the table keeps what the schema put there
            // The other file's columns, in lower case, so a column matches whatever its spelling;
            // the shared list then uses main's spelling and order.
            const QStringList theirs = to.column(("select lower(name) from pragma_table_info(" + sqlQuoted(*found) + ", "
                                                  + sqlQuoted(from) + ")").toUtf8().constData());
            QStringList shared;
            for (const QString &column : to.column(("select name from pragma_table_info(" + sqlQuoted(table) + ", 'main')")
                                                       .toUtf8()
                                                       .constData())) {
                if (theirs.contains(column.toLower()))
                    shared.append(sqlIdentifier(column));
            }
            // The rows the schema seeded are cleared even when no column is shared, leaving the
            // table empty rather than holding defaults.
            to.exec(("delete from main." + sqlIdentifier(table)).toUtf8().constData());
            if (shared.isEmpty())
                continue;
            const QString columns = shared.join(u", ");
            to.exec(("insert into main." + sqlIdentifier(table) + " (" + columns + ") select " + columns + " from " + from
                     + u'.' + sqlIdentifier(*found))
                        .toUtf8()
                        .constData());
        }
        to.exec("commit");
        to.exec("detach database restored");
        if (!keep.isEmpty())
            to.exec("detach database kept");
    });
}

// Names match regardless of case. Any engine error while opening or reading becomes false, with
// the error's message in `why`.
bool isDatabaseWithTables(const QString &path, const QStringList &tables, QString *why)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        *why = QStringLiteral("文件不存在或不可读: %1").arg(info.fileName());
        return false;
    }
    try {
        RawDatabase db(path, SQLITE_OPEN_READONLY);
        // quick_check returns the single row "ok" when it finds nothing wrong; anything else is
        // joined into the reason.
        const QStringList check = db.column("pragma quick_check");
        if (check != QStringList{QStringLiteral("ok")}) {
            *why = QStringLiteral("数据库文件已损坏: %1").arg(check.join(u' '));
            return false;
        }
        const QStringList present = db.column("select name from sqlite_master where type = 'table'");
        for (const QString &table : tables) {
            if (!present.contains(table, Qt::CaseInsensitive)) {
                *why = QStringLiteral("不是帐套数据库（缺少表 %1）").arg(table);
                return false;
            }
        }
    } catch (const DatabaseError &error) {
        *why = QStringLiteral("不是有效的数据库文件: %1").arg(error.message());
        return false;
    }
    return true;
}

QString integrityCheck(const QString &path)
{
    // Opened read-write, so a file the process cannot write fails here with a DatabaseError
    // instead of being checked.
    RawDatabase db(path, SQLITE_OPEN_READWRITE);
    // The report has one row per problem, joined with newlines; a sound file gives just "ok".
    return db.column("pragma integrity_check").join(u'\n');
}

bool removeDatabaseFiles(const QString &path)
{
    // A missing main file counts as removed. Companion removals are attempted whatever their
    // outcome, so only the main file decides the result.
    bool removed = !QFileInfo::exists(path) || QFile::remove(path);
    for (const QString &suffix : CompanionSuffixes)
        QFile::remove(path + suffix);
    return removed;
}

void replaceDatabaseFile(const QString &source, const QString &target)
{
    std::error_code error;
    // The error_code overload reports failure without throwing; it is turned into a DatabaseError
    // naming the target.
    std::filesystem::rename(source.toStdString(), target.toStdString(), error);
    if (error) {
        throw DatabaseError(QStringLiteral("无法替换数据库文件 %1: %2")
                                .arg(QFileInfo(target).fileName(), QString::fromStdString(error.message())));
    }
    // A journal left by the old file must not be applied to the new one.
    for (const QString &suffix : CompanionSuffixes)
        QFile::remove(target + suffix);
}

} // namespace storage
