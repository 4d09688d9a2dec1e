#include "httpconnection.h"

#include <QHostAddress>
#include <QSslSocket>
#include <QTimer>

#include <unistd.h>

#include "statementpool.h"
#include "webroutes.h"

namespace {

// Bytes taken from the socket at a time; the socket itself holds no more.
constexpr qint64 ReadChunk = 16 * 1024;
// How soon an answer waiting in the socket is looked at again (TLS does
// not always tell when its last bytes went).
constexpr int WriteRetryMs = 20;

QString plainAddress(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

} // namespace

HttpConnection::HttpConnection(qintptr socketDescriptor, const QSslConfiguration &tls, const HttpLimits &limits,
                               std::shared_ptr<WebRoutes> routes, StatementPool &pool)
    : m_descriptor(socketDescriptor), m_limits(limits), m_routes(std::move(routes)), m_pool(pool), m_tls(tls),
      m_parser(limits)
{
}

HttpConnection::~HttpConnection() = default;

void HttpConnection::start()
{
    m_deadline = new QTimer(this);
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, &HttpConnection::expired);
    m_writeRetry = new QTimer(this);
    m_writeRetry->setSingleShot(true);
    m_writeRetry->setInterval(WriteRetryMs);
    connect(m_writeRetry, &QTimer::timeout, this, &HttpConnection::writeProgress);

    m_socket = new QSslSocket(this);
    if (!m_socket->setSocketDescriptor(m_descriptor)) {
        ::close(int(m_descriptor));
        end();
        return;
    }
    m_socket->setReadBufferSize(ReadChunk);
    m_address = plainAddress(m_socket->peerAddress());
    // Queued, as the workstations' sessions do: the TLS backend tells these
    // from inside its own processing, and writing from there re-enters it.
    connect(
        m_socket, &QSslSocket::encrypted, this,
        [this] {
            if (m_ended)
                return;
            setPhase(Phase::Idle, m_limits.idleMs);
            readRequests();
        },
        Qt::QueuedConnection);
    connect(m_socket, &QSslSocket::readyRead, this, &HttpConnection::readRequests, Qt::QueuedConnection);
    connect(m_socket, &QSslSocket::bytesWritten, this, &HttpConnection::writeProgress, Qt::QueuedConnection);
    connect(m_socket, &QSslSocket::encryptedBytesWritten, this, &HttpConnection::writeProgress, Qt::QueuedConnection);
    connect(m_socket, &QSslSocket::disconnected, this, &HttpConnection::end);
    connect(m_socket, &QSslSocket::errorOccurred, this, &HttpConnection::end);
    setPhase(Phase::Handshake, m_limits.handshakeMs);
    m_socket->setSslConfiguration(m_tls);
    m_socket->startServerEncryption();
}

void HttpConnection::stop()
{
    // A request being answered finishes first; its answer says the
    // connection closes.
    if (m_busy) {
        m_stopAfterAnswer = true;
        return;
    }
    if (m_socket)
        m_socket->abort();
    end();
}

void HttpConnection::setPhase(Phase phase, int ms)
{
    setPhase(phase, QDeadlineTimer(ms));
}

void HttpConnection::setPhase(Phase phase, const QDeadlineTimer &deadline)
{
    m_phase = phase;
    if (deadline.isForever())
        m_deadline->stop();
    else
        m_deadline->start(int(std::max<qint64>(0, deadline.remainingTime())));
}

void HttpConnection::readRequests()
{
    if (m_ended || !m_socket->isEncrypted())
        return;
    switch (m_phase) {
    case Phase::Handshake:
    case Phase::Working:
    case Phase::Writing:
        return; // what comes meanwhile waits in the socket
    case Phase::Lingering:
        while (m_socket->bytesAvailable() > 0)
            m_socket->read(ReadChunk);
        return;
    case Phase::Idle:
    case Phase::Head:
    case Phase::Body:
        break;
    }
    while (parseAvailable()) {
        if (m_unparsed.isEmpty())
            m_unparsed = m_socket->read(ReadChunk);
        if (m_unparsed.isEmpty())
            return;
    }
}

