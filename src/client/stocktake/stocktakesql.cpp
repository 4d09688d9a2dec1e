#include "stocktakesql.h"

#include "assetstates.h"
#include "sqltext.h"

namespace stocktakesql {

namespace {

QString quoted(const QString &value)
{
    return u'\'' + sqlEscape(value) + u'\'';
}

// Counts go into REAL columns as numbers; an empty count stays NULL.
QString count(const QVariant &value)
{
    if (value.isNull() || value.toString().trimmed().isEmpty())
        return QStringLiteral("null");
    return QString::number(value.toLongLong());
}

QString condition(const QString &column, const QString &value)
{
    if (value.trimmed().isEmpty())
        return {};
    return QStringLiteral(" AND ") + column + QStringLiteral(" = ") + quoted(value.trimmed());
}

} // namespace

QString headersSql()
{
    return QStringLiteral("select * from T_ZC_PD");
}

QString linesSql(const QString &key)
{
    // Line numbers are text: order "2" before "10".
    return QStringLiteral("select * from T_ZC_PD_DATA where N_PD_ID_FK = ") + quoted(key)
           + QStringLiteral(" order by length(N_PD_DATA_ID), N_PD_DATA_ID");
}

QString scansSql(const QString &key)
{
    return QStringLiteral("select * from T_ZC_PD_SCAN where N_PD_ID_FK = ") + quoted(key)
           + QStringLiteral(" order by I_SCAN_NO");
}

QString groupCountSql(const Scope &scope)
{
    return QStringLiteral("SELECT N_LB_ID,N_ZL_ID,N_XL_ID,N_BUMEN,count(1) as num FROM T_ENTERPRISE where N_STATE <> ")
           + quoted(assetstate::Disposed) + QStringLiteral(" and N_STATE <> ") + quoted(assetstate::Deleted) + u' '
           + condition(QStringLiteral("N_LB_ID"), scope.top) + condition(QStringLiteral("N_ZL_ID"), scope.second)
           + condition(QStringLiteral("N_XL_ID"), scope.third) + condition(QStringLiteral("N_BUMEN"), scope.department)
           + QStringLiteral(" group by N_LB_ID, N_ZL_ID, N_XL_ID, N_BUMEN");
}

QString insertHeaderSql(const Header &h)
{
    return QStringLiteral("insert into T_ZC_PD(N_PD_ID,N_PD_M_ID,N_TYPE_ID,N_TYPE_ID2,N_TYPE_ID3,N_BUMEN,N_BD_REN,"
                          "N_REG_REMARK,N_REG_NAME,D_REG_DATE) values(")
           + QStringList{quoted(h.key), quoted(h.number), quoted(h.scope.top), quoted(h.scope.second),
                         quoted(h.scope.third), quoted(h.scope.department), quoted(h.counter), quoted(h.remark),
                         quoted(h.userName), quoted(h.date)}
                 .join(QStringLiteral(", "))
           + u')';
}

QString updateHeaderSql(const Header &h)
{
    return QStringLiteral("update T_ZC_PD set N_PD_M_ID = ") + quoted(h.number) + QStringLiteral(", N_TYPE_ID = ")
           + quoted(h.scope.top) + QStringLiteral(", N_TYPE_ID2 = ") + quoted(h.scope.second)
           + QStringLiteral(", N_TYPE_ID3 = ") + quoted(h.scope.third) + QStringLiteral(", N_BUMEN = ")
           + quoted(h.scope.department) + QStringLiteral(", N_BD_REN = ") + quoted(h.counter)
           + QStringLiteral(", N_REG_REMARK = ") + quoted(h.remark) + QStringLiteral(", N_REG_NAME = ")
           + quoted(h.userName) + QStringLiteral(", D_REG_DATE = ") + quoted(h.date)
           + QStringLiteral(" where N_PD_ID = ") + quoted(h.key);
}

QString deleteHeaderSql(const QString &key)
{
    return QStringLiteral("delete from T_ZC_PD where N_PD_ID = ") + quoted(key);
}

QString deleteLinesSql(const QString &key)
{
    return QStringLiteral("delete from T_ZC_PD_DATA where N_PD_ID_FK = ") + quoted(key);
}

namespace {

constexpr int RowsPerInsert = 200;

// "insert into <head> values (...), (...)" in statements of RowsPerInsert rows.
QStringList batched(const QString &head, const QStringList &rows)
{
    QStringList statements;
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
        rows.append(u'(' + QStringList{quoted(QString::number(i + 1)), quoted(key), quoted(line.top), quoted(line.second),
                                       quoted(line.third), quoted(line.department), count(line.book), count(line.actual),
                                       quoted(line.remark), QString::number(difference(line.actual, line.book)),
                                       quoted(date)}
                               .join(QStringLiteral(", "))
                    + u')');
    }
    return batched(QStringLiteral("insert into T_ZC_PD_DATA(N_PD_DATA_ID,N_PD_ID_FK,N_TYPE_ID,N_TYPE_ID2,N_TYPE_ID3,"
                                  "N_BUMEN,I_ZM_NUM,I_SJ_NUM,N_PD_REMARK,F_YK_NUM,D_PD_DATE)"),
                   rows);
}

QString deleteScansSql(const QString &key)
{
    return QStringLiteral("delete from T_ZC_PD_SCAN where N_PD_ID_FK = ") + quoted(key);
}

QStringList insertScansSql(const QString &key, const QList<Scan> &scans, const QString &date)
{
    QStringList rows;
    for (qsizetype i = 0; i < scans.size(); ++i) {
        const Scan &scan = scans[i];
        rows.append(u'(' + QStringList{quoted(key), QString::number(i + 1), quoted(scan.code), quoted(scan.assetKey),
                                       quoted(scan.assetNumber), quoted(scan.assetName), quoted(scan.department),
                                       quoted(scan.result), quoted(date)}
                               .join(QStringLiteral(", "))
                    + u')');
    }
    return batched(QStringLiteral("insert into T_ZC_PD_SCAN(N_PD_ID_FK,I_SCAN_NO,N_SCAN_CODE,N_ZC_ID,N_M_ID,N_ZC_NAME,"
                                  "N_BUMEN,N_SCAN_RESULT,D_SCAN_DATE)"),
                   rows);
}

qint64 difference(const QVariant &actual, const QVariant &book)
{
    const auto number = [](const QVariant &value) -> qint64 {
        return value.isNull() || value.toString().trimmed().isEmpty() ? 0 : value.toLongLong();
    };
    return number(actual) - number(book);
}

} // namespace stocktakesql
