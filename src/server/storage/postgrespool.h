#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QWaitCondition>

#include <deque>
#include <memory>
#include <vector>

#include "statementwaiter.h"

struct pg_conn;

namespace storage {

// One session of the PostgreSQL server and what it keeps between the
// statements of whichever connection holds it.
struct PostgresBackend
{
    PostgresBackend() = default;
    PostgresBackend(const PostgresBackend &) = delete;
    PostgresBackend &operator=(const PostgresBackend &) = delete;
    ~PostgresBackend();

    struct Prepared
    {
        QByteArray name; // empty: the statement runs as written
        quint64 lastUse = 0;
    };

    pg_conn *conn = nullptr;
    // The role and search path last set (empty: not known).
    QByteArray settings;
    // Prepared statements by settings and parameterized text.
    QHash<QByteArray, Prepared> prepared;
    quint64 uses = 0;
    quint64 preparedCount = 0;
};

// The sessions of the PostgreSQL server that the server's connections share:
// a connection holds one for a statement, or while its transaction is open.
// At the limit a statement waits for one given back (and opens one more if
// none comes within a second); a transaction never waits, since another
// holder may be waiting for it. Idle ones are kept up to the limit.
// Thread-safe.
class PostgresPool
{
public:
    PostgresPool(QByteArray conninfo, int limit);

    // An idle session, a new one, or the first given back. Throws
    // DatabaseError when a new one cannot be opened.
    std::unique_ptr<PostgresBackend> take(bool forTransaction);
    // An idle session for a statement, or null: never waits, never opens
    // one. At the limit (*full) `wake` is called, once, when one is given
    // back, unless forgotten first.
    std::unique_ptr<PostgresBackend> takeIdle(const StatementWaiter::Wake &wake, bool *full);
    void forget(const StatementWaiter::Wake &wake);
    // Tells this pool from any other, even one made where it was.
    quint64 serial() const { return m_serial; }
    // Whether a select is quick: only such ones are sent down a loop's
    // pipeline, where each waits for all sent before it. One becomes quick
    // when it runs the usual way in under `QuickMicros`, and stops being so
    // when a run takes `SlowMicros` or more (a busy machine slows a quick
    // one now and then: it should not go back and forth).
    bool isQuick(const QByteArray &key) const;
    void noteRun(const QByteArray &key, qint64 micros, bool pipelined);
    static constexpr qint64 QuickMicros = 5000;
    static constexpr qint64 SlowMicros = 50000;
    // Back from a holder; null when the holder dropped a broken one.
    void give(std::unique_ptr<PostgresBackend> backend, bool forTransaction);
    // A new session to the server (encoding set), or throws.
    static std::unique_ptr<PostgresBackend> open(const QByteArray &conninfo);
    // Settings every new session runs first (temp_file_limit); a refused
    // one is kept out and told by setupRefusal().
    void setSessionSetup(QByteArray sql);
    QString setupRefusal() const;

private:
    QByteArray m_conninfo;
    int m_limit;
    void applySetup(PostgresBackend &backend);

    mutable QMutex m_mutex;
    QWaitCondition m_given;
    std::vector<std::unique_ptr<PostgresBackend>> m_idle;
    // Statements on event loops waiting for a session, first come first told.
    std::deque<StatementWaiter::Wake> m_waking;
    const quint64 m_serial;
    QHash<QByteArray, bool> m_quick;
    int m_statements = 0;
    QByteArray m_setup;
    QString m_setupRefusal;
};

} // namespace storage
