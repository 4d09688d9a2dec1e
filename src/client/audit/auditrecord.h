#pragma once

#include <QList>
#include <QString>

class RemoteClient;

// What the server's audit trail holds about one committed change of a row,
// as AuditTrail returns it.
struct AuditRecord
{
    qint64 id = 0;
    QString at; // yyyy-MM-dd hh:mm:ss, the server's clock
    QString user;
    QString computer;
    QString address;
    QString table;
    QString key;
    QString kind;    // insert, update, delete, or an event (restore, chain ...)
    QString changes; // JSON text, see auditchanges.h
    QString cause;   // "TABLE/KEY" of the document written in the same commit
    QString hash;
};

// The records asked for; empty texts and invalid dates do not filter.
struct AuditFilter
{
    QString from; // yyyy-MM-dd, inclusive
    QString to;
    QString user;
    QString computer;
    QString table;
    QString key;
    int limit = 0; // 0: the server's default
};

// The chain checked from the first record on.
struct AuditCheck
{
    bool ok = false;
    qint64 count = 0;
    QString last;
    qint64 broken = 0; // id of the first record whose hash fails
};

namespace audit {

// Throws RemoteError with the server's message (a right missing, a filter
// it refuses); ConnectionLost as any call.
QList<AuditRecord> trail(RemoteClient &connection, const AuditFilter &filter);
AuditCheck verify(RemoteClient &connection);

} // namespace audit
