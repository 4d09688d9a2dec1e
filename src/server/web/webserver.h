#pragma once

#include <QHostAddress>
#include <QTcpServer>

#include <memory>

#include "httplimits.h"
#include "loopconnections.h"
#include "websessions.h"

class QTimer;
class StatementPool;
class WebRoutes;
struct ServerContext;
struct ServerOptions;

// The phone's stock-take: the page and its JSON API over HTTPS with the
// server's certificate, beside the workstations' port. Its connections
// live on the workstations' session loops and what may block runs on
// their statement pool: a kept-alive or slow phone costs a socket, never
// a thread.
class WebServer : public QTcpServer
{
    Q_OBJECT

public:
    struct Settings
    {
        QHostAddress address; // to listen on
        int port = 0;         // 0 picks a free one
        WebSessions::Limits sessions;
        HttpLimits http;
    };

    // The page as the command line asks for it (--web-port), listening;
    // null when not asked for, or with why in *error when it cannot listen.
    static std::unique_ptr<QObject> startFor(ServerContext &context, const ServerOptions &options, SessionLoops &loops,
                                             StatementPool &pool, QString *error);

    WebServer(ServerContext &context, const Settings &settings, SessionLoops &loops, StatementPool &pool);
    // Ends the connections (one being answered finishes first) and waits for them.
    ~WebServer() override;

    // Starts listening; false with why in *error.
    bool start(QString *error);

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    ServerContext &m_context;
    const Settings m_settings;
    StatementPool &m_pool;
    // Shared with the requests on the pool, which may outlive a connection.
    std::shared_ptr<WebRoutes> m_routes;
    LoopConnections m_connections;
    // Ends idle phones' sessions even when no phone calls again.
    QTimer *m_sweep = nullptr;
};
