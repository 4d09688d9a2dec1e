#pragma once

#include <QList>
#include <QString>

#include "database.h"

// Which user may write what: for each table the rights of the screens that
// write it, with the kinds of statement each makes and, for updates, the
// columns it changes. The server checks every client write against this one
// map, on every provider and backend; the client's own right tests only
// choose the message.
class WriteRights
{
public:
    // Any signed-in user may make the write (document numbers).
    static constexpr int AnySignedIn = 0;

    // A user without rights (also one deleted while signed in: document
    // numbers are still written).
    WriteRights() = default;
    // A user's rights string (YH.YHQX) and name.
    WriteRights(QString rights, QString userName);

    // As the client reads YHQX: "0" refuses, any other character grants, and
    // a position past the text grants only to admin.
    bool holds(int position) const;
    const QString &userName() const { return m_userName; }
    // `database`: storage::Store::Master, Store::Log or an account set.
    // `column`: the column an update changes (asked once for each); empty
    // for inserts and deletes. An update without a column is allowed only
    // to rights that may change every column.
    bool mayWrite(int database, const QString &table, storage::WriteKind kind, const QString &column = {}) const;

    // The rights that allow the write; empty when nobody may make it.
    static QList<int> rightsFor(int database, const QString &table, storage::WriteKind kind,
                                const QString &column = {});

private:
    QString m_rights;
    QString m_userName;
};
