#include "accountsetfiles.h"

#include <QCborArray>
#include <QCursor>
#include <QGuiApplication>
#include <QDateTime>

#include "environment.h"
#include "filetransfer.h"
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

void AccountSetFiles::backUp(const QString &number, const QString &localFile)
{
    FileMethodScope scope(m_connection);
    try {
        if (!FileTransfer(m_connection).download(number, localFile))
            throw RemoteError(QStringLiteral("帐套 %1 没有数据文件").arg(number));
    } catch (const FileTransferError &error) {
        throw RemoteError(error.message());
    }
}

void AccountSetFiles::restore(const QString &localFile, const QString &number)
{
    FileMethodScope scope(m_connection);
    // A name of this workstation and moment, so two restores never share an upload.
    const QString name = QStringLiteral("restore-%1-%2.bak")
                             .arg(environment::computerName(),
                                  QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")));
    try {
        const QString serverPath = FileTransfer(m_connection).upload(localFile, name);
        m_connection.call(QStringLiteral("SetRecvert"), {serverPath, number});
    } catch (const FileTransferError &error) {
        throw RemoteError(error.message());
    }
}

QStringList AccountSetFiles::automaticCopies()
{
    QStringList paths;
    const QCborArray copies = m_connection.call(QStringLiteral("AutoBackups")).toArray();
    for (const QCborValue &copy : copies)
        paths.append(copy.toString());
    return paths;
}

void AccountSetFiles::restoreAutomaticCopy(const QString &serverPath, const QString &number)
{
    callFileMethod(QStringLiteral("SetRecvert"), {serverPath, number});
}
