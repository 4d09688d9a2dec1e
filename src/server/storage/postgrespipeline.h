#pragma once

#include <QByteArray>
#include <QHash>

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
    explicit PostgresPipeline(std::unique_ptr<PostgresBackend> backend);
    ~PostgresPipeline();
    PostgresPipeline(const PostgresPipeline &) = delete;
    PostgresPipeline &operator=(const PostgresPipeline &) = delete;

    // The loop thread's pipeline of `pool`: null when it has none and no
    // idle session to make one of, or while a broken one still has tickets.
    static PostgresPipeline *ofThisThread(PostgresPool &pool);

    pg_conn *conn() const { return m_backend->conn; }
    // The session failed: statements still in line read their failure,
    // and the next ones go elsewhere until a new pipeline is made.
    void markBroken() { m_broken = true; }

    quint64 enter(StatementWaiter::Wake wake);
    bool isTurnOf(quint64 ticket) const { return !m_line.empty() && m_line.front().number == ticket; }
    // Done with its answers: the next in line is woken.
    void leave(quint64 ticket);

    // The role and search path last sent (empty: not known).
    QByteArray settings;
    // Prepared statement names by settings and parameterized text.
    QHash<QByteArray, QByteArray> prepared;
    QByteArray nextName();

private:
    struct Ticket
    {
        quint64 number = 0;
        StatementWaiter::Wake wake;
    };

    std::unique_ptr<PostgresBackend> m_backend;
    std::deque<Ticket> m_line;
    quint64 m_tickets = 0;
    quint64 m_names = 0;
    bool m_broken = false;
};

} // namespace storage
