#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>

// One connection's file transfers in chunks, so files larger than a frame
// cross the wire: a download reads a file the server made, an upload
// writes into a file beside its target (named `<target>.part-<32 hex>`) and
// gives it the target's name only when complete (an abandoned upload leaves
// nothing behind). A finished upload is the transfer's until the restore
// that reads it is over, or the connection ends.
class ChunkedTransfer
{
public:
    static constexpr qint64 MaxChunk = 16 * 1024 * 1024;

    // Whether `fileName` is the temporary file of an upload (or of a copy the
    // server makes the same way, with the engine's companion files).
    static bool isTemporaryFile(const QString &fileName);

    ChunkedTransfer() = default;
    ~ChunkedTransfer();
    ChunkedTransfer(const ChunkedTransfer &) = delete;
    ChunkedTransfer &operator=(const ChunkedTransfer &) = delete;

    // Failures throw MethodError.
    qint64 openDownload(const QString &path);
    QByteArray read(qint64 offset, qint64 length);
    void closeDownload();

    // An upload of at most `maxBytes` to `target`, which must not exist.
    void openUpload(const QString &target, qint64 maxBytes);
    void write(qint64 offset, const QByteArray &bytes);
    // Makes the upload the target file; never replaces a file.
    void finishUpload();
    // Drops an upload that will not be finished; nothing is left behind.
    void abandonUpload();
    // Removes `path` (canonical) when it is an upload this transfer
    // finished; any other file stays.
    void removeFinishedUpload(const QString &path);

private:
    std::unique_ptr<QFile> m_download;
    std::unique_ptr<QFile> m_upload;
    QString m_uploadTarget;
    qint64 m_uploadLimit = 0;
    // Canonical paths of the finished uploads not yet restored.
    QStringList m_finished;
};
