/*
 * Serves one client socket on the thread that calls start. Each complete frame is handed to the
 * request handler and its reply is written at once, in order. This goes on until a frame is too
 * large, the handler asks to close, or the socket goes. end runs once: it releases the handler,
 * then emits finished.
 */
#include "sessionconnection.h"

#include <QTcpSocket>

#include "requesthandler.h"
#include "wire.h"

SessionConnection::SessionConnection(qintptr socketDescriptor, ServerContext &context)
    : m_descriptor(socketDescriptor), m_context(context), m_reader(wire::MaxRequestSize)
{
}

SessionConnection::~SessionConnection() = default;

void SessionConnection::start()
{
    m_socket = new QTcpSocket(this);
    // If the descriptor cannot be taken, finished is still emitted so the owner can clean up.
    if (!m_socket->setSocketDescriptor(m_descriptor)) {
        end();
        return;
    }
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_handler = std::make_unique<RequestHandler>(m_context);
    connect(m_socket, &QTcpSocket::readyRead, this, &SessionConnection::readRequests);
    connect(m_socket, &QTcpSocket::disconnected, this, &SessionConnection::end);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &SessionConnection::end);
    // Bytes that arrived before readyRead was connected are read now.
    readRequests();
}

void SessionConnection::stop()
{
    if (m_socket)
        m_socket->abort();
    end();
}

void SessionConnection::readRequests()
{
    if (m_ended)
        return;
    m_reader.append(m_socket->readAll());
    QByteArray payload;
    for (;;) {
        switch (m_reader.next(&payload)) {
        case FrameReader::Status::NeedMore:
            // Write now rather than on the next turn of the event loop: the
            // client is waiting for exactly this.
            m_socket->flush();
            return;
        case FrameReader::Status::TooLarge:
            // The stream cannot be resynchronised after a refused length.
            m_socket->write(RequestHandler::frameError(
                QStringLiteral("请求超过 %1 字节的长度限制").arg(wire::MaxRequestSize)));
            m_socket->flush();
            m_socket->disconnectFromHost();
            end();
            return;
        case FrameReader::Status::Frame: {
            bool close = false;
            // The loop goes on, so several frames from one read are answered one after another
            // before the next flush.
            m_socket->write(m_handler->handle(payload, &close));
            if (close) {
                m_socket->flush();
                m_socket->disconnectFromHost();
                end();
                return;
            }
            break;
        }
        }
    }
}

void SessionConnection::end()
{
    // Socket errors, disconnection and stop may all reach this point; only the first call does
    // anything.
    if (m_ended)
        return;
    m_ended = true;
    // The server object goes now, on this thread, with its connections.
    m_handler.reset();
    emit finished();
}
