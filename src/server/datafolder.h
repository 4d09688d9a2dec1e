#pragma once

#include <QString>

#include <optional>

// The server's root folder and the files under it that are not databases in
// use: DataBack/tvk_jxc<N>.mdb (server-side backups) and uploaded restores.
// The databases themselves belong to the store (storage::Store).
class DataFolder
{
public:
    static constexpr int MaxAccountSet = 10;

    explicit DataFolder(const QString &root);

    QString root() const { return m_root; }
    QString backupFile(int number) const;
    QString backupDir() const;

private:
    QString m_root;
};

// An account-set number sent by a client: a whole number 0-10 written in
// decimal without leading zeros ("0" is the master database).
std::optional<int> parseAccountSetNumber(const QString &text, bool allowMaster);
