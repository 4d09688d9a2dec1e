/*
 * Listens for client connections and keeps each accepted socket listed until it disconnects,
 * discarding whatever it sends. broadcastStop writes "Stop" to each socket still connected.
 * close() stops listening and tears down the sockets left, and the destructor calls it.
 */
#include "notificationchannel.h"

#include <QTcpSocket>

namespace {
const QByteArray StopMessage = QByteArrayLiteral("Stop");
}

NotificationChannel::NotificationChannel(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &NotificationChannel::accept);
}

NotificationChannel::~NotificationChannel()
{
    close();
}

bool NotificationChannel::listen(const QHostAddress &address, quint16 port)
{
    return m_server.listen(address, port);
}

void NotificationChannel::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        m_sockets.append(socket);
        // "IMOK" and anything else a client sends means nothing; drop it so
        // it cannot pile up.
        connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
        // The socket is scheduled for deletion only if it is still listed, so one already taken by
        // close() is not deleted twice.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forget(socket); });
    }
}

void NotificationChannel::forget(QTcpSocket *socket)
{
    if (m_sockets.removeOne(socket))
        socket->deleteLater();
}

int NotificationChannel::broadcastStop()
{
    int told = 0;
    // A copy: a failing write may report the disconnection while we loop.
    const QList<QTcpSocket *> sockets = m_sockets;
    for (QTcpSocket *socket : sockets) {
        if (socket->state() != QAbstractSocket::ConnectedState)
            continue;
        // A short write counts as not told; the loop moves on to the next socket.
        if (socket->write(StopMessage) != StopMessage.size())
            continue;
        socket->flush();
        // Counted only when the socket is still connected after the flush.
        if (socket->state() == QAbstractSocket::ConnectedState)
            ++told;
    }
    return told;
}

void NotificationChannel::close()
{
    m_server.close();
    const QList<QTcpSocket *> sockets = m_sockets;
    m_sockets.clear();
    for (QTcpSocket *socket : sockets) {
        // Cuts the socket's links to this channel, so forget() cannot run on a socket deleted just
        // below.
        socket->disconnect(this);
        // disconnectFromHost() sends what is still buffered before closing.
        socket->disconnectFromHost();
        if (socket->state() != QAbstractSocket::UnconnectedState)
            socket->waitForDisconnected(1000);
        delete socket;
    }
}
