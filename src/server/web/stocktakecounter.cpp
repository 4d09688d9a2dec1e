/*
 * Reads and changes stock-takes in the account set through the session's DataSetProvider1
 * connection: it lists headers, totals, lines and recent scans, and counts one scan. count wraps
 * countInTransaction in BeginTrans and then commits or rolls back through the session's Sting, so
 * a scan that counts nothing leaves no trace. countInTransaction first bumps the header's version,
 * then looks for the scan by its id, for the asset by its code and for earlier scans of that
 * asset. Only then does it add one to the matching line and append a scan row.
 */
#include "stocktakecounter.h"

#include <QDate>
#include <QDateTime>

#include "assetstates.h"
#include "database.h"
#include "datetext.h"
#include "methoderror.h"
#include "sqltext.h"
#include "tfwq.h"

namespace {

const QString AccountSet = QStringLiteral("DataSetProvider1");

// A column past the row's end gives an empty string, because value returns a null QVariant there.
QString text(const QVariantList &row, int column)
{
    return row.value(column).toString();
}

QString assetName(const QVariantList &asset)
{
    return scanlookup::assetName(text(asset, scanlookup::Category), text(asset, scanlookup::SubCategory),
                                 text(asset, scanlookup::Kind), text(asset, scanlookup::Configuration));
}

// The day a scan was made: its own when it is a plausible one (an offline
// scan sent later), else today's.
QString scanDate(const QString &at)
{
    const QDate today = QDate::currentDate();
    // left(19) keeps the date and time up to the seconds. A scan from 59 days ago keeps its date,
    // while one from 60 days ago, or from a future day, gets today's date.
    const QDateTime moment = QDateTime::fromString(at.left(19), Qt::ISODate);
    if (moment.isValid() && moment.date() <= today && moment.date() > today.addDays(-60))
        return datetext::date(moment.date());
    return datetext::date(today);
}

qint64 number(const QVariant &value)
{
    return value.isNull() || value.toString().trimmed().isEmpty() ? 0 : qint64(value.toDouble());
}

// The non-empty texts of `columns`, joined by '/'.
QString joined(const QVariantList &row, std::initializer_list<int> columns)
{
    // Example: the texts "A", "" and " B " give A/B.
    QStringList parts;
    for (int column : columns) {
        if (!text(row, column).trimmed().isEmpty())
            parts.append(text(row, column).trimmed());
    }
    return parts.join(u'/');
}

} // namespace

QList<StockTakeCounter::Header> StockTakeCounter::stockTakes()
{
    // Newest first; the scope is built from the three type columns and the department, and an
    // empty scope gets a fixed label instead.
    const ResultSet rows = m_session.provider(AccountSet).query(
        QStringLiteral("select N_PD_ID,N_PD_M_ID,N_TYPE_ID,N_TYPE_ID2,N_TYPE_ID3,N_BUMEN,N_BD_REN,D_REG_DATE from T_ZC_PD "
                       "order by D_REG_DATE desc, N_PD_ID desc"));
    QList<Header> headers;
    for (const QVariantList &row : rows.rows) {
        const QString scope = joined(row, {2, 3, 4, 5});
        headers.append({text(row, 0), text(row, 1), scope.isEmpty() ? QStringLiteral("全部资产") : scope, text(row, 6),
                        text(row, 7).left(10)});
    }
    return headers;
}

StockTakeCounter::Header StockTakeCounter::header(const QString &key)
{
    // Searches every header for the key in any case; an unknown key throws MethodError.
    for (const Header &header : stockTakes()) {
        if (header.key.compare(key, Qt::CaseInsensitive) == 0)
            return header;
    }
    throw MethodError(QStringLiteral("没有这张盘点单（可能已被删除）"));
}

StockTakeCounter::Totals StockTakeCounter::totals(const QString &key)
{
    storage::Connection &set = m_session.provider(AccountSet);
    // Sums over no rows come back null, and number turns them into 0; a missing row also gives 0
    // through value(0).
    const ResultSet lines = set.query(QStringLiteral("select count(*), sum(I_ZM_NUM), sum(I_SJ_NUM) from T_ZC_PD_DATA "
                                                     "where N_PD_ID_FK = ") + sqlQuoted(key));
    const ResultSet scans = set.query(QStringLiteral("select count(*), sum(case when N_SCAN_RESULT = ") + sqlQuoted(Counted)
                                      + QStringLiteral(" then 1 else 0 end) from T_ZC_PD_SCAN where N_PD_ID_FK = ")
                                      + sqlQuoted(key));
    const QVariantList l = lines.rows.value(0);
    const QVariantList s = scans.rows.value(0);
    // In order: the number of lines, the sums of I_ZM_NUM and I_SJ_NUM, the number of scans, and
    // how many of those scans have the result Counted.
    return {int(number(l.value(0))), number(l.value(1)), number(l.value(2)), int(number(s.value(0))),
            int(number(s.value(1)))};
}

