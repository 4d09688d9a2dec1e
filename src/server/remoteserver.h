#pragma once

#include <QAtomicInt>
#include <QTcpServer>

struct ServerContext;

// Accepts client connections and gives each its own session thread.
class RemoteServer : public QTcpServer
{
    Q_OBJECT

public:
    explicit RemoteServer(ServerContext &context, QObject *parent = nullptr);
    ~RemoteServer() override;

    // Ends every session (rolling back open transactions) and waits for them.
    void stopSessions();

signals:
    void sessionStopRequested();

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    ServerContext &m_context;
    QAtomicInt m_sessions;
};
