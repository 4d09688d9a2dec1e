/*
 * Makes text safe to splice into SQL by doubling the quote that would end it. O'Brien becomes
 * 'O''Brien', and the name a"b becomes "a""b".
 */
#include "sqltext.h"

QString sqlEscape(const QString &value)
{
    QString escaped = value;
    escaped.replace(u'\'', QStringLiteral("''"));
    return escaped;
}

QString sqlQuoted(const QString &value)
{
    return u'\'' + sqlEscape(value) + u'\'';
}

QString sqlIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}
