/*
 * Issues document numbers kept per table in DH. followingDocNo computes the next number from the
 * last one. NextDocNos reads the stored number, chains count numbers from it and writes back only
 * the last, inside a transaction so that two workstations cannot draw the same number. NextDocNo
 * in Read mode only reads.
 */
#include "docnumber.h"

#include "environment.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "transaction.h"

#include <optional>

namespace {

QString dayPrefix(const QDate &today)
{
    return today.toString(QStringLiteral("yyyyMMdd"));
}

// Text that is not a whole number falls back to a double cut to its integer part, so "12.0" gives
// 12 and text that is not a number gives 0.
qint64 asNumber(const QString &text)
{
    bool ok = false;
    const qint64 whole = text.trimmed().toLongLong(&ok);
    if (ok)
        return whole;
    return qint64(text.trimmed().toDouble());
}

} // namespace

QString followingDocNo(DocNoMode mode, const QString &last, const QDate &today)
{
    switch (mode) {
    case DocNoMode::Dated: {
        const QString prefix = dayPrefix(today);
        // A number from an earlier day, or none at all, restarts the sequence at today's prefix
        // plus 001. Otherwise prefix+007 becomes prefix+008, and prefix+999 becomes prefix+1000.
        if (last.isEmpty() || !last.startsWith(prefix))
            return prefix + QStringLiteral("001");
        const qint64 sequence = asNumber(last.mid(prefix.size())) + 1;
        return prefix + QString::number(sequence).rightJustified(3, u'0');
    }
    case DocNoMode::Counter:
        if (last.isEmpty())
            return QStringLiteral("00000001");
        return QString::number(asNumber(last) + 1).rightJustified(8, u'0');
    case DocNoMode::Read:
        return last;
    }
    return {};
}

QString NextDocNo(const QString &tableName, DocNoMode mode)
{
    if (mode == DocNoMode::Read) {
        ClientDataSet &query = dataModule().ADOQryComm;
        OpenSql(query, QStringLiteral("select dh from DH where tableName= '") + sqlEscape(tableName) + u'\'');
        return query.isEmpty() ? QString() : query.text(QStringLiteral("dh"));
    }
    return NextDocNos(tableName, mode, 1).value(0);
}

QStringList NextDocNos(const QString &tableName, DocNoMode mode, int count)
{
    // A count of zero or less, or Read mode, writes nothing and returns an empty list.
    if (mode == DocNoMode::Read || count <= 0)
        return {};
    // Reading and writing DH in one transaction keeps two workstations from
    // drawing the same number; inside a caller's transaction that one serves.
    std::optional<Transaction> own;
    if (!Transaction::isActive())
        own.emplace();
    ClientDataSet &query = dataModule().ADOQryComm;
    const QString table = sqlEscape(tableName);
    const QString selectRow = QStringLiteral("select dh from DH where tableName= '") + table + u'\'';
    const QDate today = environment::today();

    QString last;
    if (mode == DocNoMode::Dated) {
        // Only a DH value carrying today's prefix counts as last, so on a new day the sequence
        // starts again at 001.
        OpenSql(query, selectRow + QStringLiteral(" and dh like '") + dayPrefix(today) + QStringLiteral("%'"));
        last = query.isEmpty() ? QString() : query.text(QStringLiteral("dh"));
    }
    OpenSql(query, selectRow);
    const bool hasRow = !query.isEmpty();
    if (mode == DocNoMode::Counter)
        last = hasRow ? query.text(QStringLiteral("dh")) : QString();

    QStringList numbers;
    numbers.reserve(count);
    for (int i = 0; i < count; ++i) {
        last = followingDocNo(mode, last, today);
        numbers << last;
    }
    // Only the last number of the batch is written: with count 3 after 00000041, the list is
    // 00000042 to 00000044 and DH holds 00000044.
    if (hasRow)
        ExecSql(query, QStringLiteral("update dh set dh= '") + last + QStringLiteral("' where tableName= '") + table + u'\'');
    else
        ExecSql(query, QStringLiteral("insert into dh(tableName, dh) values( '") + table + QStringLiteral("','") + last + QStringLiteral("')"));
    if (own)
        own->commit();
    return numbers;
}
