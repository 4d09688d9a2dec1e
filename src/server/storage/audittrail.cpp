#include "audittrail.h"

#include <QCryptographicHash>

#include <utility>

namespace storage::audit {

QString chainStart()
{
    return QString(64, u'0');
}

QString hashOf(const AuditRecord &record)
{
    // Fields apart by a separator no text of theirs holds; fed one by one
    // rather than joined first (a month's run hashes a hundred thousand).
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QString fields[] = {record.previous, QString::number(record.batch), record.at,    record.user,
                              record.computer, record.address, record.table, record.key,
                              record.kind,     record.changes};
    bool first = true;
    for (const QString &field : fields) {
        if (!std::exchange(first, false))
            hash.addData(QByteArrayView("\x1f", 1));
        hash.addData(field.toUtf8());
    }
    return QString::fromLatin1(hash.result().toHex());
}

AuditCheck check(const QList<AuditRecord> &records)
{
    AuditCheck result;
    QString previous = chainStart();
    qint64 firstUnchained = 0;
    for (const AuditRecord &record : records) {
        // Committed moments ago, behind a transaction still committing.
        if (record.hash.isEmpty() && record.previous.isEmpty()) {
            if (!firstUnchained)
                firstUnchained = record.id;
            continue;
        }
        if (firstUnchained || record.previous != previous || hashOf(record) != record.hash) {
            result.ok = false;
            result.broken = firstUnchained ? firstUnchained : record.id;
            return result;
        }
        previous = record.hash;
        ++result.count;
    }
    result.last = previous;
    return result;
}

QList<AuditRecord> chainOnto(AuditSeal &seal, const QList<AuditRecord> &records, bool horizonPassed, bool *blocked)
{
    QList<AuditRecord> chained;
    *blocked = false;
    for (AuditRecord record : records) {
        const bool next = record.id == seal.lastId + 1;
        if (!next && !(horizonPassed && record.id - 1 <= seal.horizonId)) {
            *blocked = true;
            break;
        }
        if (!record.hash.isEmpty()) {
            // Chained already: followed as it is; a link that does not hold
            // is left for the check to name.
            if (record.previous != seal.lastHash)
                break;
        } else {
            record.previous = seal.lastHash;
            record.hash = hashOf(record);
            chained.append(record);
        }
        seal.lastId = record.id;
        seal.lastHash = record.hash;
    }
    return chained;
}

QString blobText(qsizetype size)
{
    return QStringLiteral("<图片 %1 字节>").arg(size);
}

const char *columns()
{
    return "id, batch, at, user_name, computer, address, table_name, row_key, kind, changes, previous, hash";
}

AuditRecord fromRow(const QStringList &row)
{
    AuditRecord record;
    record.id = row.value(0).toLongLong();
    record.batch = row.value(1).toLongLong();
    record.at = row.value(2);
    record.user = row.value(3);
    record.computer = row.value(4);
    record.address = row.value(5);
    record.table = row.value(6);
    record.key = row.value(7);
    record.kind = row.value(8);
    record.changes = row.value(9);
    record.previous = row.value(10);
    record.hash = row.value(11);
    return record;
}

} // namespace storage::audit
