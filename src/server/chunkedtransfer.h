#pragma once

#include <QFile>
#include <QString>

#include <memory>

// One connection's file transfers in chunks, so files larger than a frame
// cross the wire: a download reads a file the server made, an upload
// writes into a file beside its target and renames it only when complete
// (an abandoned upload leaves nothing behind).
class ChunkedTransfer
{
public:
    static constexpr qint64 MaxChunk = 16 * 1024 * 1024;

    ChunkedTransfer() = default;
    ~ChunkedTransfer();
    ChunkedTransfer(const ChunkedTransfer &) = delete;
    ChunkedTransfer &operator=(const ChunkedTransfer &) = delete;

    // Failures throw MethodError.
    qint64 openDownload(const QString &path);
    QByteArray read(qint64 offset, qint64 length);
    void closeDownload();

    void openUpload(const QString &target);
    void write(qint64 offset, const QByteArray &bytes);
    // Makes the upload the target file.
    void finishUpload();
    // Drops an upload that will not be finished; nothing is left behind.
    void abandonUpload();

private:

    std::unique_ptr<QFile> m_download;
    std::unique_ptr<QFile> m_upload;
    QString m_uploadTarget;
};
