/*
 * Builds the SQL for reading and deleting LogFile rows. select() and deleteUpTo() share the one
 * where clause from conditions(), so a delete covers exactly the rows that the same filters
 * select.
 */
#include "logquery.h"

#include "datetext.h"
#include "sqltext.h"

namespace {

QString contains(const char *column, const QString &text)
{
    // A blank or all-space text adds no condition, so an empty filter matches every row.
    if (text.trimmed().isEmpty())
        return {};
    return QStringLiteral(" and %1 like '%").arg(QLatin1String(column)) + sqlEscape(text) + QStringLiteral("%' ");
}

} // namespace

QString LogQuery::conditions() const
{
    // Starting with a where clause lets every later part, including the NO limit in deleteUpTo,
    // begin with "and".
    QString sql = QStringLiteral(" where Time_CZ is not null ");
    if (from.isValid())
        sql += QStringLiteral(" and datediff('d',Time_CZ,'") + datetext::date(from) + QStringLiteral("') <= 0");
    if (to.isValid())
        sql += QStringLiteral(" and datediff('d',Time_CZ,'") + datetext::date(to) + QStringLiteral("') >= 0 ");
    return sql + contains("person", person) + contains("Computer", computer) + contains("Ting", event)
           + contains("Table_CZ", subsystem);
}

QString LogQuery::select() const
{
    return QStringLiteral("select * from LogFile") + conditions() + QStringLiteral(" order by NO DESC");
}

QString LogQuery::deleteUpTo(qint64 lastNo) const
{
    return QStringLiteral("delete from LogFile") + conditions() + QStringLiteral(" and NO <= ") + QString::number(lastNo);
}
