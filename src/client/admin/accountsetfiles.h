#pragma once

#include <QByteArray>
#include <QCborArray>
#include <QCborValue>
#include <QString>
#include <QStringList>

#include <memory>

class RemoteClient;

// The server's account-set file methods (create, delete, back up, restore)
// and the one place account-set files travel, in chunks, so a set of any
// size crosses the wire. A file copy may take far longer than an ordinary
// reply, so these calls get a long reply time and a busy cursor. Failures
// throw RemoteError with the reason. The server backs up and restores only
// the set a connection is signed in to: another set is reached on a further
// connection signed in to it as the current user.
class AccountSetFiles
{
public:
    explicit AccountSetFiles(RemoteClient &connection);
    ~AccountSetFiles();

    void create(const QString &number);                           // CreateZT
    void remove(const QString &number);                           // DelZT
    // Saves a fresh copy of the set as `localFile`, written beside it and put
    // in place only when complete; a set without a file is a failure.
    void backUp(const QString &number, const QString &localFile);
    // Sends `localFile` to the server's DataBack folder and restores the set
    // from it (SetRecvert); returns what the server says of the set's users.
    QString restore(const QString &localFile, const QString &number);
    // The copies of account sets the server makes each night, as paths on
    // the server, newest first (AutoBackups).
    QStringList automaticCopies();
    // Replaces account set `number` by one of those copies (SetRecvert).
    QString restoreAutomaticCopy(const QString &serverPath, const QString &number);

    // The reply time of a file method: long enough for a large account set.
    static constexpr int FileMethodTimeoutMs = 30 * 60 * 1000;

private:
    QCborValue callFileMethod(const QString &method, const QCborArray &args);
    // The connection signed in to set `number`.
    RemoteClient &signedInTo(const QString &number);

    RemoteClient &m_connection;
    std::unique_ptr<RemoteClient> m_other;
    QString m_otherSet;
};
