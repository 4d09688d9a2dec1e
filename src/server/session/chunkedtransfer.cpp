/*
 * Moves files across a connection in chunks. openDownload, read and closeDownload serve one open
 * file at offsets the caller picks. openUpload and write fill a uniquely named part file beside
 * the target, and finishUpload hard-links it to the target name once complete. The target's
 * canonical path is then recorded until removeFinishedUpload or the destructor deletes it. One
 * download and one upload are held at a time, and opening an upload first drops any unfinished
 * one; failures throw MethodError.
 */
#include "chunkedtransfer.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QUuid>

#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "methoderror.h"

ChunkedTransfer::~ChunkedTransfer()
{
    // Deletes the unfinished part file and every finished upload not yet removed.
    abandonUpload();
    for (const QString &path : std::as_const(m_finished))
        QFile::remove(path);
}

bool ChunkedTransfer::isTemporaryFile(const QString &fileName)
{
    // Anchored, so the whole name must match: a non-empty name, ".part-", 32 lowercase hex digits,
    // and optionally a -journal, -wal or -shm suffix.
    static const QRegularExpression part(
        QRegularExpression::anchoredPattern(QStringLiteral(R"(.+\.part-[0-9a-f]{32}(-journal|-wal|-shm)?)")));
    return part.match(fileName).hasMatch();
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
    if (offset < 0 || length < 0 || length > MaxChunk)
        throw MethodError(QStringLiteral("读取范围无效（每块最多 %1 字节）").arg(MaxChunk));
    if (!m_download->seek(offset))
        throw MethodError(QStringLiteral("读取位置无效: %1").arg(offset));
    const QByteArray chunk = m_download->read(length);
    // Only a positive read inside the file that came back null counts as a failure; asking at or
    // past the end is not one.
    if (chunk.isNull() && length > 0 && offset < m_download->size())
        throw MethodError(QStringLiteral("读取文件失败: %1").arg(m_download->errorString()));
    // A null result is turned into an empty, non-null array, so a read at the end of the file
    // yields "" rather than null.
    return chunk.isNull() ? QByteArray("") : chunk;
}

void ChunkedTransfer::closeDownload()
{
    m_download.reset();
}

void ChunkedTransfer::openUpload(const QString &target, qint64 maxBytes)
{
    abandonUpload();
    // Checked before any data is sent; finishUpload still refuses an existing name through link.
    if (QFileInfo::exists(target))
        throw MethodError(QStringLiteral("服务器上已有同名文件: %1").arg(QFileInfo(target).fileName()));
    // Id128 gives the 32 hex digits isTemporaryFile expects, and NewOnly makes open fail if that
    // name already exists.
    auto file = std::make_unique<QFile>(target + QStringLiteral(".part-") + QUuid::createUuid().toString(QUuid::Id128));
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw MethodError(QStringLiteral("无法创建上传文件: %1").arg(file->errorString()));
    m_upload = std::move(file);
    m_uploadTarget = target;
    m_uploadLimit = maxBytes;
}

void ChunkedTransfer::write(qint64 offset, const QByteArray &bytes)
{
    if (!m_upload)
        throw MethodError(QStringLiteral("没有正在进行的上传"));
    // Chunks come in order; a repeated or missing chunk would corrupt the file.
    if (offset != m_upload->size())
        throw MethodError(QStringLiteral("上传位置应为 %1，收到 %2").arg(m_upload->size()).arg(offset));
    // e.g. with a limit of 100, a 20-byte chunk at offset 90 reaches 110, so the part file is
    // deleted and the upload ends.
    if (offset + bytes.size() > m_uploadLimit) {
        const qint64 limit = m_uploadLimit;
        abandonUpload();
        throw MethodError(QStringLiteral("上传文件过大：服务器只接受 %1 以内的文件")
                              .arg(QLocale::c().formattedDataSize(limit, 1, QLocale::DataSizeIecFormat)));
    }
    // Flushing each chunk makes a write error surface on the chunk that caused it.
    if (m_upload->write(bytes) != bytes.size() || !m_upload->flush())
        throw MethodError(QStringLiteral("写入上传文件失败: %1").arg(m_upload->errorString()));
}

void ChunkedTransfer::finishUpload()
{
    if (!m_upload)
        throw MethodError(QStringLiteral("没有正在进行的上传"));
    // fsync puts the data on disk before the target name can appear.
    if (!m_upload->flush() || ::fsync(m_upload->handle()) != 0)
        throw MethodError(QStringLiteral("写入上传文件失败: %1").arg(m_upload->errorString()));
    const QString part = m_upload->fileName();
    m_upload->close();
    // A link takes the name only while no file has it, so nothing an
    // operator put there is ever replaced.
    if (::link(QFile::encodeName(part).constData(), QFile::encodeName(m_uploadTarget).constData()) != 0) {
        // errno is kept before abandonUpload's calls can change it.
        const int error = errno;
        const QString name = QFileInfo(m_uploadTarget).fileName();
        abandonUpload();
        if (error == EEXIST)
            throw MethodError(QStringLiteral("服务器上已有同名文件: %1").arg(name));
        throw MethodError(QStringLiteral("无法保存上传文件: %1").arg(QString::fromLocal8Bit(std::strerror(error))));
    }
    // After the link both names share one file, so removing the part name leaves only the target.
    QFile::remove(part);
    // Stored canonical so it matches the canonical paths removeFinishedUpload receives.
    m_finished.append(QFileInfo(m_uploadTarget).canonicalFilePath());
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

void ChunkedTransfer::removeFinishedUpload(const QString &path)
{
    // Deletes only when the path was recorded here, so no other file is touched.
    if (m_finished.removeAll(path) > 0)
        QFile::remove(path);
}
