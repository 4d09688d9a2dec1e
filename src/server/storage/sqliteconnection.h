#pragma once

#include "database.h"

struct sqlite3;

namespace storage {

// Connection to one SQLite file, configured for many clients at once:
// WAL journal, synchronous commits, writers wait for each other.
class SqliteConnection : public Connection
{
public:
    SqliteConnection(const QString &path, OpenMode mode);
    ~SqliteConnection() override;

    void query(const QString &sql, RowSink &sink) override;
    qint64 execute(const QString &sql) override;
    qint64 executeWithBlob(const QString &sql, const QString &parameter,
                           const QByteArray &value) override;
    bool setBlobOfFirstRow(const QString &select, const QString &column,
                           const QByteArray &value) override;
    void executeScript(const QString &sql) override;
    void beginTransaction() override;
    void commitTransaction() override;
    void rollbackTransaction() override;
    bool inTransaction() const override;

    sqlite3 *handle() const { return m_db; }

private:
    static int authorize(void *self, int action, const char *first, const char *second,
                         const char *database, const char *trigger);
    void runTrusted(const char *sql);
    [[noreturn]] void fail(int code);

    sqlite3 *m_db = nullptr;
    QString m_refusal;
    bool m_trusted = false;
};

} // namespace storage
