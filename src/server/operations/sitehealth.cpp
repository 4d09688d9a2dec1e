/*
 * Builds the --check report. It prints version, backend, root and certificate fingerprint, and
 * checks that DataBack and DataBack/auto can be listed. Then it opens the store and walks the ZT
 * rows, giving each set that has a database its size and newest backup through reportAccountSet
 * and lastBackup. Finally it reports the last automatic backup's failure. The exit code becomes 1
 * on any problem, and a DatabaseError ends the report at once with 1.
 */
#include "sitehealth.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSslCertificate>
#include <QTextStream>
#include <QUrl>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "backupscheduler.h"
#include "certificatefingerprint.h"
#include "database.h"
#include "datetext.h"
#include "datafolder.h"
#include "servercertificate.h"
#include "serveroptions.h"
#include "store.h"

namespace {

QString sizeText(qint64 bytes)
{
    // A negative size (from databaseSize on PostgreSQL) shows "?". The C locale keeps the output
    // the same on every machine, with 1024-based units and one decimal.
    return bytes < 0 ? QStringLiteral("?") : QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString ageText(qint64 seconds)
{
    // Example: 5400 s gives "1 h", 100000 s gives "27 h", 200000 s gives "2 days". A negative age,
    // from a copy dated after now, shows "0 min" through qMax.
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
    // A missing -wal file has size 0, so it adds nothing.
    return QFileInfo(file).size() + QFileInfo(file + QStringLiteral("-wal")).size();
}

QString backendText(const ServerOptions &options)
{
    // An empty database option means SQLite, with the files under <root>/data.
    if (options.database.isEmpty())
        return QStringLiteral("SQLite, %1").arg(QDir(options.root).filePath(QStringLiteral("data")));
    // The password stays out of the report.
    return QStringLiteral("PostgreSQL, %1").arg(QUrl(options.database).toString(QUrl::RemovePassword));
}

QString fingerprintText(const ServerOptions &options)
{
    // An explicitly configured certificate file takes precedence over the default under the root.
    const QString file =
        options.certificateFile.isEmpty() ? ServerCertificate::defaultCertificateFile(options.root) : options.certificateFile;
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(file);
    // Only the first certificate in the file is fingerprinted.
    return certificates.isEmpty() ? QStringLiteral("none yet (%1)").arg(file)
                                  : certificateFingerprint(certificates.first());
}

// DataBack/ or DataBack/auto/ when it is there but cannot be listed (the
// copies in it cannot be told then), with the reason; empty when both can.
QString unreadableBackupFolder(const DataFolder &folder)
{
    for (const QString &dir : {folder.backupDir(), BackupScheduler::autoDir(folder)}) {
        const QByteArray path = QFile::encodeName(dir);
        struct stat status{};
        // DataBack is checked first. If it is missing, the loop returns empty without checking
        // auto, since there are no copies at all.
        if (::stat(path.constData(), &status) != 0) {
            if (errno == ENOENT)
                return {};
            return dir + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        }
        // Not a folder: it holds no copies (a backup into it fails, and says so).
        if (!S_ISDIR(status.st_mode))
            return {};
        // Listing a folder needs read permission and entering it needs execute, so both are
        // required.
        if (::access(path.constData(), R_OK | X_OK) != 0)
            return dir + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    }
    return {};
}

// The last automatic backup's failure: DataBack/auto-failed.txt, or, when
// that could not be written, the operation log's newest attempt. Empty when
// the last attempt succeeded (or none was made).
QString lastAutomaticFailure(const DataFolder &folder, storage::Store &store)
{
    QFile notice(BackupScheduler::failureFile(folder));
    if (notice.exists()) {
        // A notice that exists but cannot be opened is itself reported as the failure.
        if (!notice.open(QIODevice::ReadOnly))
            return QStringLiteral("%1 cannot be read: %2").arg(notice.fileName(), notice.errorString());
        return QString::fromUtf8(notice.readAll()).trimmed();
    }
    const std::unique_ptr<storage::Connection> log = store.open(storage::Store::Log);
    // The newest row by NO among the two action labels written by BackupScheduler::logOperation
    // decides the result. If it is the success label, no failure is reported.
    const QList<QVariantList> newest =
        log->query(QStringLiteral("select top 1 Ting, Time_CZ, Remark from LogFile where Ting in ('自动备份', '自动备份失败') "
                                  "order by NO desc"))
            .rows;
    if (newest.isEmpty() || newest.first().value(0).toString() != QStringLiteral("自动备份失败"))
        return {};
    const QVariant when = newest.first().value(1);
    // Time_CZ may come back as a datetime or as text, depending on the backend; both are turned
    // into one line.
    const QString time = when.typeId() == QMetaType::QDateTime ? datetext::dateTime(when.toDateTime()) : when.toString();
    return time + u' ' + newest.first().value(2).toString();
}

} // namespace

QDateTime SiteHealth::lastBackup(const DataFolder &folder, int number, QString *file)
{
    // The candidates are the workstation-requested backup in DataBack itself plus that set's file
    // in each day's automatic folder.
    QStringList candidates{folder.backupDir() + u'/' + BackupScheduler::fileName(number)};
    const QString autoDir = BackupScheduler::autoDir(folder);
    for (const QDate &day : BackupScheduler::copyDays(autoDir))
        candidates.append(autoDir + u'/' + day.toString(Qt::ISODate) + u'/' + BackupScheduler::fileName(number));
    QDateTime newest;
    for (const QString &candidate : candidates) {
        const QFileInfo info(candidate);
        // File modification time, not the day in the folder name, picks the newest, so a manual
        // backup made after the last automatic one wins. *file ends up as that copy's path
        // relative to the root.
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
    // Computed once. When set, it is passed as copiesUnknown, so every set reports an unknown
    // backup and the code becomes 1.
    const QString unreadable = unreadableBackupFolder(folder);
    if (!unreadable.isEmpty()) {
        out << "DataBack cannot be read, its copies are unknown: " << unreadable << Qt::endl;
        code = 1;
    }
    try {
        const std::unique_ptr<storage::Store> store = storage::openStore(folder.root(), options.database);
        const std::unique_ptr<storage::Connection> master = store->open(storage::Store::Master);
        // Sets come from ZT rows, not from the files. A row without a database prints "no
        // database" and leaves the code unchanged.
        const QList<QVariantList> sets = master->query(QStringLiteral("select ZTBH, ZTMC from ZT order by ZTBH")).rows;
        for (const QVariantList &set : sets) {
            const int number = set.value(0).toInt();
            out << "account set " << number << ' ' << set.value(1).toString() << ": ";
            if (!store->exists(number)) {
                out << "no database" << Qt::endl;
                continue;
            }
            if (!reportAccountSet(*store, folder, number, !unreadable.isEmpty(), out, now))
                code = 1;
        }
        // This is checked even when every set's copies are fresh, so a failed last run still gives
        // 1.
        const QString failure = lastAutomaticFailure(folder, *store);
        if (!failure.isEmpty()) {
            out << "last automatic backup failed: " << failure << Qt::endl;
            code = 1;
        }
    } catch (const storage::DatabaseError &error) {
        // Lines already written stay in the output; the rest of the report is skipped.
        out << "databases: " << error.message() << Qt::endl;
        return 1;
    }
    return code;
}

bool SiteHealth::reportAccountSet(storage::Store &store, const DataFolder &folder, int number, bool copiesUnknown,
                                  QTextStream &out, const QDateTime &now)
{
    const std::unique_ptr<storage::Connection> connection = store.open(number);
    QString file;
    // lastBackup is not called when DataBack cannot be listed, since its answer would be
    // misleading.
    const QDateTime last = copiesUnknown ? QDateTime() : lastBackup(folder, number, &file);
    // SQLite reports the live file's size. On PostgreSQL the newest copy's size is shown instead,
    // marked "as a copy", or "size unknown" when there is no copy.
    const qint64 size = databaseSize(store, *connection, number);
    if (size >= 0)
        out << sizeText(size);
    else if (last.isValid())
        out << sizeText(QFileInfo(QDir(folder.root()).filePath(file)).size()) << " as a copy";
    else
        out << "size unknown";
    out << ", last backup ";
    if (copiesUnknown) {
        out << "unknown (DataBack cannot be read)" << Qt::endl;
        return false;
    }
    if (!last.isValid()) {
        out << "none" << Qt::endl;
        return false;
    }
    const qint64 age = last.secsTo(now);
    out << last.toString(QStringLiteral("yyyy-MM-dd HH:mm")) << " (" << ageText(age) << " ago, " << file << ')';
    // Example: an age of 180000 s exceeds 172800, so the line gets " older than two days" and the
    // set fails.
    const bool fresh = age <= MaxBackupAgeSeconds;
    if (!fresh)
        out << " older than two days";
    out << Qt::endl;
    return fresh;
}
