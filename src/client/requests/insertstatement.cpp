/*
 * Builds one insert statement from the assignments, keeping their order for the columns.
 */
#include "insertstatement.h"

#include "sqltext.h"

QString insertStatement(const QString &table, const lifecycle::Assignments &values)
{
    QStringList columns;
    QStringList texts;
    // Every value goes in as a quoted string, numbers included, so the database must accept text
    // for each column.
    for (const auto &[column, value] : values) {
        columns << column;
        texts << u'\'' + sqlEscape(value) + u'\'';
    }
    return QStringLiteral("insert into ") + table + u'(' + columns.join(QStringLiteral(", ")) + QStringLiteral(") values(")
           + texts.join(QStringLiteral(", ")) + u')';
}
