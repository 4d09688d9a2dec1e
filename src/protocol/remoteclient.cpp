/*
 * A synchronous request/reply client over a TLS socket. connectToServer clears any old connection
 * and frame state, encrypts, runs the certificate check, and only then sends the hello, which must
 * be answered with Ok. Each request is a CBOR map carrying an op and a rising id, sent as one
 * length-prefixed frame. The reply is read in full through m_reader and decoded by ReplyDecoder
 * into its fields and rows; the streaming open() reads the frame straight from the socket instead.
 * A false Ok raises RemoteError, and a timeout or a dropped socket aborts the connection and
 * raises ConnectionLost.
 */
#include "remoteclient.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSslConfiguration>
#include <QThread>
#include <QtEndian>

#include <algorithm>

#include "remoteerror.h"
#include "replydecoder.h"
#include "wire.h"

namespace {

// Builds the QString keys used for CBOR map lookups from the wire's Latin-1 key names.
QString key(const char *name) { return QString::fromLatin1(name); }

// Upper bound on each read handed to the streaming decoder.
constexpr qint64 PieceSize = 64 * 1024;

// Each entry is a map holding Name and Type; a missing or non-array value gives no columns.
QList<Column> toColumns(const QCborValue &value)
{
    QList<Column> columns;
    for (const QCborValue &entry : value.toArray()) {
        const QCborMap map = entry.toMap();
        columns.append({map.value(key(wire::key::Name)).toString(),
                        map.value(key(wire::key::Type)).toString()});
    }
    return columns;
}

// Replies to small requests come back within tens of microseconds; asking
// again for a moment costs less than being put to sleep and woken.
bool awaitBytes(QSslSocket &socket, const QDeadlineTimer &deadline)
{
    QElapsedTimer spin;
    spin.start();
    // Polls for about 150 microseconds, then falls back to one blocking wait for whatever is left
    // of the deadline.
    while (spin.nsecsElapsed() < 150000) {
        if (socket.waitForReadyRead(0))
            return true;
        // A dropped socket ends the spin at once instead of polling out the full interval.
        if (socket.state() != QAbstractSocket::ConnectedState)
            return false;
        QThread::yieldCurrentThread(); // the server may need this core
    }
    // After the deadline has passed, remainingTime() is 0, so this is a single last check.
    return socket.waitForReadyRead(int(deadline.remainingTime()));
}

// The reply's non-row fields, plus its columns and rows; the streaming path leaves the rows empty
// because they went to the receiver.
struct Reply
{
    QCborMap fields;
    ResultSet result;
};

Reply decodeReply(const QByteArray &payload)
{
    Reply reply;
    ReplyDecoder(payload).decode(&reply.fields, &reply.result.rows);
    reply.result.columns = toColumns(reply.fields.value(key(wire::key::Columns)));
    return reply;
}

Reply decodeReply(const QByteArray &payload, RowReceiver *rows)
{
    Reply reply;
    ReplyDecoder(payload).decode(&reply.fields, rows);
    reply.result.columns = toColumns(reply.fields.value(key(wire::key::Columns)));
    return reply;
}

// Any reply without a true Ok field counts as failed, and its Error text becomes the exception
// message.
void throwIfFailed(const Reply &reply)
{
    if (!reply.fields.value(key(wire::key::Ok)).toBool(false))
        throw RemoteError(reply.fields.value(key(wire::key::Error)).toString());
}

} // namespace

// The reader refuses any length prefix above wire::MaxReplySize instead of buffering it.
RemoteClient::RemoteClient(int timeoutMs)
    : m_reader(wire::MaxReplySize), m_timeoutMs(timeoutMs)
{
}

RemoteClient::~RemoteClient()
{
    m_socket.abort();
}

