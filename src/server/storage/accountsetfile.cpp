// What a restore takes as an account set: a sound SQLite file with the
// tables of a new account set and at least their columns, and nothing that
// runs code when the server writes to it.
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <sqlite3.h>

#include "schema.h"
#include "sqltext.h"
#include "store.h"

namespace storage {

namespace {

// Table -> its columns, both in lower case.
using Tables = QHash<QString, QSet<QString>>;

class SqliteFile
{
public:
    SqliteFile(const QString &path, int flags)
    {
        const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            const QString why = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
            sqlite3_close(m_db);
            throw DatabaseError(why);
        }
        // A file from elsewhere: its schema may not call functions, nor
        // may anything write the schema.
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    }
    ~SqliteFile() { sqlite3_close_v2(m_db); }
    SqliteFile(const SqliteFile &) = delete;
    SqliteFile &operator=(const SqliteFile &) = delete;

    void exec(const QString &sql)
    {
        char *error = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            const QString why = QString::fromUtf8(error ? error : sqlite3_errmsg(m_db));
            sqlite3_free(error);
            throw DatabaseError(why);
        }
    }

    QList<QStringList> rows(const QString &sql)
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
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)));
        return result;
    }

    Tables tables()
    {
        Tables found;
        // The engine's own tables (sqlite_sequence) come and go with the rows.
        for (const QStringList &table : rows(QStringLiteral(
                 "select name from sqlite_master where type = 'table' and name not like 'sqlite\\_%' escape '\\'"))) {
            QSet<QString> &columns = found[table.value(0).toLower()];
            for (const QStringList &column :
                 rows(QStringLiteral("select name from pragma_table_info(%1)").arg(sqlQuoted(table.value(0)))))
                columns.insert(column.value(0).toLower());
        }
        return found;
    }

private:
    sqlite3 *m_db = nullptr;
};

// What the server's own schema makes: the tables every account set has had
// from the start, and those a later upgrade adds (a file may lack them, but
// when it has one it must be whole).
struct Reference
{
    Tables required;
    Tables optional;
};

const Reference &reference()
{
    static const Reference built = [] {
        SqliteFile db(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        db.exec(schema::script(QStringLiteral("accountset.sql")));
        Reference made;
        made.required = db.tables();
        // Columns an upgrade adds are added on opening, so no file must have them.
        db.exec(schema::withoutColumnAdditions(schema::script(QStringLiteral("upgrade_accountset.sql")))
                + schema::script(QStringLiteral("master.sql")));
        const Tables all = db.tables();
        for (auto it = all.begin(); it != all.end(); ++it) {
            if (!made.required.contains(it.key()))
                made.optional.insert(it.key(), it.value());
        }
        return made;
    }();
    return built;
}

// Sorted, so a file lacking several things is always told the same one.
QStringList sorted(const QSet<QString> &names)
{
    QStringList list(names.begin(), names.end());
    list.sort();
    return list;
}

// Empty when `present` has every column `wanted` names.
QString missingColumn(const QSet<QString> &present, const QSet<QString> &wanted)
{
    for (const QString &column : sorted(wanted)) {
        if (!present.contains(column))
            return column;
    }
    return {};
}

QString problemOf(const QString &file)
{
    SqliteFile db(file, SQLITE_OPEN_READONLY);
    const QList<QStringList> check = db.rows(QStringLiteral("pragma integrity_check"));
    if (check != QList<QStringList>{{QStringLiteral("ok")}})
        return QStringLiteral("数据库文件已损坏（%1）").arg(check.value(0).value(0));
    for (const QStringList &object : db.rows(QStringLiteral("select type, name, sql from sqlite_master"))) {
        if (object.value(0) == u"trigger")
            return QStringLiteral("含有触发器 %1，帐套数据库不应有触发器").arg(object.value(1));
        if (object.value(0) == u"view")
            return QStringLiteral("含有视图 %1，帐套数据库不应有视图").arg(object.value(1));
        if (object.value(0) == u"table" && object.value(2).simplified().startsWith(u"CREATE VIRTUAL", Qt::CaseInsensitive))
            return QStringLiteral("含有虚拟表 %1，帐套数据库不应有虚拟表").arg(object.value(1));
    }
    const Tables present = db.tables();
    const Reference &wanted = reference();
    for (const QString &table : sorted(QSet<QString>(wanted.required.keyBegin(), wanted.required.keyEnd()))) {
        if (!present.contains(table))
            return QStringLiteral("不是帐套数据库（缺少表 %1）").arg(schema::spelling(table));
    }
    for (const Tables *tables : {&wanted.required, &wanted.optional}) {
        for (const QString &table : sorted(QSet<QString>(tables->keyBegin(), tables->keyEnd()))) {
            if (!present.contains(table))
                continue;
            const QString column = missingColumn(present.value(table), tables->value(table));
            if (!column.isEmpty())
                return QStringLiteral("不是帐套数据库（表 %1 缺少列 %2）")
                    .arg(schema::spelling(table), schema::spelling(column));
        }
    }
    return {};
}

} // namespace

bool isAccountSetFile(const QString &file, QString *why)
{
    const QFileInfo info(file);
    if (!info.isFile() || !info.isReadable()) {
        *why = QStringLiteral("文件不存在或不可读: %1").arg(file);
        return false;
    }
    try {
        *why = problemOf(file);
    } catch (const DatabaseError &error) {
        *why = QStringLiteral("不是有效的数据库文件: %1").arg(error.message());
    }
    return why->isEmpty();
}

} // namespace storage
