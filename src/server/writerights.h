#pragma once

#include <QList>
#include <QString>

#include "database.h"

// Which user may write which table: the rights of the screens that write
// it. The server checks every client write against this one map, on every
// provider and backend; the client's own right tests only choose the message.
class WriteRights
{
public:
    // Any signed-in user may make the write (document numbers, log rows).
    static constexpr int AnySignedIn = 0;

    // A user without rights (also one deleted while signed in: the log row
    // of that deletion and document numbers are still written).
    WriteRights() = default;
    // A user's rights string (YH.YHQX) and name.
    WriteRights(QString rights, QString userName);

    // As the client reads YHQX: "0" refuses, any other character grants, and
    // a position past the text grants only to admin.
    bool holds(int position) const;
    // `database`: storage::Store::Master, Store::Log or an account set.
    bool mayWrite(int database, const QString &table, storage::WriteKind kind) const;

    // The rights that allow the write; empty when nobody may make it.
    static QList<int> rightsFor(int database, const QString &table, storage::WriteKind kind);

private:
    QString m_rights;
    QString m_userName;
};
