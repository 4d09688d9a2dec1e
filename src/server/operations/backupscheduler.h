#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

#include "backupschedule.h"
#include "datafolder.h"

namespace storage {
class Store;
}

// Copies every database (the master, each account set, the log) once a day
// into DataBack/auto/<yyyy-MM-dd>/, the same consistent way as a backup a
// workstation asks for, and keeps only the copies the schedule keeps. A
// day's folder appears only whole. Every copy and every failure goes to the
// operation log and the server's log; the last failure waits in
// DataBack/auto-failed.txt until a copy succeeds again.
class BackupScheduler : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    BackupScheduler(storage::Store &store, const DataFolder &folder, const BackupSchedule &schedule,
                    Clock clock = &QDateTime::currentDateTime, QObject *parent = nullptr);

    // Looks once a minute whether the time of the copies has come.
    void start();
    // Makes today's copies when the scheduled time has passed since the last
    // look (a server started later waits for the next day's time). True when
    // it tried.
    bool runIfDue();

    static QString autoDir(const DataFolder &folder);
    static QString failureFile(const DataFolder &folder);
    // The days with a copy under `dir`, newest first.
    static QList<QDate> copyDays(const QString &dir);
    // Of `days` (newest first), those the schedule keeps: the first `daily`,
    // then the newest day of each of the next `weekly` weeks.
    static QList<QDate> keptDays(const QList<QDate> &days, int daily, int weekly);
    // The account-set files of the copies as paths under the root
    // (DataBack/auto/<day>/tvk_jxc<N>.mdb), newest day first.
    static QStringList accountSetCopies(const DataFolder &folder);
    // The file of database `number` inside a day's folder.
    static QString fileName(int number);

signals:
    void copied(const QString &folder);
    void failed(const QString &message);

private:
    void makeCopies(const QDate &day);
    void removeOldCopies();
    void remember(const QString &failure);
    void logOperation(const QString &action, const QString &remark);

    storage::Store &m_store;
    DataFolder m_folder;
    BackupSchedule m_schedule;
    Clock m_clock;
    QDateTime m_lastLook;
    // A child, so it moves to the scheduler's thread with it.
    QTimer m_timer{this};
};
