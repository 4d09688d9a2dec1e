#pragma once

#include <QString>

#include <optional>

// The server's root folder and the database files under it:
// data/tvk_jxc0.mdb (master and template), data/tvk_jxc<N>.mdb (account
// sets), data/LogFile.mdb, DataBack/tvk_jxc<N>.mdb (server-side backups).
class DataFolder
{
public:
    static constexpr int MaxAccountSet = 10;

    explicit DataFolder(const QString &root);

    QString root() const { return m_root; }
    QString accountSetFile(int number) const;
    QString masterFile() const { return accountSetFile(0); }
    QString logFile() const;
    QString backupFile(int number) const;
    QString backupDir() const;

    // Creates on first start what a site needs: the master database,
    // account set 1 as its copy, and the log. Returns what it created.
    QStringList prepare(const QString &encodedAdminPassword) const;

private:
    QString m_root;
};

// An account-set number sent by a client: a whole number 0-10 written in
// decimal without leading zeros ("0" is the master database).
std::optional<int> parseAccountSetNumber(const QString &text, bool allowMaster);
