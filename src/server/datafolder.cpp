/*
 * Builds paths under the absolute root folder and checks account-set numbers that clients send.
 */
#include "datafolder.h"

#include <QDir>
#include <QRegularExpression>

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
    // Number 3 gives <root>/DataBack/tvk_jxc3.mdb.
    return backupDir() + QStringLiteral("/tvk_jxc") + QString::number(number) + QStringLiteral(".mdb");
}

std::optional<int> parseAccountSetNumber(const QString &text, bool allowMaster)
{
    // Anchored on the whole text: "$" alone would let "1\n" through.
    static const QRegularExpression decimal(QRegularExpression::anchoredPattern(QStringLiteral("0|[1-9][0-9]?")));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    const int number = text.toInt();
    // The pattern admits 0 to 99 and rejects "01". This check refuses 11 to 99, and refuses 0
    // unless the master database is allowed.
    if (number > DataFolder::MaxAccountSet || (number == 0 && !allowMaster))
        return std::nullopt;
    return number;
}
