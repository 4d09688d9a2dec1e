/*
 * Reads the schema scripts compiled in as Qt resources and runs them to create the master and log
 * files, to upgrade an account set in place, and to answer questions about declared tables and
 * names. A new file is built under a temporary name in one transaction and moved into place only
 * on success. An upgrade first runs its script without the column additions. It then adds each
 * column the connection reports as missing, and finally the preset rows.
 */
#include "schema.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QUuid>

#include "database.h"
#include "sqltext.h"

namespace storage::schema {

namespace {

QString resource(const QString &name)
{
    // Names are looked up under ":/schema/", so "postgresql/upgrade_accountset.sql" reads from a
    // subfolder. A missing resource throws DatabaseError rather than returning empty text.
    QFile file(QStringLiteral(":/schema/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw DatabaseError(QStringLiteral("内部错误: 缺少数据库脚本 %1").arg(name));
    return QString::fromUtf8(file.readAll());
}

// Builds the file beside its final name, so a failed start leaves no
// half-made database behind.
void createFrom(const QString &path, const QString &script)
{
    // The random suffix keeps concurrent builds for the same path from sharing a temporary file.
    const QString part = path + QStringLiteral(".new-") + QUuid::createUuid().toString(QUuid::Id128);
    try {
        {
            // The inner block ends the database handle before replaceDatabaseFile moves the file.
            // The script runs between begin and commit, so it applies as a whole or not at all.
            auto db = openDatabase(part, OpenMode::CreateIfMissing);
            db->executeScript(QStringLiteral("begin;\n") + script + QStringLiteral("\ncommit;"));
        }
        replaceDatabaseFile(part, path);
    } catch (...) {
        // Any exception, not only DatabaseError, removes the partial files before it is rethrown.
        removeDatabaseFiles(part);
        throw;
    }
}

const QRegularExpression &columnAddition()
{
    // Matches one "ALTER TABLE t ADD COLUMN c ... ;" statement that starts a line, capturing the
    // table and column names. MultilineOption makes ^ match at every line start.
    static const QRegularExpression statement(QStringLiteral(R"(^ALTER\s+TABLE\s+(\w+)\s+ADD\s+COLUMN\s+(\w+)[^;]*;)"),
                                              QRegularExpression::CaseInsensitiveOption
                                                  | QRegularExpression::MultilineOption);
    return statement;
}

} // namespace

void createMaster(const QString &path, const QString &encodedAdminPassword)
{
    QString seed = resource(QStringLiteral("seed_accountset.sql"));
    // The placeholder becomes a quoted, escaped SQL literal, so the password lands in the seed
    // script as text.
    seed.replace(QStringLiteral("{{ADMIN_PASSWORD}}"), u'\'' + sqlEscape(encodedAdminPassword) + u'\'');
    createFrom(path, resource(QStringLiteral("accountset.sql")) + resource(QStringLiteral("upgrade_accountset.sql"))
                         + resource(QStringLiteral("preset_accountset.sql")) + resource(QStringLiteral("master.sql")) + seed
                         + resource(QStringLiteral("seed_master.sql")));
}

QString withoutColumnAdditions(const QString &script)
{
    QString rest = script;
    rest.remove(columnAddition());
    return rest;
}

void upgradeAccountSet(Connection &connection)
{
    connection.dropTriggersAndViews();
    const QString script = resource(connection.dialect() == Dialect::PostgreSQL
                                        ? QStringLiteral("postgresql/upgrade_accountset.sql")
                                        : QStringLiteral("upgrade_accountset.sql"));
    connection.executeScript(withoutColumnAdditions(script));
    // A column is added once; a file that has it is left untouched.
    auto it = columnAddition().globalMatch(script);
    while (it.hasNext()) {
        const QRegularExpressionMatch added = it.next();
        // An empty declared type is taken to mean the column is absent. Only then does that single
        // statement run, so a second upgrade adds nothing.
        if (connection.declaredType(added.captured(1), added.captured(2)).isEmpty())
            connection.executeScript(added.captured(0));
    }
    // Standard rows where the set has none; never in a backup's or restore's
    // build. They are the server's own, not a change anybody made: no trail.
    QString presets = resource(QStringLiteral("preset_accountset.sql"));
    // set_config with true lasts only for the current transaction. The flag is set ahead of the
    // presets so that their rows are written while it is on.
    if (connection.dialect() == Dialect::PostgreSQL)
        presets.prepend(QStringLiteral("SELECT set_config('asset.audit_off', 'on', true);\n"));
    connection.executeScript(presets);
}

QString script(const QString &name)
{
    return resource(name);
}

QString spelling(const QString &name)
{
    // Built once, on the first call, from the declarations in four scripts. When a name is
    // declared in several of them, it keeps the spelling from the last one read.
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> found;
        // A name counts as declared when it follows "create table" or "add column", or when it is
        // the indented first word of a line followed by "(" or one of the listed types.
        static const QRegularExpression declared(
            QStringLiteral(R"((?:create\s+table\s+(?:if\s+not\s+exists\s+)?|add\s+column\s+|^\s+)([A-Za-z_]\w*)\s+(?:\(|TEXT|INTEGER|REAL|DATE|BOOLEAN|BLOB))"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
        for (const char *file : {"accountset.sql", "upgrade_accountset.sql", "master.sql", "logfile.sql"}) {
            auto it = declared.globalMatch(resource(QString::fromLatin1(file)));
            while (it.hasNext()) {
                const QString spelled = it.next().captured(1);
                found.insert(spelled.toLower(), spelled);
            }
        }
        return found;
    }();
    return names.value(name.toLower(), name);
}

void createLog(const QString &path)
{
    createFrom(path, resource(QStringLiteral("logfile.sql")));
}

QStringList accountSetTables()
{
    // An optional double quote or bracket before the name is skipped, so quoted table names are
    // listed bare.
    static const QRegularExpression createTable(
        QStringLiteral(R"(create\s+table\s+(?:if\s+not\s+exists\s+)?["\[]?(\w+))"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList tables;
    auto it = createTable.globalMatch(resource(QStringLiteral("accountset.sql")));
    while (it.hasNext())
        tables.append(it.next().captured(1));
    return tables;
}

} // namespace storage::schema
