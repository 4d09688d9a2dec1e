#include "sqlitestore.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <sqlite3.h>

#include "postgresstore.h"
#include "schema.h"
#include "sqliteconnection.h"
#include "sqlitefile.h"

namespace storage {

namespace {

const QString ParkedMark = QStringLiteral(".parked-");

// Renames a database file with its journal files; nothing is renamed
// when the main file cannot be.
void moveDatabaseFiles(const QString &from, const QString &to)
{
    replaceDatabaseFile(from, to);
    for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        if (QFileInfo::exists(from + suffix))
            QFile::rename(from + suffix, to + suffix);
    }
}

// An account set's file moved aside beside it for the length of the
// master's transaction: removed once that commits, moved back otherwise
// (and then a file made in its place is removed first).
class ParkedFile : public Store::Change
{
public:
    explicit ParkedFile(const QString &path) : m_path(path)
    {
        if (!QFileInfo::exists(path))
            return;
        const QString aside = path + ParkedMark + QUuid::createUuid().toString(QUuid::Id128);
        moveDatabaseFiles(path, aside);
        m_aside = aside;
    }
    ~ParkedFile() override
    {
        if (m_committed)
            return;
        if (m_madeNew)
            removeDatabaseFiles(m_path);
        if (!m_aside.isEmpty()) {
            try {
                moveDatabaseFiles(m_aside, m_path);
            } catch (const DatabaseError &) {
                // Left parked: the next start puts it back, as its row is still there.
            }
        }
    }
    void madeNew() { m_madeNew = true; }
    void committed() override
    {
        m_committed = true;
        if (!m_aside.isEmpty())
            removeDatabaseFiles(m_aside);
    }

private:
    QString m_path;
    QString m_aside;
    bool m_madeNew = false;
    bool m_committed = false;
};

} // namespace

SqliteStore::SqliteStore(const QString &root)
    : m_root(QDir(root).absolutePath()), m_unauditedSet(qMax(0, qEnvironmentVariableIntValue(unauditedSetVariable())))
{
}

void SqliteStore::setEventLog(std::function<void(const QString &line)> log)
{
    // Said at every start: a set without its trail must never pass unnoticed.
    if (m_unauditedSet > 0 && log)
        log(QStringLiteral("warning: account set %1 keeps no audit trail (%2 is for bench_server only)")
                .arg(m_unauditedSet)
                .arg(QLatin1String(unauditedSetVariable())));
}

QString SqliteStore::file(int database) const
{
    if (database == Log)
        return m_root + QStringLiteral("/data/LogFile.mdb");
    return m_root + QStringLiteral("/data/tvk_jxc") + QString::number(database) + QStringLiteral(".mdb");
}

QStringList SqliteStore::prepare(const QString &encodedAdminPassword)
{
    QStringList created;
    if (!QDir().mkpath(m_root + QStringLiteral("/data")))
        throw DatabaseError(QStringLiteral("无法创建数据目录 %1/data").arg(m_root));
    if (!QFileInfo::exists(file(Master))) {
        schema::createMaster(file(Master), encodedAdminPassword);
        created.append(file(Master));
        if (!QFileInfo::exists(file(1))) {
            copyDatabase(file(Master), file(1));
            created.append(file(1));
        }
    }
    if (!QFileInfo::exists(file(Log))) {
        schema::createLog(file(Log));
        created.append(file(Log));
    }
    settleParkedFiles();
    return created;
}

void SqliteStore::settleParkedFiles()
{
    // Left by a server that stopped inside an account-set deletion or
    // creation: the set is whatever its ZT row says.
    const QDir data(m_root + QStringLiteral("/data"));
    const QStringList parked = data.entryList({QStringLiteral("tvk_jxc*.mdb") + ParkedMark + u'*'}, QDir::Files);
    if (parked.isEmpty())
        return;
    QSet<int> listed;
    for (const QVariantList &row : openDatabase(file(Master), OpenMode::Existing)->query(QStringLiteral("select ZTBH from ZT")).rows)
        listed.insert(row.value(0).toInt());
    static const QRegularExpression name(QStringLiteral(R"(^tvk_jxc(\d+)\.mdb)") + QRegularExpression::escape(ParkedMark)
                                         + QStringLiteral(R"([0-9a-f]+$)"));
    for (const QString &entry : parked) {
        const QRegularExpressionMatch match = name.match(entry);
        if (!match.hasMatch())
            continue;
        const int number = match.captured(1).toInt();
        const QString aside = data.filePath(entry);
        try {
            if (number > Master && listed.contains(number) && !exists(number))
                moveDatabaseFiles(aside, file(number));
            else
                removeDatabaseFiles(aside);
        } catch (const DatabaseError &) {
        }
    }
}

QString SqliteStore::describe(int database) const
{
    return file(database);
}

bool SqliteStore::exists(int database)
{
    return QFileInfo::exists(file(database));
}

std::unique_ptr<Connection> SqliteStore::open(int database)
{
    auto connection = std::make_unique<SqliteConnection>(file(database), OpenMode::Existing);
    // Every change to an account set goes to its audit trail.
    if (database != Master && database != Log && database != m_unauditedSet)
        connection->enableAudit();
    return connection;
}

Store::Claim SqliteStore::useFile(const QString &path)
{
    auto lease = std::make_shared<FileUsage::Lease>(m_files.acquire(path));
    return Claim([lease] { *lease = {}; });
}

Store::Claim SqliteStore::use(int database)
{
    return useFile(file(database));
}

int SqliteStore::users(int database)
{
    return m_files.holders(file(database));
}

bool SqliteStore::tryExclusive(int database, Claim *claim, int ownUses)
{
    auto exclusive = std::make_shared<std::optional<FileUsage::Exclusive>>();
    if (!m_files.tryExclusive(file(database), exclusive.get(), ownUses))
        return false;
    *claim = Claim([exclusive] { exclusive->reset(); });
    return true;
}

void SqliteStore::createFromMaster(int number)
{
    const Claim master = use(Master);
    copyDatabase(file(Master), file(number));
}

bool SqliteStore::remove(int number)
{
    return removeDatabaseFiles(file(number));
}

std::unique_ptr<Store::Change> SqliteStore::createFromMasterWith(Connection &, int number)
{
    // A file the set had is kept aside until the master commits.
    auto change = std::make_unique<ParkedFile>(file(number));
    const Claim master = use(Master);
    copyDatabase(file(Master), file(number));
    change->madeNew();
    return change;
}

std::unique_ptr<Store::Change> SqliteStore::removeWith(Connection &, int number)
{
    return std::make_unique<ParkedFile>(file(number));
}

void SqliteStore::backUp(int database, const QString &target)
{
    const Claim reading = use(database);
    const Claim writing = useFile(target);
    copyDatabase(file(database), target);
}

void SqliteStore::restore(const QString &source, int number, const QStringList &keep)
{
    // As a new set is made, then filled: the file's own schema stays behind.
    QString script = schema::script(QStringLiteral("accountset.sql")) + schema::script(QStringLiteral("upgrade_accountset.sql"));
    if (SqliteFile(source, SQLITE_OPEN_READONLY).tables().contains(QStringLiteral("ZT"), Qt::CaseInsensitive))
        script += schema::script(QStringLiteral("master.sql"));
    copyRowsIntoSchema(source, file(number), script, keep);
}

std::unique_ptr<Store> openStore(const QString &root, const QString &databaseUrl, int databaseSessions)
{
    if (databaseUrl.isEmpty())
        return std::make_unique<SqliteStore>(root);
    return std::make_unique<PostgresStore>(databaseUrl, databaseSessions);
}

} // namespace storage
