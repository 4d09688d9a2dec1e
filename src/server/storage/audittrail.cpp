/*
 * Links audit records into a hash chain and checks it. hashOf digests a record's fields together
 * with the hash before it, and check walks a whole chain from chainStart, stopping at the first
 * link that fails. chainOnto hashes unchained records onto an AuditSeal's end and updates the seal
 * in place, so the next call continues where the last one stopped.
 */
#include "audittrail.h"

#include <QByteArray>

#include <openssl/evp.h>

#include <memory>
#include <new>
#include <utility>

namespace storage::audit {

QString chainStart()
{
    // Sixty-four zeros, as long as a hex SHA-256, so the first record's previous has the same
    // shape as every later one.
    return QString(64, u'0');
}

QString hashOf(const AuditRecord &record)
{
    // Fields apart by a separator no text of theirs holds; fed one by one
    // rather than joined first, to OpenSSL's SHA-256 rather than Qt's (a
    // month's run hashes a hundred thousand records).
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // A context that cannot be made or started is reported as an allocation failure.
    if (!context || !EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr))
        throw std::bad_alloc();
    const QString fields[] = {record.previous, QString::number(record.batch), record.at,    record.user,
                              record.computer, record.address, record.table, record.key,
                              record.kind,     record.changes};
    bool first = true;
    for (const QString &field : fields) {
        // std::exchange returns the old value, so the separator goes only between fields: fields a
        // and b hash as a, separator, b.
        if (!std::exchange(first, false))
            EVP_DigestUpdate(context.get(), "\x1f", 1);
        const QByteArray utf8 = field.toUtf8();
        EVP_DigestUpdate(context.get(), utf8.constData(), size_t(utf8.size()));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    return QString::fromLatin1(QByteArray::fromRawData(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

AuditCheck check(const QList<AuditRecord> &records)
{
    AuditCheck result;
    QString previous = chainStart();
    qint64 firstUnchained = 0;
    for (const AuditRecord &record : records) {
        // Committed moments ago, behind a transaction still committing.
        if (record.hash.isEmpty() && record.previous.isEmpty()) {
            // Only the first gap is kept; it is the record blamed if a chained record comes after
            // it.
            if (!firstUnchained)
                firstUnchained = record.id;
            continue;
        }
        // A chained record after an unchained one also breaks the chain, blamed on the gap: with
        // ids 1 and 2 chained, 3 not, and 4 chained, broken is 3.
        if (firstUnchained || record.previous != previous || hashOf(record) != record.hash) {
            result.ok = false;
            result.broken = firstUnchained ? firstUnchained : record.id;
            return result;
        }
        previous = record.hash;
        ++result.count;
    }
    // Unchained records at the end leave ok true; count and last cover only the chained records.
    result.last = previous;
    return result;
}

QList<AuditRecord> chainOnto(AuditSeal &seal, const QList<AuditRecord> &records, bool horizonPassed, bool *blocked)
{
    QList<AuditRecord> chained;
    *blocked = false;
    for (AuditRecord record : records) {
        const bool next = record.id == seal.lastId + 1;
        // With lastId 4, record 7 is taken only when horizonPassed and horizonId is at least 6, so
        // numbers 5 and 6 are passed over as never coming.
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
        // Records that were already chained still move the seal forward, but they are not
        // returned.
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
