/*
 * Builds the SQL text for stock-take headers (T_ZC_PD), lines (T_ZC_PD_DATA) and scans
 * (T_ZC_PD_SCAN). Text values are quoted with sqlQuoted, and counts are written as bare numbers or
 * null. Lines and scans are handled per stock-take key: delete statements drop all its rows, and
 * the insert builders write a whole list numbered from 1 in batches. difference gives the 盈亏 value
 * stored with each line and used by StockTakeLines.
 */
#include "stocktakesql.h"

#include "assetstates.h"
#include "sqltext.h"

namespace stocktakesql {

namespace {

// Counts go into REAL columns as numbers; an empty count stays NULL.
QString count(const QVariant &value)
{
    // A blank string also counts as empty; for example " " writes null and "12" writes 12.
    if (value.isNull() || value.toString().trimmed().isEmpty())
        return QStringLiteral("null");
    return QString::number(value.toLongLong());
}

QString condition(const QString &column, const QString &value)
{
    // A blank value adds no filter; otherwise the value is trimmed before quoting, so " A " gives
    // AND N_LB_ID = 'A'.
    if (value.trimmed().isEmpty())
        return {};
    return QStringLiteral(" AND ") + column + QStringLiteral(" = ") + sqlQuoted(value.trimmed());
}

} // namespace

QString headersSql()
{
    return QStringLiteral("select * from T_ZC_PD");
}

QString linesSql(const QString &key)
{
    // Line numbers are text: order "2" before "10".
    return QStringLiteral("select * from T_ZC_PD_DATA where N_PD_ID_FK = ") + sqlQuoted(key)
           + QStringLiteral(" order by length(N_PD_DATA_ID), N_PD_DATA_ID");
}

QString scansSql(const QString &key)
{
    // Scans are ordered by scan number, which insertScansSql assigns as 1, 2, 3 in list order.
    return QStringLiteral("select * from T_ZC_PD_SCAN where N_PD_ID_FK = ") + sqlQuoted(key)
           + QStringLiteral(" order by I_SCAN_NO");
}

QString groupCountSql(const Scope &scope)
{
    // The two state filters always apply. Each non-blank scope field adds an AND on its column, so
    // an empty scope counts the whole register by type path and department.
    return QStringLiteral("SELECT N_LB_ID,N_ZL_ID,N_XL_ID,N_BUMEN,count(1) as num FROM T_ENTERPRISE where N_STATE <> ")
           + sqlQuoted(assetstate::Disposed) + QStringLiteral(" and N_STATE <> ") + sqlQuoted(assetstate::Deleted) + u' '
           + condition(QStringLiteral("N_LB_ID"), scope.top) + condition(QStringLiteral("N_ZL_ID"), scope.second)
           + condition(QStringLiteral("N_XL_ID"), scope.third) + condition(QStringLiteral("N_BUMEN"), scope.department)
           + QStringLiteral(" group by N_LB_ID, N_ZL_ID, N_XL_ID, N_BUMEN order by N_LB_ID, N_ZL_ID, N_XL_ID, N_BUMEN");
}

QString insertHeaderSql(const Header &h)
{
    // Values follow the column list's order, and every value, scope fields included, is quoted
    // text.
    return QStringLiteral("insert into T_ZC_PD(N_PD_ID,N_PD_M_ID,N_TYPE_ID,N_TYPE_ID2,N_TYPE_ID3,N_BUMEN,N_BD_REN,"
                          "N_REG_REMARK,N_REG_NAME,D_REG_DATE) values(")
           + QStringList{sqlQuoted(h.key), sqlQuoted(h.number), sqlQuoted(h.scope.top), sqlQuoted(h.scope.second),
                         sqlQuoted(h.scope.third), sqlQuoted(h.scope.department), sqlQuoted(h.counter), sqlQuoted(h.remark),
                         sqlQuoted(h.userName), sqlQuoted(h.date)}
                 .join(QStringLiteral(", "))
           + u')';
}

QString updateHeaderSql(const Header &h)
{
    // Every column but the key is rewritten from the header; the key only selects the row.
    return QStringLiteral("update T_ZC_PD set N_PD_M_ID = ") + sqlQuoted(h.number) + QStringLiteral(", N_TYPE_ID = ")
           + sqlQuoted(h.scope.top) + QStringLiteral(", N_TYPE_ID2 = ") + sqlQuoted(h.scope.second)
           + QStringLiteral(", N_TYPE_ID3 = ") + sqlQuoted(h.scope.third) + QStringLiteral(", N_BUMEN = ")
           + sqlQuoted(h.scope.department) + QStringLiteral(", N_BD_REN = ") + sqlQuoted(h.counter)
           + QStringLiteral(", N_REG_REMARK = ") + sqlQuoted(h.remark) + QStringLiteral(", N_REG_NAME = ")
           + sqlQuoted(h.userName) + QStringLiteral(", D_REG_DATE = ") + sqlQuoted(h.date)
           + QStringLiteral(" where N_PD_ID = ") + sqlQuoted(h.key);
}

QString deleteHeaderSql(const QString &key)
{
    return QStringLiteral("delete from T_ZC_PD where N_PD_ID = ") + sqlQuoted(key);
}

QString deleteLinesSql(const QString &key)
{
    return QStringLiteral("delete from T_ZC_PD_DATA where N_PD_ID_FK = ") + sqlQuoted(key);
}

namespace {

constexpr int RowsPerInsert = 200;

// "insert into <head> values (...), (...)" in statements of RowsPerInsert rows.
QStringList batched(const QString &head, const QStringList &rows)
{
    QStringList statements;
    // For example, 450 rows give three statements of 200, 200 and 50 rows, and no rows give no
    // statement.
    for (qsizetype start = 0; start < rows.size(); start += RowsPerInsert)
        statements.append(head + QStringLiteral(" values ") + rows.mid(start, RowsPerInsert).join(QStringLiteral(", ")));
    return statements;
}

} // namespace

QStringList insertLinesSql(const QString &key, const QList<Line> &lines, const QString &date)
{
    QStringList rows;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line &line = lines[i];
        // N_PD_DATA_ID is the 1-based position as quoted text. Book and actual may be null, while
        // F_YK_NUM is always a number because difference treats empty as 0.
        rows.append(u'(' + QStringList{sqlQuoted(QString::number(i + 1)), sqlQuoted(key), sqlQuoted(line.top), sqlQuoted(line.second),
                                       sqlQuoted(line.third), sqlQuoted(line.department), count(line.book), count(line.actual),
                                       sqlQuoted(line.remark), QString::number(difference(line.actual, line.book)),
                                       sqlQuoted(date)}
                               .join(QStringLiteral(", "))
                    + u')');
    }
    return batched(QStringLiteral("insert into T_ZC_PD_DATA(N_PD_DATA_ID,N_PD_ID_FK,N_TYPE_ID,N_TYPE_ID2,N_TYPE_ID3,"
                                  "N_BUMEN,I_ZM_NUM,I_SJ_NUM,N_PD_REMARK,F_YK_NUM,D_PD_DATE)"),
                   rows);
}

