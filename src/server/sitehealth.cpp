/*
 * Writes a plain-text health report: version, backend, root and certificate fingerprint, then one
 * line per account set from the master database with its size and newest backup. report returns 1
 * when any set lacks a backup or has one older than MaxBackupAgeSeconds, and returns 1 at once if
 * the databases cannot be read; otherwise it returns 0. lastBackup compares the manual backup file
 * with each dated automatic copy by modification time.
 */
#include "sitehealth.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSslCertificate>
#include <QTextStream>
#include <QUrl>

#include "backupscheduler.h"
#include "certificatefingerprint.h"
#include "database.h"
#include "datafolder.h"
#include "servercertificate.h"
#include "serveroptions.h"
#include "store.h"

namespace {

QString sizeText(qint64 bytes)
{
    // A negative size prints "?"; otherwise the size is shown in base-1024 units with one decimal.
    return bytes < 0 ? QStringLiteral("?") : QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString ageText(qint64 seconds)
{
    // Under an hour shows minutes, under two days hours, and beyond that whole days. For example,
    // 5400 s gives "1 h" and 200000 s gives "2 days"; a negative age shows "0 min".
    if (seconds < 3600)
        return QStringLiteral("%1 min").arg(qMax<qint64>(0, seconds / 60));
    if (seconds < 2 * 24 * 3600)
        return QStringLiteral("%1 h").arg(seconds / 3600);
    return QStringLiteral("%1 days").arg(seconds / (24 * 3600));
}

// Bytes the database file takes (with its journal); -1 on PostgreSQL,
// whose statement guard keeps the catalogue out of reach.
qint64 databaseSize(storage::Store &store, storage::Connection &connection, int number)
{
    if (connection.dialect() != storage::Dialect::SQLite)
        return -1;
    const QString file = store.describe(number);
    // The journal is the database file name plus "-wal"; QFileInfo::size gives 0 for a file that
    // does not exist.
    return QFileInfo(file).size() + QFileInfo(file + QStringLiteral("-wal")).size();
}

QString backendText(const ServerOptions &options)
{
    if (options.database.isEmpty())
        return QStringLiteral("SQLite, %1").arg(QDir(options.root).filePath(QStringLiteral("data")));
    // The password stays out of the report.
    return QStringLiteral("PostgreSQL, %1").arg(QUrl(options.database).toString(QUrl::RemovePassword));
}

QString fingerprintText(const ServerOptions &options)
{
    const QString file =
        options.certificateFile.isEmpty() ? ServerCertificate::defaultCertificateFile(options.root) : options.certificateFile;
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(file);
    return certificates.isEmpty() ? QStringLiteral("none yet (%1)").arg(file)
                                  : certificateFingerprint(certificates.first());
}

} // namespace

QDateTime SiteHealth::lastBackup(const DataFolder &folder, int number, QString *file)
{
    // The manual backup comes first, then one path per day listed in the automatic folder; on
    // equal times the earlier candidate stays, so the manual file wins.
    QStringList candidates{folder.backupDir() + u'/' + BackupScheduler::fileName(number)};
    const QString autoDir = BackupScheduler::autoDir(folder);
    for (const QDate &day : BackupScheduler::copyDays(autoDir))
        candidates.append(autoDir + u'/' + day.toString(Qt::ISODate) + u'/' + BackupScheduler::fileName(number));
    QDateTime newest;
    for (const QString &candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.isFile() && (!newest.isValid() || info.lastModified() > newest)) {
            newest = info.lastModified();
            if (file)
                *file = QDir(folder.root()).relativeFilePath(candidate);
        }
    }
    return newest;
}

int SiteHealth::report(const ServerOptions &options, QTextStream &out, const QDateTime &now)
{
    out << "assetserver " << ASSET_VERSION << Qt::endl;
    out << "backend: " << backendText(options) << Qt::endl;
    out << "root: " << options.root << Qt::endl;
    out << "certificate SHA-256: " << fingerprintText(options) << Qt::endl;
    const DataFolder folder(options.root);
    int code = 0;
    try {
        const std::unique_ptr<storage::Store> store = storage::openStore(folder.root(), options.database);
        const std::unique_ptr<storage::Connection> master = store->open(storage::Store::Master);
        const QList<QVariantList> sets = master->query(QStringLiteral("select ZTBH, ZTMC from ZT order by ZTBH")).rows;
        for (const QVariantList &set : sets) {
            const int number = set.value(0).toInt();
            out << "account set " << number << ' ' << set.value(1).toString() << ": ";
            if (!store->exists(number)) {
                out << "no database" << Qt::endl;
                continue;
            }
            const std::unique_ptr<storage::Connection> connection = store->open(number);
            QString file;
            const QDateTime last = lastBackup(folder, number, &file);
            const qint64 size = databaseSize(*store, *connection, number);
            // Without a file size, as on PostgreSQL, the newest backup's size is printed instead,
            // marked as a copy.
            if (size >= 0)
                out << sizeText(size);
            else if (last.isValid())
                out << sizeText(QFileInfo(QDir(folder.root()).filePath(file)).size()) << " as a copy";
            else
                out << "size unknown";
            out << ", last backup ";
            if (!last.isValid()) {
                out << "none" << Qt::endl;
                // A missing backup marks the report as failing, but the remaining sets are still
                // listed.
                code = 1;
                continue;
            }
            const qint64 age = last.secsTo(now);
            out << last.toString(QStringLiteral("yyyy-MM-dd HH:mm")) << " (" << ageText(age) << " ago, " << file << ')';
            if (age > MaxBackupAgeSeconds) {
                out << " older than two days";
                code = 1;
            }
            out << Qt::endl;
        }
    } catch (const storage::DatabaseError &error) {
        // Any database error stops the listing and fails the report.
        out << "databases: " << error.message() << Qt::endl;
        return 1;
    }
    // The failure file's text is shown, but it does not change the returned code.
    if (QFileInfo::exists(BackupScheduler::failureFile(folder))) {
        QFile failure(BackupScheduler::failureFile(folder));
        if (failure.open(QIODevice::ReadOnly))
            out << "last automatic backup failed: " << QString::fromUtf8(failure.readAll()).trimmed() << Qt::endl;
    }
    return code;
}
