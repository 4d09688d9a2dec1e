/*
 * Drives a raw TLS connection to the stock-take page. Every byte the server sends is appended to
 * one receive buffer, either by the readyRead handler under an event loop or by the blocking waits
 * here. takeResponse cuts whole answers off the front of that buffer, so several answers on one
 * kept-alive connection come out in order, and response waits for one.
 */
#include "httpsprobe.h"

#include <QDeadlineTimer>

HttpsProbe::HttpsProbe(quint16 port, const QHostAddress &from)
{
    // Binding before connecting fixes the local address the server sees.
    if (!from.isNull())
        m_socket.bind(from);
    // The server's own certificate: what a phone trusts once by hand.
    m_socket.setPeerVerifyMode(QSslSocket::VerifyNone);
    QObject::connect(&m_socket, &QSslSocket::readyRead, &m_socket, [this] { m_received += m_socket.readAll(); });
    m_socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
}

bool HttpsProbe::waitForEncrypted(int timeoutMs)
{
    return m_socket.isEncrypted() || m_socket.waitForEncrypted(timeoutMs);
}

void HttpsProbe::send(const QByteArray &bytes)
{
    m_socket.write(bytes);
    m_socket.flush();
}

qint64 HttpsProbe::sendUntilAnswered(const QByteArray &bytes, int timeoutMs)
{
    constexpr qsizetype Piece = 64 * 1024;
    const QDeadlineTimer deadline(timeoutMs);
    qint64 sent = 0;
    while (sent < bytes.size() && !isClosed() && m_received.isEmpty() && !deadline.hasExpired()) {
        // A piece is written only while less than 64 KiB sits unsent in the plain and encrypted
        // buffers, so an early answer can stop the upload; 200 KiB go out as 64, 64, 64 and 8.
        if (m_socket.bytesToWrite() + m_socket.encryptedBytesToWrite() < Piece) {
            const qsizetype piece = std::min<qsizetype>(Piece, bytes.size() - sent);
            m_socket.write(bytes.constData() + sent, piece);
            sent += piece;
        }
        m_socket.waitForBytesWritten(100);
        if (m_socket.bytesAvailable() > 0 || m_socket.waitForReadyRead(0))
            m_received += m_socket.readAll();
    }
    return sent;
}

std::optional<HttpsProbe::Response> HttpsProbe::takeResponse()
{
    // The head ends at the first blank line; left(end + 2) keeps the last header line's CRLF.
    const qsizetype end = m_received.indexOf("\r\n\r\n");
    if (end < 0)
        return std::nullopt;
    Response response;
    response.head = m_received.left(end + 2);
    // With no Content-Length the length is 0. A head ending at 100 with length 5 needs 109 bytes
    // buffered.
    const qsizetype length = response.header("Content-Length").toLongLong();
    if (m_received.size() < end + 4 + length)
        return std::nullopt;
    // The three characters after "HTTP/1.1 " are the status.
    response.status = response.head.mid(9, 3).toInt();
    response.body = m_received.mid(end + 4, length);
    // Any next pipelined answer is left at the front.
    m_received.remove(0, end + 4 + length);
    return response;
}

HttpsProbe::Response HttpsProbe::response(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (true) {
        if (std::optional<Response> response = takeResponse())
            return *response;
        if (isClosed() || deadline.hasExpired())
            return {};
        // Clamped to at least 1 ms, so the wait never gets 0 or the -1 that means no timeout.
        m_socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
}

QByteArray HttpsProbe::Response::header(const QByteArray &name) const
{
    // Split lines keep their '\r', which trimmed removes; the first matching header wins.
    for (const QByteArray &line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

QByteArray HttpsProbe::request(const QByteArray &method, const QByteArray &path, const QByteArray &extraHeaders,
                               const QByteArray &body)
{
    QByteArray text = method + ' ' + path + " HTTP/1.1\r\nHost: phone\r\n" + extraHeaders;
    // A POST always gets both headers, even with an empty body (length 0).
    if (!body.isEmpty() || method == "POST")
        text += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    return text + "\r\n" + body;
}
