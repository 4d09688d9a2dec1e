/*
 * Wraps the server's AuditTrail and VerifyAudit calls. trail packs the filter's non-empty fields
 * into a CBOR map and turns each reply map into an AuditRecord; verify reads the chain check's
 * four fields. A missing or mistyped reply field becomes empty or zero rather than an error.
 */
#include "auditrecord.h"

#include <QCborArray>
#include <QCborMap>

#include "remoteclient.h"

namespace audit {

namespace {

void putText(QCborMap &map, const QString &name, const QString &value)
{
    // Trimmed, and dropped when blank, so a filter field of only spaces is sent as no filter at
    // all.
    const QString trimmed = value.trimmed();
    if (!trimmed.isEmpty())
        map.insert(name, trimmed);
}

QString text(const QCborMap &map, const QString &name)
{
    const QCborValue value = map.value(name);
    // Integers are accepted as text too, so a key the server sends as a number still arrives: 12
    // becomes "12".
    if (value.isString())
        return value.toString();
    if (value.isInteger())
        return QString::number(value.toInteger());
    return {};
}

} // namespace

QList<AuditRecord> trail(RemoteClient &connection, const AuditFilter &filter)
{
    QCborMap arguments;
    putText(arguments, QStringLiteral("from"), filter.from);
    putText(arguments, QStringLiteral("to"), filter.to);
    putText(arguments, QStringLiteral("user"), filter.user);
    putText(arguments, QStringLiteral("computer"), filter.computer);
    putText(arguments, QStringLiteral("table"), filter.table);
    putText(arguments, QStringLiteral("key"), filter.key);
    // A limit of zero or less is left out, so the server applies its default.
    if (filter.limit > 0)
        arguments.insert(QStringLiteral("limit"), filter.limit);

    // The filter map is the only argument; a reply that is no array gives an empty list.
    const QCborArray reply = connection.call(QStringLiteral("AuditTrail"), {arguments}).toArray();
    QList<AuditRecord> records;
    records.reserve(reply.size());
    for (const QCborValue &value : reply) {
        const QCborMap map = value.toMap();
        AuditRecord record;
        // A missing id reads as 0.
        record.id = map.value(QStringLiteral("id")).toInteger();
        record.at = text(map, QStringLiteral("at"));
        record.user = text(map, QStringLiteral("user"));
        record.computer = text(map, QStringLiteral("computer"));
        record.address = text(map, QStringLiteral("address"));
        record.table = text(map, QStringLiteral("table"));
        record.key = text(map, QStringLiteral("key"));
        record.kind = text(map, QStringLiteral("kind"));
        record.changes = text(map, QStringLiteral("changes"));
        record.cause = text(map, QStringLiteral("cause"));
        record.hash = text(map, QStringLiteral("hash"));
        records.append(record);
    }
    return records;
}

AuditCheck verify(RemoteClient &connection)
{
    const QCborMap reply = connection.call(QStringLiteral("VerifyAudit")).toMap();
    AuditCheck check;
    check.ok = reply.value(QStringLiteral("ok")).toBool();
    check.count = reply.value(QStringLiteral("count")).toInteger();
    check.last = reply.value(QStringLiteral("last")).toString();
    check.broken = reply.value(QStringLiteral("broken")).toInteger();
    return check;
}

} // namespace audit
