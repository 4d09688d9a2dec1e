/*
 * Moves files between local disk and the server in chunks through remote calls. `download` opens a
 * server backup, reads it by offset and writes into a `QSaveFile`. `upload` reads the local file
 * and writes it by offset into a server restore. In both, a `ServerSide` guard is made right after
 * the open call succeeds. If the function leaves by exception, the guard sends the close or cancel
 * method. On success the real close is called first and the guard is marked closed, so its
 * destructor sends nothing.
 */
#include "filetransfer.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "remoteclient.h"

namespace {

// Ends the server's side of a transfer however the client's side ends.
class ServerSide
{
public:
    // The close method is kept as a raw pointer; the callers pass string literals, which stay
    // valid.
    ServerSide(RemoteClient &client, const char *closeMethod) : m_client(client), m_close(closeMethod) {}
    // Exceptions are swallowed because this destructor can run while another exception is
    // unwinding the stack.
    ~ServerSide()
    {
        if (m_open) {
            try {
                m_client.call(QString::fromLatin1(m_close));
            } catch (const std::exception &) {
                // The connection went: the server dropped the transfer itself.
            }
        }
    }
    // Called only after the explicit close call returned; if that call throws, the guard still
    // sends its close method.
    void closed() { m_open = false; }

private:
    RemoteClient &m_client;
    const char *m_close;
    bool m_open = true;
};

} // namespace

FileTransfer::FileTransfer(RemoteClient &client, qint64 chunkSize)
    : m_client(client), m_chunkSize(chunkSize)
{
}

bool FileTransfer::download(const QString &setNumber, const QString &localFile, const Progress &progress)
{
    // The reply is the file's size, or null when the set has no file; returning here comes before
    // any guard, so nothing is closed.
    const QCborValue size = m_client.call(QStringLiteral("BackUp_Open"), {setNumber});
    if (size.isNull())
        return false;
    ServerSide server(m_client, "BackUp_Close");
    const qint64 total = size.toInteger();
    // Writes go to a temporary file that replaces `localFile` only on `commit`; leaving by
    // exception discards it.
    QSaveFile file(localFile);
    if (!file.open(QIODevice::WriteOnly))
        throw FileTransferError(QStringLiteral("无法写入 %1: %2").arg(localFile, file.errorString()));
    qint64 done = 0;
    while (done < total) {
        // Asks for at most one chunk at offset `done`, never past `total`: 10 MiB in 4 MiB chunks
        // reads 4, 4 and 2 MiB at offsets 0, 4 and 8 MiB.
        const QByteArray chunk = m_client.call(QStringLiteral("BackUp_Read"), {done, qMin(m_chunkSize, total - done)}).toByteArray();
        // An empty reply would otherwise loop forever without progress.
        if (chunk.isEmpty())
            throw FileTransferError(QStringLiteral("服务器的备份文件在传输中变短了"));
        if (file.write(chunk) != chunk.size())
            throw FileTransferError(QStringLiteral("无法写入 %1: %2").arg(localFile, file.errorString()));
        done += chunk.size();
        if (progress)
            progress(done, total);
    }
    m_client.call(QStringLiteral("BackUp_Close"));
    server.closed();
    // A failed commit leaves `localFile` untouched, even though the server side is already closed.
    if (!file.commit())
        throw FileTransferError(QStringLiteral("无法写入 %1: %2").arg(localFile, file.errorString()));
    return true;
}

QString FileTransfer::upload(const QString &localFile, const QString &serverName, const Progress &progress)
{
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly))
        throw FileTransferError(QStringLiteral("无法读取 %1: %2").arg(localFile, file.errorString()));
    // The size is fixed here; the loop sends exactly this many bytes, and a zero-byte file goes
    // straight to `Restore_Close`.
    const qint64 total = file.size();
    // If this throws, no guard exists yet and no cancel is sent.
    m_client.call(QStringLiteral("Restore_Open"), {serverName});
    // Nothing half-written takes the name, and nothing is left behind.
    ServerSide server(m_client, "Restore_Cancel");
    qint64 done = 0;
    while (done < total) {
        const QByteArray chunk = file.read(m_chunkSize);
        // An empty read means a read error or a file that shrank after `total` was taken.
        if (chunk.isEmpty())
            throw FileTransferError(QStringLiteral("无法读取 %1: %2").arg(localFile, file.errorString()));
        m_client.call(QStringLiteral("Restore_Write"), {done, chunk});
        done += chunk.size();
        if (progress)
            progress(done, total);
    }
    // The reply is the server-side path of the finished file.
    const QString path = m_client.call(QStringLiteral("Restore_Close")).toString();
    server.closed();
    return path;
}
