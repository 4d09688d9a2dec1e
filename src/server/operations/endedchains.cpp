/*
 * Keeps one append-only JSON Lines file per set number under the data folder. record appends a
 * compact object with the time, the user, the record count, the last link and whether the chain
 * was intact. last reads the whole file and returns the final line that parses as an object.
 */
#include "endedchains.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include "datetext.h"

EndedChains::EndedChains(const QString &dataFolder)
    : m_folder(dataFolder)
{
}

QString EndedChains::record(int number, const storage::AuditCheck &check, const QString &user) const
{
    const QJsonObject entry{{QStringLiteral("at"), datetext::dateTime(QDateTime::currentDateTime())},
                            {QStringLiteral("user"), user},
                            {QStringLiteral("records"), check.count},
                            {QStringLiteral("last"), check.last},
                            {QStringLiteral("intact"), check.ok}};
    // The mkpath result is not checked; if the folder cannot be made, the open below fails and its
    // errorString is returned.
    QDir().mkpath(m_folder);
    QFile file(fileOf(number));
    // Appended, never rewritten: earlier deletions stay as they were.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)
        || file.write(QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n') < 0 || !file.flush())
        return file.errorString();
    // Owner-only permissions are reapplied after each write, and their result is ignored.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return {};
}

QJsonObject EndedChains::last(int number) const
{
    QFile file(fileOf(number));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonObject latest;
    while (!file.atEnd()) {
        // Lines that do not parse as a JSON object are skipped, so latest is the last valid one. A
        // missing file gives an empty object.
        const QJsonDocument line = QJsonDocument::fromJson(file.readLine());
        if (line.isObject())
            latest = line.object();
    }
    return latest;
}

QString EndedChains::fileOf(int number) const
{
    return m_folder + QStringLiteral("/audit-ended-%1.jsonl").arg(number);
}
