// What a restore takes as an account set: a sound SQLite file with the
// tables of a new account set and at least their columns, and nothing that
// runs code when the server writes to it.
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <sqlite3.h>

#include "schema.h"
#include "sqlitefile.h"
#include "sqltext.h"
#include "store.h"

namespace storage {

namespace {

// Table -> its columns, both in lower case.
using Tables = QHash<QString, QSet<QString>>;

// Every table of `db` with its columns.
Tables tablesOf(SqliteFile &db)
{
    Tables found;
    for (const QString &table : db.tables()) {
        QSet<QString> &columns = found[table.toLower()];
        for (const QStringList &column : db.rows(QStringLiteral("select name from pragma_table_info(%1)").arg(sqlQuoted(table))))
            columns.insert(column.value(0).toLower());
    }
    return found;
}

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
        made.required = tablesOf(db);
        // Columns an upgrade adds are added on opening, so no file must have them.
        db.exec(schema::withoutColumnAdditions(schema::script(QStringLiteral("upgrade_accountset.sql")))
                + schema::script(QStringLiteral("master.sql")));
        const Tables all = tablesOf(db);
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
    SqliteFile db(file, SQLITE_OPEN_READONLY, true);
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
    const Tables present = tablesOf(db);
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
