#pragma once

#include <QCborArray>
#include <QCborMap>
#include <QSslSocket>

#include "frame.h"

// A client that speaks raw frames, to send what RemoteClient never would;
// encrypted as RemoteClient is, or plain as an old client.
class RawClient
{
public:
    enum class Transport { Tls, Plain };
    // `from`: the local address to connect from (127.0.0.2 and so on stand
    // for other workstations on Linux); null: any.
    explicit RawClient(quint16 port, Transport transport = Transport::Tls, const QHostAddress &from = {});

    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    void sendBytes(const QByteArray &bytes);
    void send(const QCborMap &message);
    void hello();
    // Signs in as admin (default password) to account set `accountSet`; false when refused.
    bool signIn(const QString &accountSet = QStringLiteral("1"));

    // The next reply, or {"closed": true} when the connection closed first
    // (or nothing came within `timeoutMs`).
    QCborMap reply(int timeoutMs = 5000);
    // True when the server closes the connection within `timeoutMs`.
    bool closedByServer(int timeoutMs = 5000);
    void abort() { m_socket.abort(); }
    QSslSocket &socket() { return m_socket; }

    static QCborMap call(const QString &method, const QCborArray &args, qint64 id = 7);
    static QCborMap open(const QString &provider, const QString &sql, qint64 id = 7);

private:
    QSslSocket m_socket;
    FrameReader m_reader;
};
