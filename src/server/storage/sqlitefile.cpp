/*
 * Wraps one SQLite handle opened with flags the caller chooses, with no authorizer or policy. The
 * constructor opens it or throws DatabaseError, exec runs statements whose rows are not wanted,
 * and rows steps a statement and copies every value as text. tables reads sqlite_master through
 * rows.
 */
#include "sqlitefile.h"

#include <QFileInfo>

#include <sqlite3.h>

#include "database.h"

namespace storage {

SqliteFile::SqliteFile(const QString &path, int flags, bool foreign)
{
    // A constructor that throws never reaches the destructor, so a handle that sqlite3_open_v2
    // left behind on failure is closed before the throw.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The handle's own message is preferred; without a handle only the result code's generic
        // text is left.
        const QString why = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
        sqlite3_close(m_db);
        throw DatabaseError(QStringLiteral("无法打开数据库 %1: %2").arg(QFileInfo(path).fileName(), why));
    }
    if (foreign) {
        // Defensive mode refuses direct writes to the schema, and turning trusted schema off keeps
        // the file's views and triggers from calling functions not marked innocuous.
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    }
}

SqliteFile::~SqliteFile()
{
    sqlite3_close_v2(m_db);
}

void SqliteFile::exec(const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        // sqlite3_exec allocates its error text, so it is copied into the QString and then freed
        // before the throw.
        const QString why = QString::fromUtf8(error ? error : sqlite3_errmsg(m_db));
        sqlite3_free(error);
        throw DatabaseError(why);
    }
}

QList<QStringList> SqliteFile::rows(const QString &sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)));
    QList<QStringList> result;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i)
            row.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i))));
        result.append(row);
    }
    // The statement is finalized before rc is checked, so it is released on the throwing path too.
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)));
    return result;
}

QStringList SqliteFile::tables()
{
    QStringList names;
    // The engine's own tables (sqlite_sequence) come and go with the rows.
    for (const QStringList &row :
         rows(QStringLiteral("select name from sqlite_master where type = 'table' and name not like 'sqlite\\_%' escape '\\'")))
        names.append(row.value(0));
    return names;
}

} // namespace storage
