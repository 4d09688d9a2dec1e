#pragma once

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QTcpSocket>

#include "frame.h"
#include "resultset.h"

// Synchronous client of wire protocol v1. Failures throw RemoteError;
// a lost, closed or silent connection throws ConnectionLost.
// Use it from the thread that created it.
class RemoteClient
{
public:
    explicit RemoteClient(int timeoutMs = 60000);
    ~RemoteClient();

    void connectToServer(const QString &host, quint16 port);
    void disconnectFromServer();
    bool isConnected() const;
    // The server's address as connected; null when not connected.
    QHostAddress peerAddress() const { return m_socket.peerAddress(); }

    ResultSet open(const QString &provider, const QString &sql);
    qint64 exec(const QString &provider, const QString &sql);
    QCborValue call(const QString &method, const QCborArray &args = {});

    // How long a reply may take before the connection counts as lost.
    int replyTimeout() const { return m_timeoutMs; }
    void setReplyTimeout(int timeoutMs) { m_timeoutMs = timeoutMs; }

private:
    QByteArray roundTrip(const QCborMap &request);
    QByteArray readFrame();
    void send(const QCborMap &message);

    QTcpSocket m_socket;
    FrameReader m_reader;
    int m_timeoutMs;
    quint64 m_nextId = 1;
};
