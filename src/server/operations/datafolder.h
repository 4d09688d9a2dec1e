#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "store.h"

// The server's root folder and the files under it that are not databases in
// use: DataBack/tvk_jxc<N>.mdb (server-side backups) and uploaded restores.
// The databases themselves belong to the store (storage::Store).
class DataFolder
{
public:
    static constexpr int MaxAccountSet = storage::Store::LastAccountSet;

    explicit DataFolder(const QString &root);

    QString root() const { return m_root; }
    QString backupFile(int number) const;
    QString backupDir() const;

    // Removes from DataBack/ what unfinished uploads and copies left behind
    // (only while no server runs on the root); returns the names removed.
    QStringList removeUnfinishedFiles() const;
    // Makes data/, DataBack/, everything in them and server.key the server
    // account's alone (folders 0700, files 0600): they hold password hashes
    // and whole account sets. Returns what could not be changed.
    QStringList restrictToOwner() const;

private:
    QString m_root;
};

// An account-set number sent by a client: a whole number 0-10 written in
// decimal without leading zeros ("0" is the master database).
std::optional<int> parseAccountSetNumber(const QString &text, bool allowMaster);
