#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace storage {

// A SQLite file the server reads or writes as a file (restore checks,
// exchanging account sets with PostgreSQL), not as a client database:
// no authorizer, no policy. Throws DatabaseError.
class SqliteFile
{
public:
    // `foreign`: a file from elsewhere; its schema may call no function and
    // nothing may write the schema.
    SqliteFile(const QString &path, int flags, bool foreign = false);
    ~SqliteFile();
    SqliteFile(const SqliteFile &) = delete;
    SqliteFile &operator=(const SqliteFile &) = delete;

    void exec(const QString &sql);
    // Every row of `sql`, each value as text.
    QList<QStringList> rows(const QString &sql);
    // The tables the file holds, without the engine's own.
    QStringList tables();
    sqlite3 *get() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
};

} // namespace storage
