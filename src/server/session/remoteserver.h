#pragma once

#include <QAtomicInt>
#include <QTcpServer>

#include "transportdetector.h"

struct ServerContext;

// Accepts client connections and gives each its own session thread, up to
// the connection limit; the one over it gets an error reply and is closed.
class RemoteServer : public QTcpServer
{
    Q_OBJECT

public:
    explicit RemoteServer(ServerContext &context, QObject *parent = nullptr);
    ~RemoteServer() override;

    // Ends every session (rolling back open transactions, stopping running
    // statements) and waits for them.
    void stopSessions();

signals:
    void sessionStopRequested();

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void refuse(qintptr socketDescriptor);
    void tellRefusal(qintptr socketDescriptor, TransportDetector::Transport transport);

    ServerContext &m_context;
    QAtomicInt m_sessions;
    quint64 m_nextId = 0;
    int m_refusing = 0;
};
