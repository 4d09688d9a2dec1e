#pragma once

#include <QString>

#include <functional>
#include <stdexcept>

class RemoteClient;

// A local file that could not be read or written during a transfer.
class FileTransferError : public std::runtime_error
{
public:
    explicit FileTransferError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// Account-set files between a workstation and the server, in chunks, so a
// file of any size crosses the wire (backup and restore screens). Server
// refusals throw RemoteError, local file failures FileTransferError.
class FileTransfer
{
public:
    static constexpr qint64 DefaultChunk = 4 * 1024 * 1024;
    // Bytes done and the whole size, after each chunk.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    explicit FileTransfer(RemoteClient &client, qint64 chunkSize = DefaultChunk);

    // Backs account set `setNumber` up on the server and saves the copy as
    // `localFile`. The file is written beside the target and takes its
    // place only when complete. False, with nothing written, when the
    // account set has no file.
    bool download(const QString &setNumber, const QString &localFile, const Progress &progress = {});
    // Sends `localFile` to the server's DataBack folder as `serverName` (a
    // plain file name); returns the path SetRecvert takes.
    QString upload(const QString &localFile, const QString &serverName, const Progress &progress = {});

private:
    RemoteClient &m_client;
    qint64 m_chunkSize;
};
