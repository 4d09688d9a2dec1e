/*
 * Speaks the server's framed CBOR protocol directly, over TLS or plain TCP. send encodes a map
 * into one frame. reply feeds incoming bytes to a FrameReader until a whole frame is there and
 * decodes it. hello and signIn each consume one reply, so replies to earlier messages must be read
 * first. call and open only build messages for send.
 */
#include "rawclient.h"

#include <QCborValue>
#include <QDeadlineTimer>

#include "wire.h"

RawClient::RawClient(quint16 port, Transport transport, const QHostAddress &from)
    : m_reader(wire::MaxReplySize)
{
    if (!from.isNull())
        m_socket.bind(from);
    if (transport == Transport::Plain) {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        // The waits are bounded to 5 seconds; isConnected tells a test whether the connection came
        // up.
        m_socket.waitForConnected(5000);
        return;
    }
    // The server's certificate is not verified.
    m_socket.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    m_socket.waitForEncrypted(5000);
}

void RawClient::sendBytes(const QByteArray &bytes)
{
    m_socket.write(bytes);
    m_socket.flush();
}

void RawClient::send(const QCborMap &message)
{
    sendBytes(encodeFrame(message.toCborValue().toCbor()));
}

void RawClient::hello()
{
    send(QCborMap{{QStringLiteral("op"), QStringLiteral("hello")},
                  {QStringLiteral("object"), QStringLiteral("assetserver.FWQ")},
                  {QStringLiteral("version"), 1}});
    // The hello answer is read and dropped so the next reply matches the next message.
    reply();
}

bool RawClient::signIn(const QString &accountSet)
{
    // Sent with message id 1.
    send(call(QStringLiteral("SignIn"), {accountSet, QStringLiteral("admin"), QStringLiteral("407259")}, 1));
    return reply().value(QStringLiteral("result")).toBool();
}

QCborMap RawClient::reply(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray payload;
    // Each pass yields a buffered frame or waits for more bytes; a timeout or close before a whole
    // frame gives {"closed": true}.
    while (m_reader.next(&payload) != FrameReader::Status::Frame) {
        if (!m_socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            return QCborMap{{QStringLiteral("closed"), true}};
        m_reader.append(m_socket.readAll());
    }
    return QCborValue::fromCbor(payload).toMap();
}

bool RawClient::closedByServer(int timeoutMs)
{
    if (m_socket.state() == QAbstractSocket::UnconnectedState)
        return true;
    const QDeadlineTimer deadline(timeoutMs);
    // Reading drains whatever the server said last, so its close is seen.
    while (m_socket.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired()) {
        m_socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        // Read data is discarded.
        m_socket.readAll();
    }
    return m_socket.state() == QAbstractSocket::UnconnectedState;
}

QCborMap RawClient::call(const QString &method, const QCborArray &args, qint64 id)
{
    return QCborMap{{QStringLiteral("id"), id}, {QStringLiteral("op"), QStringLiteral("call")},
                    {QStringLiteral("method"), method}, {QStringLiteral("args"), args}};
}

QCborMap RawClient::open(const QString &provider, const QString &sql, qint64 id)
{
    return QCborMap{{QStringLiteral("id"), id}, {QStringLiteral("op"), QStringLiteral("open")},
                    {QStringLiteral("provider"), provider}, {QStringLiteral("sql"), sql}};
}
