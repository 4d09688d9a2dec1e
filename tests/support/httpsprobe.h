#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QSslSocket>

#include <optional>

// A phone's HTTPS connection to the stock-take page at the byte level:
// what a browser never sends (a head a byte at a time, a flood of header
// lines) and several requests on one kept-alive connection. Answers are
// collected as they come, so it can be driven by the event loop (QTRY_*)
// or by its own blocking waits (a thread of a bench).
class HttpsProbe
{
public:
    struct Response
    {
        int status = 0; // 0: the connection closed, or nothing came in time
        QByteArray head;
        QByteArray body;
        // A header of the answer (any case), empty when it has none.
        QByteArray header(const QByteArray &name) const;
    };

    // `from`: the local address to connect from (127.0.0.2 and so on stand
    // for other phones on Linux); null: any.
    explicit HttpsProbe(quint16 port, const QHostAddress &from = {});
    HttpsProbe(const HttpsProbe &) = delete;
    HttpsProbe &operator=(const HttpsProbe &) = delete;

    bool waitForEncrypted(int timeoutMs = 20000);
    bool isEncrypted() const { return m_socket.isEncrypted(); }
    bool isClosed() const { return m_socket.state() == QAbstractSocket::UnconnectedState; }
    void send(const QByteArray &bytes);
    // Sends `bytes` as the server takes them, until all are sent, an answer
    // has come or the connection closed; the bytes sent.
    qint64 sendUntilAnswered(const QByteArray &bytes, int timeoutMs = 60000);
    // The next whole answer (its body by Content-Length), waiting for it.
    Response response(int timeoutMs = 30000);
    // The next whole answer when it has come, without waiting.
    std::optional<Response> takeResponse();
    QSslSocket &socket() { return m_socket; }

    // A request as the page sends it, on a kept-alive connection.
    static QByteArray request(const QByteArray &method, const QByteArray &path, const QByteArray &extraHeaders = {},
                              const QByteArray &body = {});

private:
    QSslSocket m_socket;
    QByteArray m_received;
};