QString deleteScansSql(const QString &key)
{
    return QStringLiteral("delete from T_ZC_PD_SCAN where N_PD_ID_FK = ") + sqlQuoted(key);
}

QStringList insertScansSql(const QString &key, const QList<Scan> &scans, const QString &date)
{
    QStringList rows;
    for (qsizetype i = 0; i < scans.size(); ++i) {
        const Scan &scan = scans[i];
        // I_SCAN_NO is renumbered from 1 in list order as an unquoted number; id is quoted even
        // when empty.
        rows.append(u'(' + QStringList{sqlQuoted(key), QString::number(i + 1), sqlQuoted(scan.code), sqlQuoted(scan.assetKey),
                                       sqlQuoted(scan.assetNumber), sqlQuoted(scan.assetName), sqlQuoted(scan.department),
                                       sqlQuoted(scan.result), sqlQuoted(date), sqlQuoted(scan.id)}
                               .join(QStringLiteral(", "))
                    + u')');
    }
    return batched(QStringLiteral("insert into T_ZC_PD_SCAN(N_PD_ID_FK,I_SCAN_NO,N_SCAN_CODE,N_ZC_ID,N_M_ID,N_ZC_NAME,"
                                  "N_BUMEN,N_SCAN_RESULT,D_SCAN_DATE,N_SCAN_UID)"),
                   rows);
}

qint64 difference(const QVariant &actual, const QVariant &book)
{
    const auto number = [](const QVariant &value) -> qint64 {
        // Null, blank or non-numeric text all read as 0, since a failed toLongLong gives 0; for
        // example actual null and book 4 give -4.
        return value.isNull() || value.toString().trimmed().isEmpty() ? 0 : value.toLongLong();
    };
    return number(actual) - number(book);
}

} // namespace stocktakesql
