#pragma once

#include <QByteArray>
#include <QCborArray>
#include <QCborValue>
#include <QString>

class RemoteClient;

// The server's account-set file methods (create, delete, back up, restore)
// and the one place backup bytes travel. A file copy may take far longer
// than an ordinary reply, so these calls get a long reply time and a busy
// cursor. Failures throw RemoteError with the server's reason.
class AccountSetFiles
{
public:
    explicit AccountSetFiles(RemoteClient &connection);

    void create(const QString &number);                           // CreateZT
    void remove(const QString &number);                           // DelZT
    // BackUp_Data; a set without a file is a failure, never empty bytes.
    QByteArray backUp(const QString &number);
    void restore(const QString &serverPath, const QString &number); // SetRecvert
    // How many other connections work in the set now (ZTInUse).
    int usersElsewhere(const QString &number);

    // Writes the bytes to a temporary file beside `path` and puts it in
    // place only when complete, so an older file there stays whole on
    // failure. False (with the reason) when it could not.
    static bool save(const QByteArray &bytes, const QString &path, QString *why);

    // The reply time of a file method: long enough for a large account set.
    static constexpr int FileMethodTimeoutMs = 30 * 60 * 1000;

private:
    QCborValue callFileMethod(const QString &method, const QCborArray &args);

    RemoteClient &m_connection;
};
