/*
 * Handles one connection's chunked downloads and uploads, with at most one of each open at a time.
 * A download keeps its file open, and read serves any offset, up to MaxChunk bytes per call, until
 * closeDownload. An upload writes to a new ".part-" file beside the target and accepts only chunks
 * appended in order. finishUpload syncs that file to disk and renames it over the target.
 * abandonUpload deletes the part file; the destructor and each new openUpload also run it. Every
 * failure is thrown as a MethodError carrying a message for the peer.
 */
#include "chunkedtransfer.h"

#include <QFileInfo>
#include <QUuid>

#include <filesystem>

#include <unistd.h>

#include "methoderror.h"

ChunkedTransfer::~ChunkedTransfer()
{
    abandonUpload();
}

qint64 ChunkedTransfer::openDownload(const QString &path)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        throw MethodError(QStringLiteral("无法读取文件 %1: %2").arg(QFileInfo(path).fileName(), file->errorString()));
    // The open file stays what it was even when a later backup replaces it.
    m_download = std::move(file);
    return m_download->size();
}

QByteArray ChunkedTransfer::read(qint64 offset, qint64 length)
{
    if (!m_download)
        throw MethodError(QStringLiteral("没有正在进行的下载"));
    // Negative ranges and chunks over MaxChunk are refused before any seek, so one read never
    // returns more than 16 MiB.
    if (offset < 0 || length < 0 || length > MaxChunk)
        throw MethodError(QStringLiteral("读取范围无效（每块最多 %1 字节）").arg(MaxChunk));
    if (!m_download->seek(offset))
        throw MethodError(QStringLiteral("读取位置无效: %1").arg(offset));
    const QByteArray chunk = m_download->read(length);
    // A null result is an error only for a positive length inside the file. At or past the end, or
    // for length 0, the caller gets an empty, non-null array instead.
    if (chunk.isNull() && length > 0 && offset < m_download->size())
        throw MethodError(QStringLiteral("读取文件失败: %1").arg(m_download->errorString()));
    return chunk.isNull() ? QByteArray("") : chunk;
}

void ChunkedTransfer::closeDownload()
{
    m_download.reset();
}

void ChunkedTransfer::openUpload(const QString &target)
{
    // An upload still open is dropped first, so starting again removes its part file.
    abandonUpload();
    // The random suffix and NewOnly mean two uploads to one target never share a part file, and an
    // existing file is never reused.
    auto file = std::make_unique<QFile>(target + QStringLiteral(".part-") + QUuid::createUuid().toString(QUuid::Id128));
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw MethodError(QStringLiteral("无法创建上传文件: %1").arg(file->errorString()));
    m_upload = std::move(file);
    m_uploadTarget = target;
}

void ChunkedTransfer::write(qint64 offset, const QByteArray &bytes)
{
    if (!m_upload)
        throw MethodError(QStringLiteral("没有正在进行的上传"));
    // Chunks come in order; a repeated or missing chunk would corrupt the file.
    if (offset != m_upload->size())
        throw MethodError(QStringLiteral("上传位置应为 %1，收到 %2").arg(m_upload->size()).arg(offset));
    // Flushing after each chunk keeps size() equal to the bytes accepted so far, which the next
    // offset check compares against. For example, after two 1000-byte chunks only offset 2000 is
    // accepted.
    if (m_upload->write(bytes) != bytes.size() || !m_upload->flush())
        throw MethodError(QStringLiteral("写入上传文件失败: %1").arg(m_upload->errorString()));
}

void ChunkedTransfer::finishUpload()
{
    if (!m_upload)
        throw MethodError(QStringLiteral("没有正在进行的上传"));
    // fsync before the rename puts the data on disk before it can become the target.
    if (!m_upload->flush() || ::fsync(m_upload->handle()) != 0)
        throw MethodError(QStringLiteral("写入上传文件失败: %1").arg(m_upload->errorString()));
    const QString part = m_upload->fileName();
    m_upload->close();
    std::error_code error;
    // On a rename failure the part file is removed through abandonUpload and the target is left as
    // it was.
    std::filesystem::rename(part.toStdString(), m_uploadTarget.toStdString(), error);
    if (error) {
        abandonUpload();
        throw MethodError(QStringLiteral("无法保存上传文件: %1").arg(QString::fromStdString(error.message())));
    }
    m_upload.reset();
    m_uploadTarget.clear();
}

void ChunkedTransfer::abandonUpload()
{
    if (!m_upload)
        return;
    m_upload->close();
    QFile::remove(m_upload->fileName());
    m_upload.reset();
    m_uploadTarget.clear();
}
