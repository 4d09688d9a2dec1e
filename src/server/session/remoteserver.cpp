#include "remoteserver.h"

#include <QSslSocket>
#include <QTimer>

#include <unistd.h>

#include "requesthandler.h"
#include "servercontext.h"
#include "serverlog.h"
#include "sessionconnection.h"

namespace {
// Refusals being written at once; past this an extra connection is just closed.
constexpr int MaxRefusing = 64;
// How long a refused connection may take to say how it speaks and to read why.
constexpr int RefusalTimeoutMs = 5000;
}

RemoteServer::RemoteServer(ServerContext &context, SessionLoops &loops, StatementPool &pool, QObject *parent)
    : QTcpServer(parent), m_context(context), m_pool(pool), m_sessions(loops)
{
    // Out of descriptors the server stops accepting; it tries again shortly
    // instead of never.
    connect(this, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        serverWarning(QStringLiteral("cannot accept a connection: %1").arg(errorString()));
        pauseAccepting();
        QTimer::singleShot(1000, this, &QTcpServer::resumeAccepting);
    });
}

RemoteServer::~RemoteServer()
{
    stopSessions();
}

void RemoteServer::incomingConnection(qintptr socketDescriptor)
{
    if (m_sessions.count() >= m_context.limits.maxConnections) {
        refuse(socketDescriptor);
        return;
    }
    m_sessions.adopt(new SessionConnection(socketDescriptor, ++m_nextId, m_context, m_pool));
}

void RemoteServer::refuse(qintptr socketDescriptor)
{
    if (m_refusing >= MaxRefusing) {
        ::close(int(socketDescriptor));
        return;
    }
    ++m_refusing;
    serverWarning(QStringLiteral("connection refused: %1 connections open").arg(m_context.limits.maxConnections));
    // The refusal is told in the client's own transport, or it could not read it.
    auto *detector = new TransportDetector(socketDescriptor, RefusalTimeoutMs, this);
    connect(detector, &TransportDetector::detected, this, [this, detector, socketDescriptor](TransportDetector::Transport transport) {
        detector->deleteLater();
        tellRefusal(socketDescriptor, transport);
    });
}

void RemoteServer::tellRefusal(qintptr socketDescriptor, TransportDetector::Transport transport)
{
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        ::close(int(socketDescriptor));
        --m_refusing;
        return;
    }
    connect(socket, &QAbstractSocket::disconnected, this, [this, socket] {
        --m_refusing;
        socket->deleteLater();
    });
    // A client that never reads its refusal does not keep the socket.
    QTimer::singleShot(RefusalTimeoutMs, socket, [socket] { socket->abort(); });
    if (transport == TransportDetector::Transport::Closed || transport == TransportDetector::Transport::Silent) {
        socket->abort();
        return;
    }
    const auto tell = [this, socket] {
        socket->write(RequestHandler::frameError(
            QStringLiteral("服务器连接数已达上限（%1），请稍后再试").arg(m_context.limits.maxConnections)));
        socket->disconnectFromHost();
    };
    if (transport == TransportDetector::Transport::Plain) {
        tell();
        return;
    }
    connect(socket, &QSslSocket::encrypted, this, tell);
    socket->setSslConfiguration(m_context.tls);
    socket->startServerEncryption();
}

void RemoteServer::stopSessions()
{
    // Statements running on session threads see this at once; the queued
    // stop reaches each session when its statement has ended.
    m_context.stopping = true;
    if (const int left = m_sessions.stopAll())
        serverWarning(QStringLiteral("%1 sessions did not end").arg(left));
}
