#pragma once

#include <QDate>
#include <QString>

class DataFolder;

namespace storage {
class Store;
}

// What the server does once on a machine, remembered by a marker file in the
// root folder: date the base account set, and write the server's own address
// into ServerIP.ini there, for a client installed in the same folder.
struct FirstStart
{
    enum class Outcome { AlreadyDone, Done, Failed };

    Outcome outcome = Outcome::AlreadyDone;
    QString error;

    static QString markerFile(const DataFolder &folder);
    static QString settingsFile(const DataFolder &folder);

    // Opens the master database on every start; on the first one also does
    // the first-start work. After a failure the marker stays unwritten, so
    // the next start tries again.
    static FirstStart run(const DataFolder &folder, storage::Store &store, const QString &ownAddress, const QDate &today);
};

// The machine's first IPv4 address that is not a loopback one, or
// "127.0.0.1" when it has none.
QString ownIpv4Address();
