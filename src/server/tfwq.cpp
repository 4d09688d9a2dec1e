/*
 * Serves one client's remote methods over three connections: the log opened at construction, the
 * master opened by ConnectZT0 and an account set opened by SetZT. Each is an OpenFile that pairs a
 * lease from the shared file usage with the connection and its path. provider maps a data provider
 * name to one of these, while Sting and StingZT0 turn transaction words into calls on the matching
 * connection. Deleting, recreating and restoring a set need exclusive use of its file, so this
 * session first drops its own hold on it. Failures reach the client as MethodError.
 */
#include "tfwq.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include "datetext.h"
#include "methoderror.h"
#include "schema.h"
#include "servercontext.h"

using storage::DatabaseError;

TFWQ::TFWQ(ServerContext &context)
    : m_context(context)
{
    // As before: a log that cannot be opened only fails when it is used.
    try {
        // When opening fails m_log stays empty, and provider later reports that the log cannot be
        // opened.
        m_log = connectDataFile(m_context.folder.logFile());
    } catch (const DatabaseError &) {
    }
}

TFWQ::~TFWQ()
{
    // Connections close here; the engine rolls back whatever is still open.
}

storage::Connection &TFWQ::provider(const QString &name)
{
    // An OpenFile that tests false yields a MethodError naming the provider and the call the
    // client still has to make.
    const auto require = [&name](OpenFile &file, const char *closedWhy) -> storage::Connection & {
        if (!file)
            throw MethodError(QStringLiteral("%1: %2").arg(name, QString::fromUtf8(closedWhy)));
        return *file.connection;
    };
    if (name == u"DataSetProvider1")
        return require(m_accountSet, "帐套数据库没有打开（先调用 SetZT）");
    if (name == u"DataSetProviderSetZT")
        return require(m_master, "主数据库没有打开（先调用 ConnectZT0）");
    if (name == u"DataSetProviderLogFile")
        return require(m_log, "日志数据库无法打开");
    throw MethodError(QStringLiteral("没有这个数据提供者: %1").arg(name));
}

TFWQ::OpenFile TFWQ::connectDataFile(const QString &path)
{
    OpenFile file;
    // The lease is taken before opening; if openDatabase throws, the local OpenFile is destroyed
    // and its lease goes with it.
    file.lease = m_context.files.acquire(path);
    file.connection = storage::openDatabase(path, storage::OpenMode::Existing);
    file.path = path;
    return file;
}

int TFWQ::accountSetNumber(const QString &text, bool allowMaster) const
{
    const std::optional<int> number = parseAccountSetNumber(text, allowMaster);
    if (!number) {
        // allowMaster accepts 0 (the master) as well as the account sets 1 to 10, and the message
        // names the range that applied.
        throw MethodError(allowMaster ? QStringLiteral("帐套号无效: \"%1\"（应为 0 到 10 的整数）").arg(text)
                                      : QStringLiteral("帐套号无效: \"%1\"（应为 1 到 10 的整数）").arg(text));
    }
    return *number;
}

void TFWQ::SetZT(const QString &id)
{
    const QString path = m_context.folder.accountSetFile(accountSetNumber(id, true));
    // The old set is dropped first, so a failed open leaves no set rather than the previous one,
    // and reopening the same number never holds two leases on its file.
    m_accountSet = {};
    m_accountSet = connectDataFile(path);
    upgrade(m_accountSet);
}

void TFWQ::upgrade(OpenFile &file)
{
    // A file made before a table was added gets it here. Should another
    // session hold the write lock too long, the next opening tries again.
    try {
        storage::schema::upgradeAccountSet(*file.connection);
    } catch (const DatabaseError &) {
    }
}

void TFWQ::transaction(OpenFile &file, const QString &str, const char *what)
{
    // Any other string is ignored without error, even when no file is open.
    if (str != u"BeginTrans" && str != u"CommitTrans" && str != u"RollbackTrans")
        return;
    if (!file)
        throw MethodError(QString::fromUtf8(what));
    if (str == u"BeginTrans")
        file.connection->beginTransaction();
    else if (str == u"CommitTrans")
        file.connection->commitTransaction();
    else
        file.connection->rollbackTransaction();
}

void TFWQ::Sting(const QString &str)
{
    transaction(m_accountSet, str, "帐套数据库没有打开（先调用 SetZT）");
}

QString TFWQ::GetTime() const
{
    return datetext::dateTime(QDateTime::currentDateTime());
}

void TFWQ::GetClient(const QString &name, const QString &inOut)
{
    // "In" and "Out" check the name in or out; any other value only refreshes the client list.
    if (inOut == u"In")
        m_context.clients.checkIn(name);
    else if (inOut == u"Out")
        m_context.clients.checkOut(name);
    else
        m_context.clients.refresh();
}

void TFWQ::letGo(const QString &path)
{
    // Only the account set is dropped, and only when it is the file about to be changed; the
    // master connection stays.
    if (m_accountSet.path == path)
        m_accountSet = {};
}

void TFWQ::DelZT(const QString &ztName)
{
    const QString path = m_context.folder.accountSetFile(accountSetNumber(ztName, false));
    // tryExclusive is called here without an ownUses count, so this session's own lease would make
    // it fail; dropping the set first avoids that.
    letGo(path);
    std::optional<FileUsage::Exclusive> exclusive;
    // The exclusive hold lasts until the method returns, covering the removal.
    if (!m_context.files.tryExclusive(path, &exclusive))
        throw MethodError(QStringLiteral("帐套 %1 正在使用，不能删除").arg(ztName));
    // A file that is already gone is what the caller wanted.
    if (!storage::removeDatabaseFiles(path))
        throw MethodError(QStringLiteral("无法删除帐套文件 %1").arg(QFileInfo(path).fileName()));
}

