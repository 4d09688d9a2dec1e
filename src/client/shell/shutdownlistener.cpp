#include "shutdownlistener.h"

ShutdownListener::ShutdownListener(QObject *parent)
    : QObject(parent)
{
    connect(&m_socket, &QTcpSocket::connected, this, [this] { m_socket.write("IMOK"); });
    connect(&m_socket, &QTcpSocket::readyRead, this, &ShutdownListener::read);
}

void ShutdownListener::connectTo(const QString &host, quint16 port)
{
    m_socket.abort();
    if (!host.isEmpty())
        m_socket.connectToHost(host, port);
}

void ShutdownListener::read()
{
    // The channel has no framing: a notice is a whole arrival of "Stop".
    if (QString::fromUtf8(m_socket.readAll()).trimmed() == u"Stop")
        emit stopReceived();
}
