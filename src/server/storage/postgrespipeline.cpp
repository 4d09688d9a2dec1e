#include "postgrespipeline.h"

#include <libpq-fe.h>

#include <algorithm>
#include <utility>
#include <unordered_map>

namespace storage {

namespace {
// Prepared statements a pipeline's session keeps before it is retired.
constexpr quint64 MaxPrepared = 200;
} // namespace

PostgresPipeline::PostgresPipeline(std::shared_ptr<PostgresPool> pool, std::unique_ptr<PostgresBackend> backend)
    : m_pool(std::move(pool)), m_backend(std::move(backend)), m_thread(std::make_unique<QObject>())
{
    if (!PQenterPipelineMode(m_backend->conn))
        m_broken = true;
}

PostgresPipeline::~PostgresPipeline()
{
    // Closed, not given back idle: it is in pipeline mode with statements
    // of its own. The pool counts it as given back.
    m_pool->give(nullptr, false);
}

PostgresPipeline *PostgresPipeline::ofThisThread(const std::shared_ptr<PostgresPool> &pool)
{
    // Kept for the thread's life; a session it holds ends with the thread.
    thread_local std::unordered_map<quint64, std::unique_ptr<PostgresPipeline>> pipelines;
    std::unique_ptr<PostgresPipeline> &pipeline = pipelines[pool->serial()];
    if (pipeline && pipeline->m_broken && pipeline->m_line.empty())
        pipeline.reset();
    if (!pipeline) {
        bool full = false;
        std::unique_ptr<PostgresBackend> backend = pool->takeIdle({}, &full);
        if (!backend)
            return nullptr;
        pipeline = std::make_unique<PostgresPipeline>(pool, std::move(backend));
    }
    if (pipeline->m_broken || PQstatus(pipeline->conn()) != CONNECTION_OK)
        return nullptr;
    return pipeline.get();
}

quint64 PostgresPipeline::enter(StatementWaiter::Wake wake)
{
    m_line.push_back({++m_tickets, std::move(wake), false, m_openBatch});
    return m_tickets;
}

void PostgresPipeline::syncSoon()
{
    if (m_syncPending)
        return;
    // Alone in line: nothing to wait for, and a turn of the loop saved.
    if (m_line.size() == 1) {
        syncNow();
        return;
    }
    m_syncPending = true;
    QMetaObject::invokeMethod(m_thread.get(), [this] { syncNow(); }, Qt::QueuedConnection);
}

void PostgresPipeline::syncNow()
{
    m_syncPending = false;
    if (m_line.empty())
        return;
    m_line.back().closesBatch = true;
    ++m_openBatch;
    if (!PQpipelineSync(conn()))
        m_broken = true;
}

bool PostgresPipeline::closesBatch(quint64 ticket) const
{
    return isTurnOf(ticket) && m_line.front().closesBatch;
}

void PostgresPipeline::leave(quint64 ticket)
{
    const auto it = std::find_if(m_line.begin(), m_line.end(), [ticket](const Ticket &t) { return t.number == ticket; });
    if (it == m_line.end())
        return;
    const bool wasFirst = it == m_line.begin();
    m_line.erase(it);
    // Every statement that could rely on a failed batch has read its answers.
    if (m_line.empty())
        m_failedBatches.clear();
    if (wasFirst && !m_line.empty() && m_line.front().wake)
        (*m_line.front().wake)();
}

quint64 PostgresPipeline::batchOf(quint64 ticket) const
{
    const auto it = std::find_if(m_line.begin(), m_line.end(), [ticket](const Ticket &t) { return t.number == ticket; });
    return it == m_line.end() ? 0 : it->batch;
}

void PostgresPipeline::noteBatchFailed(quint64 batch)
{
    m_failedBatches.insert(batch);
    if (settings.batch == batch)
        settings = {};
    // A prepare before the failure stays, one after it was skipped: which,
    // is not known, so each is made again under a new name.
    for (auto it = prepared.begin(); it != prepared.end();) {
        if (it->batch == batch)
            it = prepared.erase(it);
        else
            ++it;
    }
}

QByteArray PostgresPipeline::nextName()
{
    if (++m_names >= MaxPrepared)
        m_broken = true;
    return "asset_q" + QByteArray::number(m_names);
}

} // namespace storage
