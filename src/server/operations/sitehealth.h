#pragma once

#include <QDateTime>
#include <QString>

class DataFolder;
class QTextStream;
struct ServerOptions;

namespace storage {
class Store;
}

// What `assetserver --check` tells an operator about a site: the version,
// the backend, each account set with its size and its newest backup, and
// the certificate's fingerprint.
class SiteHealth
{
public:
    // A backup older than this counts as missing.
    static constexpr qint64 MaxBackupAgeSeconds = 2 * 24 * 3600;

    // Writes the report; returns 0, or 1 when an account set's newest
    // backup is missing or older than two days, the last automatic backup
    // failed (whatever older copies there are), DataBack cannot be read or
    // the databases cannot.
    static int report(const ServerOptions &options, QTextStream &out, const QDateTime &now);
    // The newest copy of database `number` in DataBack/ or DataBack/auto/,
    // by the time it was made; invalid when there is none. *file names it.
    static QDateTime lastBackup(const DataFolder &folder, int number, QString *file = nullptr);

private:
    // One account set's line: its size and newest backup; false when that
    // backup is missing, too old or cannot be known.
    static bool reportAccountSet(storage::Store &store, const DataFolder &folder, int number, bool copiesUnknown,
                                 QTextStream &out, const QDateTime &now);
};
