/*
 * Opens the master database on every start, so a master that cannot be opened makes each start
 * fail. Only when the marker file is absent does it also set the creation date of set 1 in ZT and
 * write the given address into ServerIP.ini under the root. The marker, holding today's ISO date,
 * is written last and only after the ini was written, so a failed first start is retried in full
 * on the next one.
 */
#include "firststart.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QSettings>

#include "store.h"
#include "datafolder.h"
#include "datetext.h"

namespace {

// The client reads its settings without regard to letter case, so every
// spelling of the server's keys goes.
void removeServerKeys(QSettings &settings)
{
    // Only groups whose name is "server" in any letter case are touched; other groups keep their
    // keys.
    for (const QString &group : settings.childGroups()) {
        if (group.compare(u"server", Qt::CaseInsensitive) != 0)
            continue;
        settings.beginGroup(group);
        for (const QString &key : settings.childKeys()) {
            // Both computer and IP keys go, in any spelling, so the single server/IP written
            // afterwards is the only entry the client can find.
            if (key.compare(u"computer", Qt::CaseInsensitive) == 0 || key.compare(u"IP", Qt::CaseInsensitive) == 0)
                settings.remove(key);
        }
        settings.endGroup();
    }
}

QString writeServerAddress(const QString &file, const QString &address)
{
    QSettings settings(file, QSettings::IniFormat);
    removeServerKeys(settings);
    settings.setValue(QStringLiteral("server/IP"), address);
    settings.sync();
    // sync forces the write so that status reflects a failure to save the file.
    if (settings.status() != QSettings::NoError)
        return QStringLiteral("cannot write %1").arg(file);
    // For a client installed beside the server, whoever runs it.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                    | QFileDevice::ReadOther);
    return {};
}

} // namespace

QString FirstStart::markerFile(const DataFolder &folder)
{
    return folder.root() + QStringLiteral("/.first-start-done");
}

QString FirstStart::settingsFile(const DataFolder &folder)
{
    return folder.root() + QStringLiteral("/ServerIP.ini");
}

FirstStart FirstStart::run(const DataFolder &folder, storage::Store &store, const QString &ownAddress, const QDate &today)
{
    FirstStart result;
    // Only the marker's existence matters here, not its content.
    const bool first = !QFileInfo::exists(markerFile(folder));
    try {
        const auto master = store.open(storage::Store::Master);
        // The update runs only on the first start and sets CJSJ of the row with ZTBH 1 to today,
        // formatted by datetext::date.
        if (first)
            master->execute(QStringLiteral("update ZT set CJSJ = '") + datetext::date(today)
                            + QStringLiteral("' where ZTBH =") + QStringLiteral("1"));
    } catch (const storage::DatabaseError &failure) {
        result.outcome = Outcome::Failed;
        result.error = failure.message();
        return result;
    }
    if (!first)
        return result;

    // The marker is attempted only when the ini was written.
    result.error = writeServerAddress(settingsFile(folder), ownAddress);
    if (result.error.isEmpty()) {
        QFile marker(markerFile(folder));
        if (!marker.open(QIODevice::WriteOnly) || marker.write(today.toString(Qt::ISODate).toLatin1() + '\n') < 0)
            result.error = QStringLiteral("cannot write %1").arg(marker.fileName());
    }
    // An ini or marker failure leaves error set, and the outcome follows from whether error is
    // empty.
    result.outcome = result.error.isEmpty() ? Outcome::Done : Outcome::Failed;
    return result;
}

QString ownIpv4Address()
{
    // The first match in QNetworkInterface's enumeration order wins. A machine with only loopback
    // or IPv6 addresses gets the loopback fallback.
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address.toString();
    }
    return QStringLiteral("127.0.0.1");
}
