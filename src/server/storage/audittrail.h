#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace storage {

// Who makes the changes of a connection, as the server knows them (never
// as a client says).
struct AuditActor
{
    QString user;
    QString computer;
    QString address;
};

// One committed change to an account set, or an event of its trail (a
// restore, a new chain). Each record's hash covers its content and the hash
// of the record before it, so an edit anywhere breaks every later one.
struct AuditRecord
{
    qint64 id = 0;
    // Records of one commit share it.
    qint64 batch = 0;
    QString at;
    QString user;
    QString computer;
    QString address;
    QString table;
    QString key;
    // "insert", "update", "delete" or an event ("restore", "chain").
    QString kind;
    // JSON: for an update column -> [old, new]; for an insert or delete the
    // row's columns; for an event what it names.
    QString changes;
    QString previous;
    QString hash;
};

// What a reader asks of the trail; empty fields do not filter.
struct AuditFilter
{
    QString from; // yyyy-MM-dd
    QString to;
    QString user;
    QString computer;
    QString table;
    QString key;
    qint64 batch = 0;
    int limit = 10000;
};

// The result of walking a chain from its start.
struct AuditCheck
{
    bool ok = true;
    qint64 count = 0;
    QString last;
    // The first record whose hash does not hold, 0 when none.
    qint64 broken = 0;
};

// How far a trail is chained where records are numbered as they commit and
// chained after (PostgreSQL): the chain's end, and a horizon: once every
// transaction open when it was set has ended, a number up to horizonId that
// no record has will never have one.
struct AuditSeal
{
    qint64 lastId = 0;
    QString lastHash;
    qint64 horizonId = 0;
    qint64 horizonXmax = 0;
};

namespace audit {

// The table of the trail in every account set; client statements can
// neither read nor write it.
inline const char *table() { return "asset_audit"; }
// The hash before the first record of a chain.
QString chainStart();
// SHA-256 (hex) of the record's content and its `previous`.
QString hashOf(const AuditRecord &record);
// Walks `records` (in id order, a whole chain) and checks every link.
// Records not chained yet may only follow the chained ones.
AuditCheck check(const QList<AuditRecord> &records);
// Chains `records` (numbered after seal.lastId, in id order) onto `seal`,
// passing over a missing number only when `horizonPassed` and it is at most
// seal.horizonId, and over records already chained onto it (a copied trail).
// Returns the records it chained; `seal` ends at the last one. `blocked` is
// set when it stopped at a missing number.
QList<AuditRecord> chainOnto(AuditSeal &seal, const QList<AuditRecord> &records, bool horizonPassed, bool *blocked);
// A blob as the trail shows it, not its bytes.
QString blobText(qsizetype size);
// The trail table's columns in the order `fromRow` reads them.
const char *columns();
// A record from a row of those columns, each as text.
AuditRecord fromRow(const QStringList &row);

} // namespace audit

// The chain an account-set file (a backup) carries, checked; an empty chain
// when it has none.
AuditCheck auditTrailOfFile(const QString &path);
// Every record of that chain, oldest first.
QList<AuditRecord> auditRecordsOfFile(const QString &path);

} // namespace storage