bool TFWQ::IsTimeOver() const
{
    return m_context.clients.isShuttingDown();
}

QString TFWQ::GetWinVserion() const
{
    // The server no longer runs on any of the Windows versions this names.
    return QStringLiteral("Unknown");
}

void TFWQ::ConnectZT0()
{
    m_master = {};
    m_master = connectDataFile(m_context.folder.masterFile());
    upgrade(m_master);
}

void TFWQ::FreeZT0()
{
    // Dropping the connection ends any transaction still open on it, as in the destructor.
    m_master = {};
}

void TFWQ::StingZT0(const QString &str)
{
    transaction(m_master, str, "主数据库没有打开（先调用 ConnectZT0）");
}

QString TFWQ::GetCompanyName()
{
    // Uses a connection of its own for each call, independent of ConnectZT0, closed on return.
    OpenFile master = connectDataFile(m_context.folder.masterFile());
    const ResultSet result = master.connection->query(QStringLiteral("select * from COMPANY_INFO "));
    if (result.rows.isEmpty())
        throw MethodError(QStringLiteral("COMPANY_INFO 中没有记录"));
    // Column names are compared without regard to case: a column "company_jc" at index 2 returns
    // the first row's value 2.
    for (qsizetype i = 0; i < result.columns.size(); ++i) {
        if (result.columns[i].name.compare(u"COMPANY_JC", Qt::CaseInsensitive) == 0)
            return result.rows.first().value(i).toString();
    }
    throw MethodError(QStringLiteral("COMPANY_INFO 中没有 COMPANY_JC 列"));
}

void TFWQ::CreateZT(const QString &id)
{
    const QString path = m_context.folder.accountSetFile(accountSetNumber(id, false));
    letGo(path);
    std::optional<FileUsage::Exclusive> exclusive;
    if (!m_context.files.tryExclusive(path, &exclusive))
        throw MethodError(QStringLiteral("帐套 %1 正在使用，不能重新创建").arg(id));
    try {
        // The master's lease is held only while it is copied over the set's file.
        FileUsage::Lease master = m_context.files.acquire(m_context.folder.masterFile());
        storage::copyDatabase(m_context.folder.masterFile(), path);
    } catch (const DatabaseError &error) {
        throw MethodError(QStringLiteral("创建帐套失败: %1").arg(error.message()));
    }
}

void TFWQ::SavePictrue(const QByteArray &pictrue, const QString &data, const QString &sqlstr,
                       const QString &paramName, int flag)
{
    // Any other flag returns without writing. Flag 1 binds the picture to the parameter named
    // "photo" and leaves paramName unused; flag 2 writes it into column paramName of the first row
    // that sqlstr selects.
    if (flag != 1 && flag != 2)
        return;
    // A connection of its own: the picture is written outside any
    // transaction the client holds open.
    OpenFile own = connectDataFile(m_context.folder.accountSetFile(accountSetNumber(data, true)));
    if (flag == 1)
        own.connection->executeWithBlob(sqlstr, QStringLiteral("photo"), pictrue);
    else
        own.connection->setBlobOfFirstRow(sqlstr, paramName, pictrue);
}

QByteArray TFWQ::BackUp_Data(const QString &dataNum)
{
    const int number = accountSetNumber(dataNum, true);
    if (!QDir().mkpath(m_context.folder.backupDir()))
        throw MethodError(QStringLiteral("无法创建备份目录 DataBack"));
    const QString source = m_context.folder.accountSetFile(number);
    // A set with no file gives an empty array instead of an error.
    if (!QFileInfo::exists(source))
        return {};
    const QString target = m_context.folder.backupFile(number);
    try {
        FileUsage::Lease reading = m_context.files.acquire(source);
        FileUsage::Lease writing = m_context.files.acquire(target);
        storage::copyDatabase(source, target);
    } catch (const DatabaseError &error) {
        throw MethodError(QStringLiteral("备份失败: %1").arg(error.message()));
    }
    QFile copy(target);
    if (!copy.open(QIODevice::ReadOnly))
        throw MethodError(QStringLiteral("无法读取备份文件: %1").arg(copy.errorString()));
    // The whole backup is read into memory and returned to the client.
    return copy.readAll();
}

void TFWQ::SetRecvert(const QString &filepart, const QString &dataNum)
{
    const QString target = m_context.folder.accountSetFile(accountSetNumber(dataNum, false));
    // The session's own set is dropped whatever its number, and even when the checks below fail.
    m_accountSet = {};
    QString why;
    // The file is checked for the account-set tables before the target is claimed, so a bad file
    // leaves the target untouched.
    if (!storage::isDatabaseWithTables(filepart, storage::schema::accountSetTables(), &why))
        throw MethodError(QStringLiteral("恢复文件无效: %1").arg(why));
    std::optional<FileUsage::Exclusive> exclusive;
    if (!m_context.files.tryExclusive(target, &exclusive))
        throw MethodError(QStringLiteral("帐套 %1 正在使用，不能恢复").arg(dataNum));
    try {
        storage::copyDatabase(filepart, target);
    } catch (const DatabaseError &error) {
        throw MethodError(QStringLiteral("恢复失败: %1").arg(error.message()));
    }
}
