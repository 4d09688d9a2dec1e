#pragma once

#include <QFile>
#include <QMutex>
#include <QString>

#include <atomic>

// Where client statements are recorded: slow ones in the server log, and
// every one in the trace file when the operator asked for it (--trace-sql).
// Safe to use from any session thread.
class StatementLog
{
public:
    explicit StatementLog(qint64 slowMs) : m_slowMs(slowMs) {}

    // Opens (appends to) the trace file; false with *error when it cannot.
    bool openTrace(const QString &path, QString *error);
    void record(quint64 connection, const QString &sql, qint64 elapsedMs);

private:
    const qint64 m_slowMs;
    QMutex m_mutex;
    QFile m_trace;
    // Read without the mutex: without a trace, sessions never wait for each other here.
    std::atomic<bool> m_tracing = false;
};