QList<StockTakeCounter::Line> StockTakeCounter::lines(const QString &key)
{
    const ResultSet rows = m_session.provider(AccountSet).query(
        QStringLiteral("select N_TYPE_ID,N_TYPE_ID2,N_TYPE_ID3,N_BUMEN,I_ZM_NUM,I_SJ_NUM from T_ZC_PD_DATA "
                       "where N_PD_ID_FK = ")
        + sqlQuoted(key) + QStringLiteral(" order by N_TYPE_ID, N_TYPE_ID2, N_TYPE_ID3, N_BUMEN"));
    QList<Line> lines;
    for (const QVariantList &row : rows.rows)
        lines.append({joined(row, {0, 1, 2}), text(row, 3).trimmed(), number(row.value(4)), number(row.value(5))});
    return lines;
}

QList<StockTakeCounter::Outcome> StockTakeCounter::recentScans(const QString &key, int count)
{
    // The count goes straight into top; the highest I_SCAN_NO comes first.
    const ResultSet rows = m_session.provider(AccountSet).query(
        QStringLiteral("select top %1 N_SCAN_RESULT,N_SCAN_CODE,N_M_ID,N_ZC_NAME from T_ZC_PD_SCAN where N_PD_ID_FK = ")
            .arg(count)
        + sqlQuoted(key) + QStringLiteral(" order by I_SCAN_NO desc"));
    QList<Outcome> scans;
    for (const QVariantList &row : rows.rows)
        scans.append({text(row, 0), text(row, 1), text(row, 2), text(row, 3)});
    return scans;
}

StockTakeCounter::Outcome StockTakeCounter::count(const QString &key, const Scan &scan)
{
    // A blank code is refused before any transaction starts.
    if (scan.code.trimmed().isEmpty())
        throw MethodError(QStringLiteral("请扫描或输入资产编号"));
    m_session.Sting(QStringLiteral("BeginTrans"));
    try {
        const Outcome outcome = countInTransaction(key, scan);
        // A scan that counts nothing leaves the stock-take as it was.
        const bool wrote = !outcome.again && outcome.result != Repeated;
        // Example: a resent scan (again) or a Repeated asset rolls back, which also undoes the
        // header's version bump.
        m_session.Sting(wrote ? QStringLiteral("CommitTrans") : QStringLiteral("RollbackTrans"));
        return outcome;
    } catch (...) {
        try {
            m_session.Sting(QStringLiteral("RollbackTrans"));
        } catch (const std::exception &) {
            // The first failure is the one to tell.
        }
        // Rethrows the original exception, whatever its type.
        throw;
    }
}

