/*
 * Wraps the server's account-set file methods behind a RemoteClient. Each long call holds a
 * FileMethodScope while it runs. The scope raises the connection's reply timeout to at least
 * FileMethodTimeoutMs and shows the wait cursor, and puts both back when it ends, even when an
 * exception is thrown. Backup and restore first get a connection signed in to the target set from
 * signedInTo. That is the main connection for the current set, or else a cached second connection.
 * Errors from the file transfer are thrown again as RemoteError.
 */
#include "accountsetfiles.h"

#include <QCborArray>
#include <QCursor>
#include <QGuiApplication>
#include <QDateTime>

#include "certificatepins.h"
#include "environment.h"
#include "filetransfer.h"
#include "loginvalues.h"
#include "serverini.h"
#include "sessionsignin.h"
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
        // qMax keeps any reply timeout that is already longer than the file-method one.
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

AccountSetFiles::~AccountSetFiles() = default;

RemoteClient &AccountSetFiles::signedInTo(const QString &number)
{
    // The main connection is already signed in to the current set.
    if (number == loginValues().CurZtNo)
        return m_connection;
    if (m_other && m_otherSet == number)
        return *m_other;
    // The new connection takes the main one's reply timeout, and the current user's credentials
    // with only the set changed.
    auto other = std::make_unique<RemoteClient>(m_connection.replyTimeout());
    connectToSiteServer(*other, serverHost(), serverPort());
    Credentials credentials = currentCredentials();
    credentials.accountSet = number;
    if (!signIn(*other, credentials))
        throw RemoteError(QStringLiteral("不能以当前用户登录帐套 %1（该帐套没有此用户或密码不同）").arg(number));
    // Assigning here drops any earlier extra connection, so at most one extra stays open. It is
    // kept only once its sign-in has succeeded.
    m_other = std::move(other);
    m_otherSet = number;
    return *m_other;
}

QCborValue AccountSetFiles::callFileMethod(const QString &method, const QCborArray &args)
{
    // create and remove always go over the main connection.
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
    RemoteClient &connection = signedInTo(number);
    // The scope is put on the connection actually used, which may be the extra one.
    FileMethodScope scope(connection);
    try {
        if (!FileTransfer(connection).download(number, localFile))
            throw RemoteError(QStringLiteral("帐套 %1 没有数据文件").arg(number));
    } catch (const FileTransferError &error) {
        throw RemoteError(error.message());
    }
}

QString AccountSetFiles::restore(const QString &localFile, const QString &number)
{
    RemoteClient &connection = signedInTo(number);
    FileMethodScope scope(connection);
    // A name of this workstation and moment, so two restores never share an upload.
    const QString name = QStringLiteral("restore-%1-%2.bak")
                             .arg(environment::computerName(),
                                  QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")));
    try {
        const QString serverPath = FileTransfer(connection).upload(localFile, name);
        // SetRecvert is given the path on the server that upload returned, not the local path.
        return connection.call(QStringLiteral("SetRecvert"), {serverPath, number}).toString();
    } catch (const FileTransferError &error) {
        throw RemoteError(error.message());
    }
}

QStringList AccountSetFiles::automaticCopies()
{
    QStringList paths;
    // This call goes over the main connection with its ordinary reply timeout, without a
    // file-method scope.
    const QCborArray copies = m_connection.call(QStringLiteral("AutoBackups")).toArray();
    for (const QCborValue &copy : copies)
        paths.append(copy.toString());
    return paths;
}

QString AccountSetFiles::restoreAutomaticCopy(const QString &serverPath, const QString &number)
{
    RemoteClient &connection = signedInTo(number);
    FileMethodScope scope(connection);
    return connection.call(QStringLiteral("SetRecvert"), {serverPath, number}).toString();
}
