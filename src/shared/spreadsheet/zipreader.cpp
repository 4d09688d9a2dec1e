/*
 * Wraps minizip's unzip API to read single archive entries into memory. The constructor opens the
 * archive handle and the destructor closes it. contains positions the handle on an entry, and read
 * relies on that position to inflate the current entry, with a size cap. The handle keeps a
 * current entry, so calls on one ZipReader are sequential and share that state.
 */
#include "zipreader.h"

#include <QFile>

#include <unzip.h>

namespace {

// Guards against an archive that inflates to far more than a real workbook part.
constexpr qint64 MaxEntrySize = 512LL * 1024 * 1024;
// The value minizip takes as its case-sensitivity argument to match names without case.
constexpr int CaseInsensitive = 2;

std::optional<QByteArray> failed(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return std::nullopt;
}

} // namespace

ZipReader::ZipReader(const QString &path)
    : m_zip(unzOpen64(QFile::encodeName(path).constData()))
{
}

ZipReader::~ZipReader()
{
    if (m_zip)
        unzClose(m_zip);
}

bool ZipReader::contains(const QString &name) const
{
    return m_zip && unzLocateFile(m_zip, name.toUtf8().constData(), CaseInsensitive) == UNZ_OK;
}

std::optional<QByteArray> ZipReader::read(const QString &name, QString *error) const
{
    // contains leaves the found entry current, which the info, open and read calls below act on.
    if (!contains(name))
        return failed(error, QStringLiteral("压缩包中没有“%1”").arg(name));

    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK
        || info.uncompressed_size > quint64(MaxEntrySize))
        return failed(error, QStringLiteral("压缩包中的“%1”无法读取").arg(name));
    if (unzOpenCurrentFile(m_zip) != UNZ_OK)
        return failed(error, QStringLiteral("压缩包中的“%1”无法读取").arg(name));

    QByteArray data;
    // The header size was already checked against the limit, so this reservation is bounded.
    data.reserve(qsizetype(info.uncompressed_size));
    char buffer[64 * 1024];
    int count = 0;
    // The size in the header is not trusted: the loop stops at the limit too.
    while ((count = unzReadCurrentFile(m_zip, buffer, sizeof buffer)) > 0) {
        data.append(buffer, count);
        if (data.size() > MaxEntrySize)
            break;
    }
    const int closed = unzCloseCurrentFile(m_zip);
    // A negative count is an inflate error. Going past the limit is also reported as damage, and
    // the entry is closed in every case first.
    if (count < 0 || closed != UNZ_OK || data.size() > MaxEntrySize)
        return failed(error, QStringLiteral("压缩包中的“%1”已损坏").arg(name));
    return data;
}
