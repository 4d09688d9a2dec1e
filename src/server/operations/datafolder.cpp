/*
 * Resolves the server root to an absolute path and derives DataBack paths from it. It also removes
 * leftover transfer temporaries from DataBack, and restricts data/, DataBack/ and the server key
 * to their owner, walking each folder recursively. parseAccountSetNumber checks client-sent set
 * numbers against a strict decimal pattern and the maximum set number.
 */
#include "datafolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include "chunkedtransfer.h"
#include "servercertificate.h"

namespace {

// Owner read and write only, 0600. Folders also get execute (0700) so the owner can still enter
// them.
constexpr QFileDevice::Permissions OwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions OwnerFolder = OwnerFile | QFileDevice::ExeOwner;

// Links are left alone: what they point at is not ours to change.
bool restrict(const QFileInfo &entry)
{
    // A link counts as success, so it never lands in the list of failures.
    if (entry.isSymLink())
        return true;
    return QFile::setPermissions(entry.filePath(), entry.isDir() ? OwnerFolder : OwnerFile);
}

} // namespace

// Resolving the path here fixes a relative root against the working directory at construction
// time.
DataFolder::DataFolder(const QString &root)
    : m_root(QDir(root).absolutePath())
{
}

QString DataFolder::backupDir() const
{
    return m_root + QStringLiteral("/DataBack");
}

QString DataFolder::backupFile(int number) const
{
    return backupDir() + QStringLiteral("/tvk_jxc") + QString::number(number) + QStringLiteral(".mdb");
}

QStringList DataFolder::removeUnfinishedFiles() const
{
    QStringList removed;
    const QDir folder(backupDir());
    // Hidden and System make dot-files and similar entries visible too. Only names ChunkedTransfer
    // treats as temporary are removed, and a removal that fails is simply left out of the result.
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (ChunkedTransfer::isTemporaryFile(name) && QFile::remove(folder.filePath(name)))
            removed.append(name);
    }
    return removed;
}

QStringList DataFolder::restrictToOwner() const
{
    QStringList failed;
    for (const QString &path : QStringList{m_root + QStringLiteral("/data"), backupDir()}) {
        const QFileInfo folder(path);
        // A missing folder is skipped, not reported as a failure.
        if (!folder.exists())
            continue;
        if (!restrict(folder))
            failed.append(path);
        QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            if (!restrict(it.fileInfo()))
                failed.append(it.filePath());
        }
    }
    // The key file sits outside both folders, so it is handled on its own.
    const QFileInfo key(ServerCertificate::defaultKeyFile(m_root));
    if (key.exists() && !restrict(key))
        failed.append(key.filePath());
    return failed;
}

std::optional<int> parseAccountSetNumber(const QString &text, bool allowMaster)
{
    // Anchored on the whole text: "$" alone would let "1\n" through.
    static const QRegularExpression decimal(QRegularExpression::anchoredPattern(QStringLiteral("0|[1-9][0-9]?")));
    // The pattern takes "0" or 1 to 99 without leading zeros, so "01", "+1" and " 1" are rejected
    // before toInt.
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    const int number = text.toInt();
    // A two-digit number that passes the pattern but exceeds MaxAccountSet is rejected here. "0"
    // passes only when allowMaster is set.
    if (number > DataFolder::MaxAccountSet || (number == 0 && !allowMaster))
        return std::nullopt;
    return number;
}
