/*
 * Builds statements that cover many rows, ChunkRows at a time. insertRows joins ready literals
 * into one insert per chunk. forKeyChunks and selectByKeys put a quoted key list in place of %1
 * for each chunk. literal turns a stored value into the text these statements expect. Every
 * statement runs through the ClientDataSet the caller passes.
 */
#include "importbatchsql.h"

#include <QDate>

#include "amount.h"
#include "clientdataset.h"
#include "datetext.h"
#include "sqlroutines.h"

namespace importbatchsql {

namespace {

// Quotes up to count keys starting at from, stopping at the end of the list: with 300 keys and
// from = 250 it gives 50 keys.
QString keyList(const QStringList &keys, qsizetype from, qsizetype count)
{
    QStringList quoted;
    quoted.reserve(count);
    for (qsizetype i = from; i < from + count && i < keys.size(); ++i)
        quoted << sqlQuoted(keys.at(i));
    return u'(' + quoted.join(u',') + u')';
}

} // namespace

void insertRows(ClientDataSet &query, const QString &table, const QStringList &columns,
                const QList<QStringList> &literalRows, const std::function<void(int)> &done)
{
    const QString head = QStringLiteral("insert into ") + table + u'(' + columns.join(u',') + QStringLiteral(") values ");
    // 600 rows run three inserts of 250, 250 and 100 rows, and done hears 250, 250 and then 100.
    for (qsizetype from = 0; from < literalRows.size(); from += ChunkRows) {
        QStringList values;
        const qsizetype to = std::min(from + ChunkRows, literalRows.size());
        for (qsizetype i = from; i < to; ++i)
            values << u'(' + literalRows.at(i).join(u',') + u')';
        ExecSql(query, head + values.join(u','));
        if (done)
            done(int(to - from));
    }
}

void forKeyChunks(ClientDataSet &query, const QString &statement, const QStringList &keys)
{
    // An empty key list runs no statement.
    for (qsizetype from = 0; from < keys.size(); from += ChunkRows)
        ExecSql(query, statement.arg(keyList(keys, from, ChunkRows)));
}

void selectByKeys(ClientDataSet &query, const QString &select, const QStringList &keys,
                  const std::function<void(const QVariantMap &)> &row)
{
    for (qsizetype from = 0; from < keys.size(); from += ChunkRows) {
        OpenSql(query, select.arg(keyList(keys, from, ChunkRows)));
        for (query.first(); !query.eof(); query.next())
            row(query.rowMap());
    }
    // The query is closed after the last chunk, and also when there were no keys at all.
    query.close();
}

QString literal(const QVariant &value)
{
    // A null value gives the unquoted word NULL, whatever its type.
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Doubles and floats are written in the same number form as amounts.
        return amount::sqlNumber(value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QDate:
        return sqlQuoted(datetext::date(value.toDate()));
    case QMetaType::QDateTime:
        return sqlQuoted(datetext::dateTime(value.toDateTime()));
    // Any other type, strings included, is written as quoted text.
    default:
        return sqlQuoted(value.toString());
    }
}

} // namespace importbatchsql