bool HttpConnection::parseAvailable()
{
    if (m_unparsed.isEmpty())
        return true;
    if (m_phase == Phase::Idle)
        startRequest();
    const qsizetype taken = m_parser.feed(m_unparsed.constData(), m_unparsed.size());
    m_unparsed.remove(0, taken);
    switch (m_parser.state()) {
    case HttpRequestParser::State::Failed:
        refuse(m_parser.failure());
        return false;
    case HttpRequestParser::State::Complete:
        dispatch(m_parser.take());
        return false;
    case HttpRequestParser::State::NeedMore:
        if (m_phase == Phase::Head && m_parser.headComplete())
            setPhase(Phase::Body, m_requestDeadline);
        return true;
    }
    return true;
}

void HttpConnection::startRequest()
{
    // Both deadlines run from the request's first byte.
    m_requestDeadline = QDeadlineTimer(m_limits.requestMs);
    setPhase(Phase::Head, std::min(m_limits.headMs, m_limits.requestMs));
}

void HttpConnection::dispatch(HttpRequest request)
{
    setPhase(Phase::Working, QDeadlineTimer(QDeadlineTimer::Forever));
    request.remoteAddress = m_address;
    m_headOnly = request.method == "HEAD";
    m_closeAfter = !m_parser.keepAlive();
    if (!WebRoutes::mayBlock(request)) {
        answered(m_routes->answer(request));
        return;
    }
    m_busy = true;
    // The routes go with the job: the connection may end while it runs,
    // the web server too.
    m_pool.run(
        [this, routes = m_routes, request = std::move(request)] {
            HttpResponse response = routes->answer(request);
            QMetaObject::invokeMethod(
                this, [this, response = std::move(response)] { answered(response); }, Qt::QueuedConnection);
        },
        false);
}

void HttpConnection::answered(const HttpResponse &response)
{
    m_busy = false;
    if (m_ended) {
        emit finished();
        return;
    }
    send(response, m_closeAfter || m_stopAfterAnswer);
}

void HttpConnection::send(const HttpResponse &response, bool close)
{
    m_closeAfter = close;
    setPhase(Phase::Writing, m_limits.writeMs);
    m_socket->write(response.serialized(!m_headOnly, close));
    m_socket->flush();
    writeProgress();
}

void HttpConnection::writeProgress()
{
    if (m_ended || m_phase != Phase::Writing)
        return;
    if (m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite() > 0) {
        if (!m_writeRetry->isActive())
            m_writeRetry->start();
        return;
    }
    sent();
}

void HttpConnection::sent()
{
    if (m_closeAfter) {
        // A refused request's rest may still be coming: closing now would
        // reset the connection and could lose the refusal, so its bytes
        // are read and dropped for a moment. A complete one closes at once.
        setPhase(Phase::Lingering, m_limits.lingerMs);
        if (!m_refused)
            m_socket->disconnectFromHost();
        readRequests();
        return;
    }
    setPhase(Phase::Idle, m_limits.idleMs);
    m_headOnly = false;
    // The next request may be here already.
    if (!m_unparsed.isEmpty() || m_socket->bytesAvailable() > 0)
        readRequests();
}

void HttpConnection::refuse(int status)
{
    m_headOnly = false;
    m_refused = true;
    m_unparsed.clear();
    send(m_routes->refusal(status), true);
}

void HttpConnection::expired()
{
    switch (m_phase) {
    case Phase::Head:
    case Phase::Body:
        if (m_parser.started()) {
            refuse(408);
            return;
        }
        break;
    case Phase::Handshake:
    case Phase::Idle:
    case Phase::Working:
    case Phase::Writing:
    case Phase::Lingering:
        break;
    }
    m_socket->abort();
    end();
}

void HttpConnection::end()
{
    if (m_ended)
        return;
    m_ended = true;
    m_deadline->stop();
    m_writeRetry->stop();
    // A request on the pool comes back first.
    if (!m_busy)
        emit finished();
}
