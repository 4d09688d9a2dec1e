#pragma once

#include <QTcpServer>

#include "loopconnections.h"
#include "sessionloops.h"
#include "statementpool.h"
#include "transportdetector.h"

struct ServerContext;

// Accepts client connections and deals them out to the session loops, up to
// the connection limit; the one over it gets an error reply and is closed.
// The loops and the statement pool are the server's, shared with the phone page.
class RemoteServer : public QTcpServer
{
    Q_OBJECT

public:
    RemoteServer(ServerContext &context, SessionLoops &loops, StatementPool &pool, QObject *parent = nullptr);
    ~RemoteServer() override;

    // Ends every session (rolling back open transactions, stopping running
    // statements) and waits for them.
    void stopSessions();

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void refuse(qintptr socketDescriptor);
    void tellRefusal(qintptr socketDescriptor, TransportDetector::Transport transport);

    ServerContext &m_context;
    StatementPool &m_pool;
    LoopConnections m_sessions;
    quint64 m_nextId = 0;
    int m_refusing = 0;
};
