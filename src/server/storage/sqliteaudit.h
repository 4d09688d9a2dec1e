#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "audittrail.h"

struct sqlite3;

namespace storage {

class AuditStatement;

// The audit trail of one SQLite connection to an account set: the row
// changes the engine reports before it makes them (pre-update hook), kept
// until the transaction commits and then written as chained records in the
// same transaction. A statement that fails takes its changes back.
class SqliteAudit
{
public:
    explicit SqliteAudit(sqlite3 *db);
    ~SqliteAudit();

    void setActor(const AuditActor &actor) { m_actor = actor; }
    const AuditActor &actor() const { return m_actor; }

    // From the pre-update hook of the connection's main database.
    void captured(int op, const char *table);
    // Where a statement's changes start, and dropping them after it failed.
    qsizetype mark() const { return qsizetype(m_pending.size()); }
    void dropFrom(qsizetype mark);
    void discard() { m_pending.clear(); }
    bool hasPending() const { return !m_pending.empty(); }
    // Writes the pending changes as records; inside the write transaction.
    void flush();
    // One event record (a restore, a new chain); inside a write transaction.
    void appendEvent(const QString &kind, const QString &changes);

    // The records `filter` asks for, oldest first; the whole chain for a check.
    QList<AuditRecord> records(const AuditFilter &filter);

private:
    struct Change
    {
        int op = 0;
        QString table;
        QList<QJsonValue> before;
        QList<QJsonValue> after;
    };
    struct Columns
    {
        QStringList names;
        QList<int> key; // positions of the primary key
    };

    QJsonValue value(int column, bool before) const;
    const Columns &columnsOf(const QString &table, qsizetype count);
    // The record a change becomes; false when it changed nothing.
    bool describe(const Change &change, AuditRecord *record);
    void append(AuditRecord record, QString *previous);
    static void write(AuditStatement &insert, const AuditRecord &record);
    QString lastHash(qint64 *lastId);
    AuditStatement &kept(std::unique_ptr<AuditStatement> &statement, const char *sql);

    sqlite3 *m_db;
    AuditActor m_actor;
    std::vector<Change> m_pending;
    QHash<QString, Columns> m_columns;
    std::unique_ptr<AuditStatement> m_insertStatement;
    std::unique_ptr<AuditStatement> m_lastStatement;
};

} // namespace storage