void RemoteClient::connectToServer(const QString &host, quint16 port)
{
    // Dropping the old socket and replacing the reader means bytes left over from an earlier
    // connection cannot be read as the start of a new reply.
    m_socket.abort();
    m_reader = FrameReader(wire::MaxReplySize);
    encrypt(host, port);

    QCborMap hello;
    hello.insert(key(wire::key::Op), key(wire::op::Hello));
    hello.insert(key(wire::key::Object), key(wire::ObjectName));
    hello.insert(key(wire::key::Version), wire::Version);
    send(hello);
    const Reply reply = decodeReply(readFrame());
    // A refused hello aborts the socket, so isConnected() is false afterwards.
    if (!reply.fields.value(key(wire::key::Ok)).toBool(false)) {
        m_socket.abort();
        throw RemoteError(reply.fields.value(key(wire::key::Error)).toString());
    }
}

void RemoteClient::encrypt(const QString &host, quint16 port)
{
    // Servers present their own self-made certificate: trust is the pin the
    // caller's check holds, not a certificate authority.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    m_socket.setSslConfiguration(configuration);
    m_socket.connectToHostEncrypted(host, port);
    if (!m_socket.waitForConnected(m_timeoutMs))
        throw ConnectionLost(QStringLiteral("无法连接服务器 %1:%2: %3")
                                 .arg(host).arg(port).arg(m_socket.errorString()));
    // Low delay turns off Nagle's algorithm, so small requests leave at once instead of being held
    // back to merge with later data.
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (!m_socket.waitForEncrypted(m_timeoutMs)) {
        const QString why = m_socket.errorString();
        m_socket.abort();
        throw ConnectionLost(QStringLiteral("无法与服务器 %1:%2 建立加密连接: %3").arg(host).arg(port).arg(why));
    }
    // The check runs before the hello, so nothing is sent to a refused server; whatever the check
    // throws is rethrown after the socket is aborted.
    if (m_certificateCheck) {
        try {
            m_certificateCheck(m_socket.peerCertificate());
        } catch (...) {
            m_socket.abort();
            throw;
        }
    }
}

void RemoteClient::disconnectFromServer()
{
    m_socket.disconnectFromHost();
    // Waits at most one second, and only when the close did not finish at once.
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        m_socket.waitForDisconnected(1000);
}

