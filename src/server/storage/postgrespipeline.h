#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>

#include <deque>
#include <memory>

#include "postgrespool.h"
#include "statementwaiter.h"

namespace storage {

// A session of the cluster that one event-loop thread keeps in libpq's
// pipeline mode: the quick selects of that loop's connections are sent on
// it one after another without waiting for each answer, and their answers
// read in the order sent. Each statement has a ticket: it reads its own
// answers when every earlier ticket has read theirs. Only its thread uses it.
class PostgresPipeline
{
public:
    PostgresPipeline(std::shared_ptr<PostgresPool> pool, std::unique_ptr<PostgresBackend> backend);
    ~PostgresPipeline();
    PostgresPipeline(const PostgresPipeline &) = delete;
    PostgresPipeline &operator=(const PostgresPipeline &) = delete;

    // The loop thread's pipeline of `pool`: null when it has none and no
    // idle session to make one of, or while a broken one still has tickets.
    static PostgresPipeline *ofThisThread(const std::shared_ptr<PostgresPool> &pool);

    pg_conn *conn() const { return m_backend->conn; }
    // The session failed, or has prepared enough: no new statement goes
    // down it, and it is made anew once those in line have read their answers.
    void markBroken() { m_broken = true; }

    quint64 enter(StatementWaiter::Wake wake);
    // The statements sent in this turn of the loop are closed by one sync,
    // sent (and with it all of them) when the turn ends; at once for one
    // alone in line.
    void syncSoon();
    // Whether `ticket`'s answers are followed by its batch's sync.
    bool closesBatch(quint64 ticket) const;
    bool isTurnOf(quint64 ticket) const { return !m_line.empty() && m_line.front().number == ticket; }
    // Done with its answers: the next in line is woken.
    void leave(quint64 ticket);

    // What a statement relies on an earlier one for: the role and search
    // path last sent (empty: not known), and the statements prepared (by
    // settings and parameterized text), each with the batch that sent it.
    struct Sent
    {
        QByteArray text;
        quint64 batch = 0;
    };
    Sent settings;
    QHash<QByteArray, Sent> prepared;
    // A name for one more prepared statement. Past a few hundred the
    // pipeline is retired (its session closed) and made anew, as a
    // pooled session forgets its least used ones.
    QByteArray nextName();
    // The statements up to a sync run as one implicit transaction: when one
    // fails, the settings made before it in its batch are rolled back and
    // those after it skipped. Statements of later batches relying on what
    // the batch sent read their answers and run the usual way.
    quint64 batchOf(quint64 ticket) const;
    void noteBatchFailed(quint64 batch);
    bool batchFailed(quint64 batch) const { return m_failedBatches.contains(batch); }

private:
    struct Ticket
    {
        quint64 number = 0;
        StatementWaiter::Wake wake;
        bool closesBatch = false;
        quint64 batch = 0;
    };

    void syncNow();

    std::shared_ptr<PostgresPool> m_pool;
    std::unique_ptr<PostgresBackend> m_backend;
    std::deque<Ticket> m_line;
    QSet<quint64> m_failedBatches;
    quint64 m_openBatch = 1;
    quint64 m_tickets = 0;
    quint64 m_names = 0;
    bool m_broken = false;
    bool m_syncPending = false;
    // Lives on the pipeline's thread: what is posted to it runs there.
    std::unique_ptr<QObject> m_thread;
};

} // namespace storage
