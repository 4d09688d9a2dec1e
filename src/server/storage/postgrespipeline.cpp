#include "postgrespipeline.h"

#include <libpq-fe.h>

#include <algorithm>
#include <unordered_map>

namespace storage {

PostgresPipeline::PostgresPipeline(std::unique_ptr<PostgresBackend> backend) : m_backend(std::move(backend))
{
    if (!PQenterPipelineMode(m_backend->conn))
        m_broken = true;
}

PostgresPipeline::~PostgresPipeline() = default;

PostgresPipeline *PostgresPipeline::ofThisThread(PostgresPool &pool)
{
    // Kept for the thread's life; a session it holds ends with the thread.
    thread_local std::unordered_map<quint64, std::unique_ptr<PostgresPipeline>> pipelines;
    std::unique_ptr<PostgresPipeline> &pipeline = pipelines[pool.serial()];
    if (pipeline && pipeline->m_broken && pipeline->m_line.empty())
        pipeline.reset();
    if (!pipeline) {
        bool full = false;
        std::unique_ptr<PostgresBackend> backend = pool.takeIdle({}, &full);
        if (!backend)
            return nullptr;
        pipeline = std::make_unique<PostgresPipeline>(std::move(backend));
    }
    if (pipeline->m_broken || PQstatus(pipeline->conn()) != CONNECTION_OK)
        return nullptr;
    return pipeline.get();
}

quint64 PostgresPipeline::enter(StatementWaiter::Wake wake)
{
    m_line.push_back({++m_tickets, std::move(wake)});
    return m_tickets;
}

void PostgresPipeline::leave(quint64 ticket)
{
    const auto it = std::find_if(m_line.begin(), m_line.end(), [ticket](const Ticket &t) { return t.number == ticket; });
    if (it == m_line.end())
        return;
    const bool wasFirst = it == m_line.begin();
    m_line.erase(it);
    if (wasFirst && !m_line.empty() && m_line.front().wake)
        (*m_line.front().wake)();
}

QByteArray PostgresPipeline::nextName()
{
    return "asset_q" + QByteArray::number(++m_names);
}

} // namespace storage
