/*
 * Runs the daily automatic copy of every database. A one-minute timer calls runIfDue, which checks
 * whether the scheduled time fell between the previous look, kept in m_lastLook, and now, and
 * whether today's folder is still absent; if so it calls makeCopies. makeCopies copies the master,
 * the log and each existing account set into a "<day>.part" folder, and renames it to the day's
 * name only after every copy succeeded. On success it clears the failure notice and prunes old
 * days through keptDays. On failure it removes the partial folder, records the reason in the
 * server log, the operation log and the notice file, and emits failed.
 */
#include "backupscheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSysInfo>

#include "database.h"
#include "datetext.h"
#include "serverlog.h"
#include "sqltext.h"
#include "store.h"

namespace {

// yyyy-MM-dd, the same format copyDays parses back, so folder names and dates convert both ways
// without loss.
QString dayName(const QDate &day)
{
    return day.toString(Qt::ISODate);
}

} // namespace

// m_lastLook starts at the construction time, so the first runIfDue only fires for a scheduled
// time crossed after the scheduler was built.
BackupScheduler::BackupScheduler(storage::Store &store, const DataFolder &folder, const BackupSchedule &schedule,
                                 Clock clock, QObject *parent)
    : QObject(parent), m_store(store), m_folder(folder), m_schedule(schedule), m_clock(std::move(clock)),
      m_lastLook(m_clock())
{
    // With a one-minute interval, a copy starts at most about a minute after the scheduled time,
    // as long as the event loop is free.
    m_timer.setInterval(std::chrono::minutes(1));
    connect(&m_timer, &QTimer::timeout, this, &BackupScheduler::runIfDue);
}

void BackupScheduler::start()
{
    // With an invalid time the timer never runs; runIfDue called directly still returns false.
    if (m_schedule.time.isValid())
        m_timer.start();
}

bool BackupScheduler::runIfDue()
{
    const QDateTime now = m_clock();
    // The previous look is replaced before the validity and due checks, so every call moves the
    // window forward, even one that returns false. Example with time 02:00: last 01:59, now 02:00
    // gives 01:59 < 02:00 <= 02:00, so it is due; the next call, with last 02:00 and now 02:01,
    // fails 02:00 < 02:00, so it does not fire again.
    const QDateTime last = std::exchange(m_lastLook, now);
    if (!m_schedule.time.isValid())
        return false;
    const QDateTime dueToday(now.date(), m_schedule.time);
    // A clock that jumped over several days makes one copy, today's.
    const bool due = last < dueToday && dueToday <= now;
    // If the day's folder already exists, a second copy on the same day is skipped, for example
    // after the clock was set back across the scheduled time.
    if (!due || QFileInfo::exists(autoDir(m_folder) + u'/' + dayName(now.date())))
        return false;
    makeCopies(now.date());
    return true;
}

QString BackupScheduler::autoDir(const DataFolder &folder)
{
    return folder.backupDir() + QStringLiteral("/auto");
}

QString BackupScheduler::failureFile(const DataFolder &folder)
{
    return folder.backupDir() + QStringLiteral("/auto-failed.txt");
}

QString BackupScheduler::fileName(int number)
{
    // Only the log number gets a fixed name; every other number, the master included, becomes
    // tvk_jxc followed by its decimal number.
    return number == storage::Store::Log ? QStringLiteral("LogFile.mdb")
                                         : QStringLiteral("tvk_jxc") + QString::number(number) + QStringLiteral(".mdb");
}

QList<QDate> BackupScheduler::copyDays(const QString &dir)
{
    QList<QDate> days;
    // Only folder names that parse as ISO dates count; other entries in the folder are ignored.
    const QStringList names = QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QDate day = QDate::fromString(name, Qt::ISODate);
        if (day.isValid())
            days.append(day);
    }
    // keptDays and accountSetCopies both rely on this newest-first order.
    std::sort(days.begin(), days.end(), std::greater<>());
    return days;
}

QStringList BackupScheduler::accountSetCopies(const DataFolder &folder)
{
    QStringList paths;
    const QString dir = autoDir(folder);
    for (const QDate &day : copyDays(dir)) {
        // The loop starts at 1, so the master and log copies are never listed, only account sets
        // whose file is actually present in that day's folder.
        for (int number = 1; number <= DataFolder::MaxAccountSet; ++number) {
            const QString path = dayName(day) + u'/' + fileName(number);
            if (QFileInfo(dir + u'/' + path).isFile())
                paths.append(QStringLiteral("DataBack/auto/") + path);
        }
    }
    return paths;
}

// Example: daily=2, weekly=1, days D1, D2 (both week 10), D3, D4 (both week 9). kept starts as
// [D1, D2]. D1 sets lastWeek to week 10 but is already kept, so weeks stays 0. D2 is the same week
// and is skipped. D3 is a new week, is added, and weeks becomes 1. D4 then breaks the loop.
// Result: D1, D2, D3. year*100+week gives each ISO week its own key, since a week number is at
// most 53.
QList<QDate> BackupScheduler::keptDays(const QList<QDate> &days, int daily, int weekly)
{
    QList<QDate> kept = days.mid(0, daily);
    // The newest copy of each week; a week whose newest copy is kept as a
    // daily one is not counted again.
    int lastWeek = 0;
    int weeks = 0;
    for (const QDate &day : days) {
        if (weeks >= weekly)
            break;
        int year = 0;
        const int week = day.weekNumber(&year);
        if (year * 100 + week == lastWeek)
            continue;
        lastWeek = year * 100 + week;
        if (!kept.contains(day)) {
            kept.append(day);
            ++weeks;
        }
    }
    return kept;
}

