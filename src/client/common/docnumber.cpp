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
    // Reading and writing DH in one transaction keeps two workstations from
    // drawing the same number; inside a caller's transaction that one serves.
    std::optional<Transaction> own;
    if (mode != DocNoMode::Read && !Transaction::isActive())
        own.emplace();
    ClientDataSet &query = dataModule().ADOQryComm;
    const QString table = sqlEscape(tableName);
    const QString selectRow = QStringLiteral("select dh from DH where tableName= '") + table + u'\'';
    const QDate today = environment::today();

    QString number;
    if (mode == DocNoMode::Dated) {
        OpenSql(query, selectRow + QStringLiteral(" and dh like '") + dayPrefix(today) + QStringLiteral("%'"));
        number = followingDocNo(mode, query.isEmpty() ? QString() : query.text(QStringLiteral("dh")), today);
    }
    OpenSql(query, selectRow);
    const bool hasRow = !query.isEmpty();
    if (mode == DocNoMode::Read)
        return hasRow ? query.text(QStringLiteral("dh")) : QString();
    if (mode == DocNoMode::Counter)
        number = followingDocNo(mode, hasRow ? query.text(QStringLiteral("dh")) : QString(), today);

    if (hasRow)
        ExecSql(query, QStringLiteral("update dh set dh= '") + number + QStringLiteral("' where tableName= '") + table + u'\'');
    else
        ExecSql(query, QStringLiteral("insert into dh(tableName, dh) values( '") + table + QStringLiteral("','") + number + QStringLiteral("')"));
    if (own)
        own->commit();
    return number;
}