StockTakeCounter::Outcome StockTakeCounter::countInTransaction(const QString &key, const Scan &scan)
{
    storage::Connection &set = m_session.provider(AccountSet);
    const QString quotedKey = sqlQuoted(key);
    // Claims the header first: scans of one stock-take queue here, and a
    // workstation's save of what it loaded before sees the change.
    if (set.execute(QStringLiteral("update T_ZC_PD set I_VERSION = I_VERSION + 1 where N_PD_ID = ") + quotedKey) != 1)
        throw MethodError(QStringLiteral("没有这张盘点单（可能已被删除）"));

    // A scan id already recorded for this stock-take returns its stored outcome with again set, so
    // a resent scan is never counted twice.
    const ResultSet before = set.query(QStringLiteral("select N_SCAN_RESULT,N_SCAN_CODE,N_M_ID,N_ZC_NAME from T_ZC_PD_SCAN "
                                                      "where N_PD_ID_FK = ") + quotedKey
                                       + QStringLiteral(" and N_SCAN_UID = ") + sqlQuoted(scan.id));
    if (!before.rows.isEmpty()) {
        const QVariantList &row = before.rows.first();
        return {text(row, 0), text(row, 1), text(row, 2), text(row, 3), true};
    }

    const QString code = scan.code.trimmed();
    const ResultSet found = set.query(scanlookup::sql(code));
    const QVariantList asset = found.rows.value(0);
    // With no matching asset the row is empty, so the outcome stays Unknown with an empty number
    // and name.
    Outcome outcome{Unknown, code, text(asset, scanlookup::Number), assetName(asset), false};
    const QString assetKey = text(asset, scanlookup::Key);
    // A known asset is matched by its key; an unknown code is matched by the code itself, among
    // scans that have no asset key.
    const QString earlier = assetKey.isEmpty()
                                ? QStringLiteral(" and (N_ZC_ID = '' or N_ZC_ID is null) and N_SCAN_CODE = ") + sqlQuoted(code)
                                : QStringLiteral(" and N_ZC_ID = ") + sqlQuoted(assetKey);
    const ResultSet listed = set.query(QStringLiteral("select count(*) from T_ZC_PD_SCAN where N_PD_ID_FK = ")
                                       + quotedKey + earlier);
    // Returns before anything else is written; count then rolls back.
    if (number(listed.rows.value(0).value(0)) > 0) {
        outcome.result = Repeated;
        return outcome;
    }

    // The count decides whether this is the first scan, and the maximum gives the next scan
    // number.
    const ResultSet all = set.query(QStringLiteral("select count(*), max(I_SCAN_NO) from T_ZC_PD_SCAN where N_PD_ID_FK = ")
                                    + quotedKey);
    const qint64 scansSoFar = number(all.rows.value(0).value(0));
    // Counting by scanning starts from nothing: the first scan clears the
    // counts the lines began with.
    if (scansSoFar == 0)
        set.execute(QStringLiteral("update T_ZC_PD_DATA set I_SJ_NUM = 0, F_YK_NUM = 0 - I_ZM_NUM, I_VERSION = I_VERSION + 1 "
                                   "where N_PD_ID_FK = ") + quotedKey);

    // Disposed and deleted assets are recorded with their state as the result but add nothing to
    // any line.
    if (!asset.isEmpty()) {
        const QString state = text(asset, scanlookup::State);
        if (state == assetstate::Disposed)
            outcome.result = Disposed;
        else if (state == assetstate::Deleted)
            outcome.result = Deleted;
        else {
            // The line has to match the asset's category, subcategory, kind and department; with
            // no such line the scan is OutOfScope.
            const ResultSet line = set.query(
                QStringLiteral("select N_PD_DATA_ID, I_ZM_NUM, I_SJ_NUM from T_ZC_PD_DATA where N_PD_ID_FK = ") + quotedKey
                + QStringLiteral(" and N_TYPE_ID = ") + sqlQuoted(text(asset, scanlookup::Category))
                + QStringLiteral(" and N_TYPE_ID2 = ") + sqlQuoted(text(asset, scanlookup::SubCategory))
                + QStringLiteral(" and N_TYPE_ID3 = ") + sqlQuoted(text(asset, scanlookup::Kind))
                + QStringLiteral(" and N_BUMEN = ") + sqlQuoted(text(asset, scanlookup::Department)));
            if (line.rows.isEmpty()) {
                outcome.result = OutOfScope;
            } else {
                const QVariantList &row = line.rows.first();
                // Example: with a book count of 5 and 2 counted, the line becomes 3 and its
                // difference 3 - 5 = -2.
                const qint64 actual = number(row.value(2)) + 1;
                const QString update =
                    QStringLiteral("update T_ZC_PD_DATA set I_SJ_NUM = %1, F_YK_NUM = %2, I_VERSION = I_VERSION + 1 "
                                   "where N_PD_ID_FK = ")
                        .arg(actual)
                        .arg(actual - number(row.value(1)))
                    + quotedKey + QStringLiteral(" and N_PD_DATA_ID = ") + sqlQuoted(text(row, 0));
                // The update has to change exactly one row; if not, it throws, and count rolls
                // back the whole scan.
                if (set.execute(update) != 1)
                    throw MethodError(QStringLiteral("盘点明细已被修改，请重新扫描"));
                outcome.result = Counted;
            }
        }
    }
    // Each outcome that reaches this point is recorded, Unknown and OutOfScope included. Its
    // number is the maximum plus one, so the first scan gets 0 + 1 = 1, and its date comes from
    // scanDate.
    set.execute(QStringLiteral("insert into T_ZC_PD_SCAN(N_PD_ID_FK,I_SCAN_NO,N_SCAN_CODE,N_ZC_ID,N_M_ID,N_ZC_NAME,N_BUMEN,"
                               "N_SCAN_RESULT,D_SCAN_DATE,N_SCAN_UID) values(")
                + QStringList{quotedKey, QString::number(number(all.rows.value(0).value(1)) + 1), sqlQuoted(code),
                              sqlQuoted(assetKey), sqlQuoted(outcome.assetNumber), sqlQuoted(outcome.assetName),
                              sqlQuoted(text(asset, scanlookup::Department)), sqlQuoted(outcome.result),
                              sqlQuoted(scanDate(scan.at)), sqlQuoted(scan.id)}
                      .join(QStringLiteral(", "))
                + u')');
    return outcome;
}