void BackupScheduler::makeCopies(const QDate &day)
{
    const QString dir = autoDir(m_folder);
    const QString target = dir + u'/' + dayName(day);
    const QString part = target + QStringLiteral(".part");
    // A copy cut off on an earlier day (the server stopped mid-copy) is
    // never finished: its space goes back.
    const QStringList unfinished = QDir(dir).entryList({QStringLiteral("*.part")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : unfinished)
        QDir(dir + u'/' + name).removeRecursively();
    QString failure;
    if (!QDir().mkpath(part)) {
        failure = QStringLiteral("无法创建目录 %1").arg(part);
    } else {
        // Order: master, log, then sets 1 to MaxAccountSet. Numbers with no database are skipped.
        // The first DatabaseError stops the loop, and the whole .part folder is discarded below,
        // so no day keeps a partial set.
        QList<int> databases{storage::Store::Master, storage::Store::Log};
        for (int number = 1; number <= DataFolder::MaxAccountSet; ++number)
            databases.append(number);
        for (int number : databases) {
            try {
                if (m_store.exists(number))
                    m_store.backUp(number, part + u'/' + fileName(number));
            } catch (const storage::DatabaseError &error) {
                failure = QStringLiteral("%1: %2").arg(m_store.describe(number), error.message());
                break;
            }
        }
        // The rename is the step that makes the day's folder visible, and it happens only when no
        // copy failed.
        if (failure.isEmpty() && !QDir().rename(part, target))
            failure = QStringLiteral("无法把 %1 改名为 %2").arg(part, target);
    }
    if (!failure.isEmpty()) {
        // Removing the partial folder also frees its space at once, without waiting for the next
        // run's .part cleanup.
        QDir(part).removeRecursively();
        serverError(QStringLiteral("automatic backup failed: %1").arg(failure));
        logOperation(QStringLiteral("自动备份失败"), failure);
        remember(failure);
        emit failed(failure);
        return;
    }
    const QString shown = QStringLiteral("DataBack/auto/") + dayName(day);
    serverLog(QStringLiteral("automatic backup %1").arg(shown));
    logOperation(QStringLiteral("自动备份"), shown);
    // Deleting the notice is what makes --check stop reporting the last failure. If removal fails,
    // only a warning is logged and the copy still counts as made.
    QFile notice(failureFile(m_folder));
    if (notice.exists() && !notice.remove())
        serverWarning(QStringLiteral("cannot remove %1: %2").arg(notice.fileName(), notice.errorString()));
    // Pruning happens only after a successful copy, so a run of failures never deletes the older
    // copies that are still good.
    removeOldCopies();
    emit copied(target);
}

void BackupScheduler::removeOldCopies()
{
    const QString dir = autoDir(m_folder);
    const QList<QDate> days = copyDays(dir);
    const QList<QDate> kept = keptDays(days, m_schedule.daily, m_schedule.weekly);
    for (const QDate &day : days) {
        if (kept.contains(day))
            continue;
        if (QDir(dir + u'/' + dayName(day)).removeRecursively())
            serverLog(QStringLiteral("removed automatic backup DataBack/auto/%1").arg(dayName(day)));
    }
}

void BackupScheduler::remember(const QString &failure)
{
    QDir().mkpath(m_folder.backupDir());
    // QSaveFile replaces the file only on commit, so the notice holds either the previous failure
    // or this one whole. WriteOnly means only the latest failure is kept.
    QSaveFile file(failureFile(m_folder));
    if (file.open(QIODevice::WriteOnly)) {
        file.write((datetext::dateTime(m_clock()) + u' ' + failure + u'\n').toUtf8());
        if (file.commit())
            return;
    }
    // The operation log still has it, and --check reads it there too.
    serverError(QStringLiteral("cannot write %1: %2").arg(failureFile(m_folder), file.errorString()));
}

void BackupScheduler::logOperation(const QString &action, const QString &remark)
{
    try {
        // The claim stays in scope until the end of the try block, so it covers the insert.
        const storage::Store::Claim use = m_store.use(storage::Store::Log);
        const std::unique_ptr<storage::Connection> log = m_store.open(storage::Store::Log);
        // Every value goes through sqlQuoted, and the remark is cut to 250 characters. A
        // DatabaseError is only reported, so a log that cannot be written never stops a copy or a
        // failure report.
        log->execute(QStringLiteral("insert into LogFile(Time_CZ, Table_CZ, Person, Ting, Computer, Remark)values(")
                     + sqlQuoted(datetext::dateTime(m_clock())) + QStringLiteral(",'系统功能','系统',")
                     + sqlQuoted(action) + u',' + sqlQuoted(QSysInfo::machineHostName()) + u','
                     + sqlQuoted(remark.left(250)) + u')');
    } catch (const storage::DatabaseError &error) {
        serverError(QStringLiteral("cannot write the operation log: %1").arg(error.message()));
    }
}
