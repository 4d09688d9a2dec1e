/*
 * Shares PostgreSQL sessions among threads under one mutex. take returns an idle session or opens
 * a new one, and give puts it back, closing any beyond limit idle ones. Statement holders count
 * against the limit, but transaction holders do not. takeIdle serves callers that must not block:
 * they register a wake, and each give calls the oldest one. The pool also remembers whether keyed
 * selects ran quickly, and holds a setup statement that each newly opened session runs.
 */
#include "postgrespool.h"

#include <QDeadlineTimer>

#include <atomic>

#include <libpq-fe.h>

#include "database.h"

namespace storage {

namespace {

// Drops notices so libpq does not print them to stderr.
void ignoreNotice(void *, const char *) {}

// How long a statement waits at the limit before it opens a session over it.
constexpr int OverflowAfterMs = 1000;

} // namespace

PostgresBackend::~PostgresBackend()
{
    // Closing ends the session: PostgreSQL rolls back what is still open.
    PQfinish(conn);
}

namespace {
// Gives each pool a distinct serial number from 1 up; ofThisThread keys its per-thread pipelines
// by it.
std::atomic<quint64> pools{0};
// Selects whose speed a pool remembers.
constexpr qsizetype MaxQuickKnown = 4096;
} // namespace

PostgresPool::PostgresPool(QByteArray conninfo, int limit)
    : m_conninfo(std::move(conninfo)), m_limit(limit), m_serial(++pools)
{
}

bool PostgresPool::isQuick(const QByteArray &key) const
{
    const QMutexLocker lock(&m_mutex);
    // A key never noted reads as not quick.
    return m_quick.value(key);
}

void PostgresPool::noteRun(const QByteArray &key, qint64 micros, bool pipelined)
{
    const QMutexLocker lock(&m_mutex);
    // Clears the whole cache at the cap instead of evicting entries, which keeps memory bounded.
    // The latest run of a key overwrites its earlier verdict.
    if (m_quick.size() >= MaxQuickKnown)
        m_quick.clear();
    m_quick.insert(key, micros < (pipelined ? SlowMicros : QuickMicros));
}

std::unique_ptr<PostgresBackend> PostgresPool::open(const QByteArray &conninfo)
{
    auto backend = std::make_unique<PostgresBackend>();
    backend->conn = PQconnectdb(conninfo.constData());
    // When open throws, backend is destroyed and its destructor closes the failed connection.
    if (PQstatus(backend->conn) != CONNECTION_OK)
        throw DatabaseError(QStringLiteral("无法连接数据库: %1").arg(QString::fromUtf8(PQerrorMessage(backend->conn)).trimmed()));
    PQsetNoticeProcessor(backend->conn, &ignoreNotice, nullptr);
    PGresult *result = PQexec(backend->conn, "SET client_encoding = 'UTF8'");
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    if (!ok)
        throw DatabaseError(QStringLiteral("无法连接数据库: %1").arg(QString::fromUtf8(PQerrorMessage(backend->conn)).trimmed()));
    return backend;
}

std::unique_ptr<PostgresBackend> PostgresPool::take(bool forTransaction)
{
    {
        QMutexLocker lock(&m_mutex);
        // A statement waits a moment at the limit, then opens one more: the
        // holders may be waiting for what its caller holds (rows it locked).
        QDeadlineTimer patience(OverflowAfterMs);
        // The loop re-checks after each wake, since another thread may have taken the freed
        // session. After OverflowAfterMs it goes on anyway, so a holder waiting on rows this
        // caller locked cannot deadlock it.
        while (!forTransaction && m_idle.empty() && m_statements >= m_limit) {
            if (!m_given.wait(&m_mutex, patience))
                break;
        }
        // The count rises before the lock is released, so other threads see the slot as taken
        // while the connection is opened outside the lock.
        if (!forTransaction)
            ++m_statements;
        if (!m_idle.empty()) {
            std::unique_ptr<PostgresBackend> backend = std::move(m_idle.back());
            m_idle.pop_back();
            return backend;
        }
    }
    try {
        std::unique_ptr<PostgresBackend> backend = open(m_conninfo);
        // Only new sessions run the setup; idle ones ran it when they were opened.
        applySetup(*backend);
        return backend;
    } catch (...) {
        // Undoes the count and passes the turn to a waiter before the error goes on.
        give(nullptr, forTransaction);
        throw;
    }
}

std::unique_ptr<PostgresBackend> PostgresPool::takeIdle(const StatementWaiter::Wake &wake, bool *full)
{
    const QMutexLocker lock(&m_mutex);
    *full = m_idle.empty() && m_statements >= m_limit;
    if (*full && wake)
        m_waking.push_back(wake);
    // An idle session still stays here while the count is at or over the limit, as it is after an
    // overflow in take.
    if (m_idle.empty() || m_statements >= m_limit)
        return nullptr;
    ++m_statements;
    std::unique_ptr<PostgresBackend> backend = std::move(m_idle.back());
    m_idle.pop_back();
    return backend;
}

void PostgresPool::forget(const StatementWaiter::Wake &wake)
{
    const QMutexLocker lock(&m_mutex);
    // Removes every registered wake equal to this one, so a caller that gave up is not called.
    std::erase(m_waking, wake);
}

void PostgresPool::setSessionSetup(QByteArray sql)
{
    const QMutexLocker lock(&m_mutex);
    m_setup = std::move(sql);
    m_setupRefusal.clear();
}

QString PostgresPool::setupRefusal() const
{
    const QMutexLocker lock(&m_mutex);
    return m_setupRefusal;
}

void PostgresPool::applySetup(PostgresBackend &backend)
{
    QByteArray setup;
    {
        const QMutexLocker lock(&m_mutex);
        // Copies the setup under the lock but runs it outside, so the network round trip never
        // holds other threads back.
        setup = m_setup;
    }
    if (setup.isEmpty())
        return;
    PGresult *result = PQexec(backend.conn, setup.constData());
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    if (ok)
        return;
    // Only a superuser, or a role granted SET on the parameter, may set it:
    // the sessions go on without it and the server says so.
    const QMutexLocker lock(&m_mutex);
    m_setupRefusal = QString::fromUtf8(PQerrorMessage(backend.conn)).trimmed();
    // Clearing the setup means later sessions do not retry it.
    m_setup.clear();
}

void PostgresPool::give(std::unique_ptr<PostgresBackend> backend, bool forTransaction)
{
    std::unique_ptr<PostgresBackend> closing;
    StatementWaiter::Wake waking;
    {
        const QMutexLocker lock(&m_mutex);
        if (!forTransaction)
            --m_statements;
        // A null backend only releases a count, which is how a closed pipeline gives its session
        // back.
        if (backend && int(m_idle.size()) < m_limit)
            m_idle.push_back(std::move(backend));
        else
            closing = std::move(backend);
        if (!m_waking.empty()) {
            waking = std::move(m_waking.front());
            m_waking.pop_front();
        }
    }
    // closing is destroyed, and waking called, only after the lock is released, so a wake that
    // re-enters the pool does not deadlock on the mutex.
    m_given.wakeOne();
    if (waking)
        (*waking)();
}

} // namespace storage