bool RemoteClient::isConnected() const
{
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

ResultSet RemoteClient::open(const QString &provider, const QString &sql)
{
    Reply reply = decodeReply(roundTrip(openRequest(provider, sql)));
    throwIfFailed(reply);
    return std::move(reply.result);
}

QList<Column> RemoteClient::open(const QString &provider, const QString &sql, RowReceiver *rows)
{
    // The id is added here rather than through roundTrip, because the reply is read in a different
    // way.
    QCborMap request = openRequest(provider, sql);
    request.insert(key(wire::key::Id), qint64(m_nextId++));
    send(request);
    Reply reply;
    // Bytes already held by m_reader belong to this reply, and reading the length from the socket
    // would skip them. In that case the whole frame is buffered through the reader instead.
    if (m_reader.hasPartialFrame()) {
        reply = decodeReply(readFrame(), rows);
    } else {
        // Decoded as it arrives: the whole reply is never held at once.
        const QDeadlineTimer deadline(m_timeoutMs);
        try {
            // left counts the frame's bytes not yet taken from the socket. Reads never go past it,
            // so any later frame stays in the socket.
            qint64 left = readFrameLength(deadline);
            ReplyDecoder decoder(left, [&](QByteArray *more) {
                if (m_socket.bytesAvailable() == 0)
                    awaitMore(deadline);
                // Small pieces: the decoder's buffer stays near the size of a row.
                const QByteArray piece = m_socket.read(std::min({left, m_socket.bytesAvailable(), PieceSize}));
                left -= piece.size();
                more->append(piece);
                // An empty piece tells the decoder there is nothing more, and the decoder treats
                // that as a malformed reply.
                return !piece.isEmpty();
            });
            decoder.decode(&reply.fields, rows);
        } catch (...) {
            m_socket.abort(); // the rest of the reply is still on its way
            throw;
        }
        reply.result.columns = toColumns(reply.fields.value(key(wire::key::Columns)));
    }
    // Failure is checked only after the whole frame has been consumed, so the stream stays
    // aligned; by then the receiver may already hold rows.
    throwIfFailed(reply);
    return std::move(reply.result.columns);
}

quint32 RemoteClient::readFrameLength(const QDeadlineTimer &deadline)
{
    // The same deadline covers the length bytes and then the body.
    while (m_socket.bytesAvailable() < 4)
        awaitMore(deadline);
    QByteArray header = m_socket.read(4);
    const quint32 length = qFromBigEndian<quint32>(header.constData());
    // The caller in open() aborts on this throw, because the oversized body would otherwise stay
    // in the stream.
    if (length > wire::MaxReplySize)
        throw ConnectionLost(QStringLiteral("服务器的应答超出长度限制"));
    return length;
}

void RemoteClient::awaitMore(const QDeadlineTimer &deadline)
{
    if (awaitBytes(m_socket, deadline))
        return;
    // Still connected after the wait means the deadline ran out; otherwise the peer closed the
    // connection or the link broke. In both cases the socket is aborted, so a late reply can never
    // be taken as the answer to the next request.
    const bool timedOut = m_socket.state() == QAbstractSocket::ConnectedState;
    m_socket.abort();
    throw ConnectionLost(timedOut ? QStringLiteral("服务器没有应答（超时）") : QStringLiteral("与服务器的连接已断开"));
}

QCborMap RemoteClient::openRequest(const QString &provider, const QString &sql)
{
    QCborMap request;
    request.insert(key(wire::key::Op), key(wire::op::Open));
    request.insert(key(wire::key::Provider), provider);
    request.insert(key(wire::key::Sql), sql);
    return request;
}

qint64 RemoteClient::exec(const QString &provider, const QString &sql)
{
    QCborMap request;
    request.insert(key(wire::key::Op), key(wire::op::Exec));
    request.insert(key(wire::key::Provider), provider);
    request.insert(key(wire::key::Sql), sql);
    const Reply reply = decodeReply(roundTrip(request));
    throwIfFailed(reply);
    return reply.fields.value(key(wire::key::RowsAffected)).toInteger();
}

QCborValue RemoteClient::call(const QString &method, const QCborArray &args)
{
    QCborMap request;
    request.insert(key(wire::key::Op), key(wire::op::Call));
    request.insert(key(wire::key::Method), method);
    request.insert(key(wire::key::Args), args);
    const Reply reply = decodeReply(roundTrip(request));
    throwIfFailed(reply);
    return reply.fields.value(key(wire::key::Result));
}

QByteArray RemoteClient::roundTrip(const QCborMap &request)
{
    // Ids start at 1 and rise by one per request. The reply is taken as the next frame and is not
    // matched against the id here.
    QCborMap message = request;
    const quint64 id = m_nextId++;
    message.insert(key(wire::key::Id), qint64(id));
    send(message);
    return readFrame();
}

void RemoteClient::send(const QCborMap &message)
{
    // A lost connection fails before anything is written, as ConnectionLost.
    if (!isConnected())
        throw ConnectionLost(QStringLiteral("与服务器的连接已断开"));
    m_socket.write(encodeFrame(message.toCborValue().toCbor()));
    // flush() hands the frame to the socket now instead of leaving it buffered for an event loop.
    m_socket.flush();
}

QByteArray RemoteClient::readFrame()
{
    // One deadline covers the whole reply, so many slow partial reads cannot stretch the wait past
    // m_timeoutMs.
    const QDeadlineTimer deadline(m_timeoutMs);
    QByteArray payload;
    for (;;) {
        switch (m_reader.next(&payload)) {
        case FrameReader::Status::Frame:
            return payload;
        case FrameReader::Status::TooLarge:
            // The socket is aborted before throwing; otherwise the next read would start inside
            // this frame's body.
            m_socket.abort();
            throw ConnectionLost(QStringLiteral("服务器的应答超出长度限制"));
        case FrameReader::Status::NeedMore:
            break;
        }
        // This blocks only when the socket holds nothing. readAll() may also take the start of a
        // later frame, which m_reader keeps for the next call.
        if (m_socket.bytesAvailable() == 0)
            awaitMore(deadline);
        m_reader.append(m_socket.readAll());
    }
}
