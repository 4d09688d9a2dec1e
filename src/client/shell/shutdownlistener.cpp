#include "shutdownlistener.h"

ShutdownListener::ShutdownListener(QObject *parent)
    : QObject(parent)
{
    connect(&m_socket, &QTcpSocket::connected, this, [this] { m_socket.write("IMOK"); });
    connect(&m_socket, &QTcpSocket::readyRead, this, &ShutdownListener::read);
}

void ShutdownListener::connectTo(const QString &host, quint16 port, const QHostAddress &server)
{
    m_socket.abort();
    m_server = server;
    if (!host.isEmpty())
        m_socket.connectToHost(host, port);
}

void ShutdownListener::read()
{
    // The channel has no framing: a notice is a whole arrival of "Stop".
    const QString notice = QString::fromUtf8(m_socket.readAll()).trimmed();
    // The channel is plain: only the server the client works with may stop it.
    if (!m_server.isNull() && !m_socket.peerAddress().isEqual(m_server, QHostAddress::TolerantConversion))
        return;
    if (notice == u"Stop")
        emit stopReceived();
}
