#pragma once

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QDeadlineTimer>
#include <QSslSocket>

#include <functional>

#include "frame.h"
#include "resultset.h"

class RowReceiver;

// Synchronous client of wire protocol v1 over TLS. Failures throw
// RemoteError; a lost, closed or silent connection throws ConnectionLost.
// Use it from the thread that created it.
class RemoteClient
{
public:
    explicit RemoteClient(int timeoutMs = 60000);
    ~RemoteClient();

    // Told the server's certificate once the connection is encrypted, before
    // anything is sent; throwing refuses the server. Without a check any
    // certificate is taken (the caller decides whom it trusts).
    using CertificateCheck = std::function<void(const QSslCertificate &)>;
    void setCertificateCheck(CertificateCheck check) { m_certificateCheck = std::move(check); }

    void connectToServer(const QString &host, quint16 port);
    void disconnectFromServer();
    bool isConnected() const;
    // The server's address as connected; null when not connected.
    QHostAddress peerAddress() const { return m_socket.peerAddress(); }
    QSslCertificate peerCertificate() const { return m_socket.peerCertificate(); }

    ResultSet open(const QString &provider, const QString &sql);
    // The same query with its rows handed to `rows` as they are decoded;
    // returns the columns. On failure `rows` may have taken some rows.
    QList<Column> open(const QString &provider, const QString &sql, RowReceiver *rows);
    qint64 exec(const QString &provider, const QString &sql);
    QCborValue call(const QString &method, const QCborArray &args = {});

    // How long a reply may take before the connection counts as lost.
    int replyTimeout() const { return m_timeoutMs; }
    void setReplyTimeout(int timeoutMs) { m_timeoutMs = timeoutMs; }

private:
    static QCborMap openRequest(const QString &provider, const QString &sql);
    QByteArray roundTrip(const QCborMap &request);
    QByteArray readFrame();
    quint32 readFrameLength(const QDeadlineTimer &deadline);
    void awaitMore(const QDeadlineTimer &deadline);
    void send(const QCborMap &message);

    void encrypt(const QString &host, quint16 port);

    QSslSocket m_socket;
    CertificateCheck m_certificateCheck;
    FrameReader m_reader;
    int m_timeoutMs;
    quint64 m_nextId = 1;
};
