#include "datafolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "database.h"
#include "schema.h"

DataFolder::DataFolder(const QString &root)
    : m_root(QDir(root).absolutePath())
{
}

QString DataFolder::accountSetFile(int number) const
{
    return m_root + QStringLiteral("/data/tvk_jxc") + QString::number(number) + QStringLiteral(".mdb");
}

QString DataFolder::logFile() const
{
    return m_root + QStringLiteral("/data/LogFile.mdb");
}

QString DataFolder::backupDir() const
{
    return m_root + QStringLiteral("/DataBack");
}

QString DataFolder::backupFile(int number) const
{
    return backupDir() + QStringLiteral("/tvk_jxc") + QString::number(number) + QStringLiteral(".mdb");
}

QStringList DataFolder::prepare(const QString &encodedAdminPassword) const
{
    QStringList created;
    if (!QDir().mkpath(m_root + QStringLiteral("/data")))
        throw storage::DatabaseError(QStringLiteral("无法创建数据目录 %1/data").arg(m_root));
    if (!QFileInfo::exists(masterFile())) {
        storage::schema::createMaster(masterFile(), encodedAdminPassword);
        created.append(masterFile());
        if (!QFileInfo::exists(accountSetFile(1))) {
            storage::copyDatabase(masterFile(), accountSetFile(1));
            created.append(accountSetFile(1));
        }
    }
    if (!QFileInfo::exists(logFile())) {
        storage::schema::createLog(logFile());
        created.append(logFile());
    }
    return created;
}

std::optional<int> parseAccountSetNumber(const QString &text, bool allowMaster)
{
    // Anchored on the whole text: "$" alone would let "1\n" through.
    static const QRegularExpression decimal(QRegularExpression::anchoredPattern(QStringLiteral("0|[1-9][0-9]?")));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    const int number = text.toInt();
    if (number > DataFolder::MaxAccountSet || (number == 0 && !allowMaster))
        return std::nullopt;
    return number;
}
