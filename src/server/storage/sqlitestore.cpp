#include "sqlitestore.h"

#include <QDir>
#include <QFileInfo>

#include "postgresstore.h"
#include "schema.h"

namespace storage {

SqliteStore::SqliteStore(const QString &root)
    : m_root(QDir(root).absolutePath())
{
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
    return created;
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
    return openDatabase(file(database), OpenMode::Existing);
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

bool SqliteStore::tryExclusive(int database, Claim *claim)
{
    auto exclusive = std::make_shared<std::optional<FileUsage::Exclusive>>();
    if (!m_files.tryExclusive(file(database), exclusive.get()))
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

void SqliteStore::backUp(int database, const QString &target)
{
    const Claim reading = use(database);
    const Claim writing = useFile(target);
    copyDatabase(file(database), target);
}

void SqliteStore::restore(const QString &source, int number)
{
    copyDatabase(source, file(number));
}

std::unique_ptr<Store> openStore(const QString &root, const QString &databaseUrl)
{
    if (databaseUrl.isEmpty())
        return std::make_unique<SqliteStore>(root);
    return std::make_unique<PostgresStore>(databaseUrl);
}

} // namespace storage
