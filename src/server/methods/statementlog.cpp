/*
 * Records each finished client statement. Slow ones go to the server log, shortened, and after a
 * successful openTrace every statement is appended to the trace file. The trace file is written
 * only under the mutex.
 */
#include "statementlog.h"

#include <QDateTime>

#include "serverlog.h"

namespace {

// A server log line stays readable whatever a client sent; the trace keeps
// the whole statement.
QString shortLine(const QString &sql)
{
    // Whitespace runs collapse, so a multi-line statement fits one log line; a 2500-character
    // statement keeps its first 2000 characters plus an ellipsis.
    QString line = sql.simplified();
    constexpr qsizetype Longest = 2000;
    if (line.size() > Longest)
        line = line.left(Longest) + QStringLiteral("…");
    return line;
}

} // namespace

bool StatementLog::openTrace(const QString &path, QString *error)
{
    QMutexLocker lock(&m_mutex);
    m_trace.setFileName(path);
    if (!m_trace.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        *error = m_trace.errorString();
        return false;
    }
    m_tracing = true;
    return true;
}

void StatementLog::record(quint64 connection, const QString &sql, qint64 elapsedMs)
{
    // A threshold of zero or less turns slow-statement logging off.
    if (m_slowMs > 0 && elapsedMs >= m_slowMs)
        serverLog(QStringLiteral("slow statement: %1 ms, connection %2: %3").arg(elapsedMs).arg(connection).arg(shortLine(sql)));
    if (!m_tracing)
        return;
    QMutexLocker lock(&m_mutex);
    if (!m_trace.isOpen())
        return;
    const QString line = QStringLiteral("%1 connection %2 %3 ms: %4\n")
                             .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs))
                             .arg(connection)
                             .arg(elapsedMs)
                             .arg(sql.simplified());
    m_trace.write(line.toUtf8());
    // Flushed per line, so the trace holds every recorded statement without waiting for the file
    // to close.
    m_trace.flush();
}
