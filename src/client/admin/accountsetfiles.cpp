#include "accountsetfiles.h"

#include <QCursor>
#include <QGuiApplication>
#include <QSaveFile>

#include "remoteclient.h"
#include "remoteerror.h"

namespace {

// The busy cursor and the long reply time, both undone on every way out.
class FileMethodScope
{
public:
    explicit FileMethodScope(RemoteClient &connection)
        : m_connection(connection), m_timeout(connection.replyTimeout())
    {
        m_connection.setReplyTimeout(qMax(m_timeout, AccountSetFiles::FileMethodTimeoutMs));
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~FileMethodScope()
    {
        QGuiApplication::restoreOverrideCursor();
        m_connection.setReplyTimeout(m_timeout);
    }
    FileMethodScope(const FileMethodScope &) = delete;
    FileMethodScope &operator=(const FileMethodScope &) = delete;

private:
    RemoteClient &m_connection;
    int m_timeout;
};

} // namespace

AccountSetFiles::AccountSetFiles(RemoteClient &connection)
    : m_connection(connection)
{
}

QCborValue AccountSetFiles::callFileMethod(const QString &method, const QCborArray &args)
{
    FileMethodScope scope(m_connection);
    return m_connection.call(method, args);
}

void AccountSetFiles::create(const QString &number)
{
    callFileMethod(QStringLiteral("CreateZT"), {number});
}

void AccountSetFiles::remove(const QString &number)
{
    callFileMethod(QStringLiteral("DelZT"), {number});
}

QByteArray AccountSetFiles::backUp(const QString &number)
{
    const QByteArray bytes = callFileMethod(QStringLiteral("BackUp_Data"), {number}).toByteArray();
    if (bytes.isEmpty())
        throw RemoteError(QStringLiteral("帐套 %1 没有数据文件").arg(number));
    return bytes;
}

void AccountSetFiles::restore(const QString &serverPath, const QString &number)
{
    callFileMethod(QStringLiteral("SetRecvert"), {serverPath, number});
}

int AccountSetFiles::usersElsewhere(const QString &number)
{
    return int(m_connection.call(QStringLiteral("ZTInUse"), {number}).toInteger());
}

bool AccountSetFiles::save(const QByteArray &bytes, const QString &path, QString *why)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    *why = QStringLiteral("无法写入 %1: %2").arg(path, file.errorString());
    return false;
}
