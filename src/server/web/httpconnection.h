#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QSslConfiguration>
#include <QString>

#include <memory>

#include "httplimits.h"
#include "httprequestparser.h"
#include "httpresponse.h"


class QSslSocket;
class QTimer;
class StatementPool;
class WebRoutes;

// One phone's HTTPS connection on a session loop: TLS with the server's
// certificate, then requests one at a time, answered in order; between
// them the connection is kept open at the cost of its socket alone.
// What may block (sign-in, statements) runs on the statement pool and its
// answer comes back to the loop. Deadlines for the handshake, a request's
// head and the whole request run from their first event and are never put
// off by a byte: a client trickling its head is closed in time (408).
class HttpConnection : public QObject
{
    Q_OBJECT

public:
    HttpConnection(qintptr socketDescriptor, const QSslConfiguration &tls, const HttpLimits &limits,
                   std::shared_ptr<WebRoutes> routes, StatementPool &pool);
    ~HttpConnection() override;

public slots:
    void start();
    void stop();

signals:
    void finished();

private:
    enum class Phase {
        Handshake, // until the connection is encrypted
        Idle,      // waiting for a request
        Head,      // a request's head is coming
        Body,      // its body is coming
        Working,   // being answered
        Writing,   // the answer is being sent
        Lingering, // refused: the rest of the request is read and dropped
    };

    void readRequests();
    // Feeds what has come to the parser; false when it stopped at a request's end or a failure.
    bool parseAvailable();
    void startRequest();
    void dispatch(HttpRequest request);
    void answered(const HttpResponse &response);
    void send(const HttpResponse &response, bool close);
    void writeProgress();
    void sent();
    // Refuses the request under way with `status` and closes.
    void refuse(int status);
    void expired();
    void setPhase(Phase phase, int ms);
    void setPhase(Phase phase, const QDeadlineTimer &deadline);
    void end();

    qintptr m_descriptor;
    const HttpLimits m_limits;
    std::shared_ptr<WebRoutes> m_routes;
    StatementPool &m_pool;
    const QSslConfiguration m_tls;
    QSslSocket *m_socket = nullptr;
    QTimer *m_deadline = nullptr;
    QTimer *m_writeRetry = nullptr;
    HttpRequestParser m_parser;
    // Read from the socket, not parsed yet (the next request's first bytes).
    QByteArray m_unparsed;
    QString m_address;
    Phase m_phase = Phase::Handshake;
    QDeadlineTimer m_requestDeadline;
    bool m_headOnly = false;
    bool m_closeAfter = false;
    bool m_refused = false;
    // A request is on the pool: the connection waits for its answer.
    bool m_busy = false;
    bool m_stopAfterAnswer = false;
    bool m_ended = false;
};
