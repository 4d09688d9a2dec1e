/*
 * Reads and writes the row of T_ZC_PZ_DC for one period: the hash of its voucher lines, their
 * count and total, and who marked it and when, with a version. read returns an unmarked mark
 * (version -1) when the row is absent. mark either updates the loaded row bound to its version, or
 * re-reads and inserts. unmark deletes the loaded row bound to its version. Totals arrive in cents
 * and are written in whole currency units.
 */
#include "exportmark.h"

#include "amount.h"
#include "clientdataset.h"
#include "lifecycle.h"
#include "sqlroutines.h"
#include "sqltext.h"

namespace {

// The table and key column are handed to lifecycle::expectLoadedRow with the period, to name the
// row the statement must reach.
const QString Table = QStringLiteral("T_ZC_PZ_DC");
const QString Key = QStringLiteral("N_PERIOD");


} // namespace

ExportMark ExportMark::read(ClientDataSet &comm, const QString &period)
{
    OpenSql(comm, QStringLiteral("select N_HASH, I_PZ_COUNT, D_REG_DATE, N_REG_NAME, I_VERSION from T_ZC_PZ_DC "
                                 "where N_PERIOD = ")
                      + sqlQuoted(period));
    ExportMark mark;
    mark.period = period;
    // No row: the period is set and the version stays -1, so isMarked is false.
    if (comm.isEmpty())
        return mark;
    mark.hash = comm.text(QStringLiteral("N_HASH"));
    mark.count = comm.integer(QStringLiteral("I_PZ_COUNT"));
    mark.date = comm.text(QStringLiteral("D_REG_DATE"));
    mark.user = comm.text(QStringLiteral("N_REG_NAME"));
    mark.version = comm.integer(QStringLiteral("I_VERSION"));
    return mark;
}

void ExportMark::mark(ClientDataSet &comm, const ExportMark &loaded, const QString &period, const QString &hash,
                      qint64 count, long long totalCents, const QString &date, const QString &user)
{
    // 123456 cents is written as 1234.56. These values serve only the update, and the insert lists
    // its own.
    const QString values = QStringLiteral("N_HASH = ") + sqlQuoted(hash) + QStringLiteral(", I_PZ_COUNT = ")
                           + QString::number(count) + QStringLiteral(", F_PZ_MONEY = ") + amount::sqlNumber(totalCents / 100.0)
                           + QStringLiteral(", D_REG_DATE = ") + sqlQuoted(date) + QStringLiteral(", N_REG_NAME = ")
                           + sqlQuoted(user);
    if (loaded.isMarked()) {
        // The update matches only while I_VERSION equals the version read. The outcome is left to
        // expectLoadedRow with the record-changed message.
        lifecycle::expectLoadedRow(comm,
                                   QStringLiteral("update T_ZC_PZ_DC set ") + values + QStringLiteral(", ")
                                       + lifecycle::versionStep() + QStringLiteral(" where N_PERIOD = ")
                                       + sqlQuoted(period) + QStringLiteral(" and I_VERSION = ")
                                       + QString::number(loaded.version),
                                   Table, Key, period, lifecycle::RecordChangedMessage);
        return;
    }
    // Writers queue inside the transaction: a mark made meanwhile is seen here.
    if (read(comm, period).isMarked())
        throw lifecycle::StaleState(lifecycle::RecordChangedMessage.toStdString());
    // I_VERSION is not written by the insert.
    ExecSql(comm, QStringLiteral("insert into T_ZC_PZ_DC (N_PERIOD, N_HASH, I_PZ_COUNT, F_PZ_MONEY, D_REG_DATE, N_REG_NAME) "
                                 "values (")
                      + sqlQuoted(period) + u',' + sqlQuoted(hash) + u',' + QString::number(count) + u','
                      + amount::sqlNumber(totalCents / 100.0) + u',' + sqlQuoted(date) + u',' + sqlQuoted(user) + u')');
}

void ExportMark::unmark(ClientDataSet &comm, const ExportMark &loaded)
{
    // The delete matches only while the row still has the loaded version.
    lifecycle::expectLoadedRow(comm,
                               QStringLiteral("delete from T_ZC_PZ_DC where N_PERIOD = ") + sqlQuoted(loaded.period)
                                   + QStringLiteral(" and I_VERSION = ") + QString::number(loaded.version),
                               Table, Key, loaded.period, lifecycle::RecordChangedMessage);
}
