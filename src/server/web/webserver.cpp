/*
 * Builds and runs the HTTPS listener for the phone page. startFor turns the command-line options
 * into Settings and returns null when webPort is negative. Each accepted socket becomes an
 * HttpConnection adopted onto the session loops, and all of them share one WebRoutes and the
 * statement pool. A timer sweeps expired web sessions, and the destructor stops listening, ends
 * the connections and only then drops every session.
 */
#include "webserver.h"

#include <QTimer>

#include <unistd.h>

#include <algorithm>

#include "httpconnection.h"
#include "servercontext.h"
#include "serverlog.h"
#include "serveroptions.h"
#include "statementpool.h"
#include "webroutes.h"

std::unique_ptr<QObject> WebServer::startFor(ServerContext &context, const ServerOptions &options, SessionLoops &loops,
                                             StatementPool &pool, QString *error)
{
    if (options.webPort < 0)
        return nullptr;
    Settings settings;
    // Listening on any address of either family is narrowed to any IPv4 address. A specific
    // address is kept as it is.
    const bool anywhere = options.listen == QHostAddress::Any || options.listen == QHostAddress::AnyIPv4;
    settings.address = anywhere ? QHostAddress(QHostAddress::AnyIPv4) : options.listen;
    settings.port = options.webPort;
    settings.sessions.idleSeconds = options.webSessionSeconds;
    settings.sessions.most = options.webSessions;
    settings.sessions.perUser = options.webSessionsPerUser;
    auto web = std::make_unique<WebServer>(context, settings, loops, pool);
    if (!web->start(error))
        return nullptr;
    serverLog(QStringLiteral("stock-take page on https://%1:%2/").arg(settings.address.toString()).arg(web->serverPort()));
    return web;
}

WebServer::WebServer(ServerContext &context, const Settings &settings, SessionLoops &loops, StatementPool &pool)
    : m_context(context), m_settings(settings), m_pool(pool),
      m_routes(std::make_shared<WebRoutes>(context, settings.sessions)), m_connections(loops), m_sweep(new QTimer(this))
{
    // The sweep runs every half idle time, clamped to between 0.5 s and 60 s. For example, an idle
    // time of 600 s gives 300000 ms, which is clamped to 60000.
    m_sweep->setInterval(std::clamp(m_routes->sessions().idleSeconds() * 1000 / 2, 500, 60 * 1000));
    connect(m_sweep, &QTimer::timeout, this, [this] { m_routes->sessions().sweep(); });
    m_sweep->start();
}

WebServer::~WebServer()
{
    // Listening stops first, so that no new connection arrives while the existing ones are being
    // stopped.
    close();
    if (const int left = m_connections.stopAll())
        serverWarning(QStringLiteral("%1 phone connections did not end").arg(left));
    m_routes->sessions().clear();
}

bool WebServer::start(QString *error)
{
    if (!listen(m_settings.address, quint16(m_settings.port))) {
        *error = QStringLiteral("cannot listen on web port %1: %2").arg(m_settings.port).arg(errorString());
        return false;
    }
    return true;
}

void WebServer::incomingConnection(qintptr socketDescriptor)
{
    // Beyond the connection limit the descriptor is closed at once, with no TLS and no answer.
    if (m_connections.count() >= m_settings.http.maxConnections) {
        ::close(int(socketDescriptor));
        return;
    }
    m_connections.adopt(new HttpConnection(socketDescriptor, m_context.tls, m_settings.http, m_routes, m_pool));
}
