#include "sessionconnection.h"

#include <QScopedValueRollback>
#include <QSslSocket>

#include <unistd.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "lockwaits.h"
#include "loopfiber.h"
#include "requesthandler.h"
#include "servercontext.h"
#include "serverlog.h"
#include "statementpool.h"
#include "statementwaiter.h"
#include "wire.h"

namespace {

// Bytes taken from the socket at a time: a connection whose requests wait
// holds no more than this, and the client's writes back up in TCP.
constexpr qint64 ReadChunk = 1024 * 1024;
// Reply bytes encrypted and sent at a time.
constexpr qsizetype WriteChunk = 256 * 1024;
// Reply bytes the socket holds at most: enough that the network never waits
// for the next piece to be handed over.
constexpr qint64 SocketHolds = 4 * 1024 * 1024;
// How soon a reply waiting for room in the socket tries again.
constexpr int SendRetryMs = 1;
// How often a silent transaction looks whether others wait for it.
constexpr int LockWaitersLookMs = 250;
// A connection silent this long closes its databases until its next request.
constexpr int QuietMs = 5000;
// A select running on a loop longer than this stops and goes to the pool:
// the loop's other connections wait no longer.
constexpr qint64 OnLoopMs = 2;

QTimer *singleShotTimer(QObject *parent, int ms)
{
    auto *timer = new QTimer(parent);
    timer->setSingleShot(true);
    timer->setInterval(ms);
    return timer;
}

} // namespace

SessionConnection::SessionConnection(qintptr socketDescriptor, quint64 id, ServerContext &context, StatementPool &pool)
    : m_descriptor(socketDescriptor), m_id(id), m_context(context), m_pool(pool),
      m_reader(context.limits.maxGreetingFrame)
{
}

SessionConnection::~SessionConnection() = default;

void SessionConnection::start()
{
    const ServerLimits &limits = m_context.limits;
    m_greetingTimer = singleShotTimer(this, limits.greetingTimeoutMs);
    m_frameTimer = singleShotTimer(this, limits.frameTimeoutMs);
    m_idleTimer = singleShotTimer(this, limits.idleTransactionMs);
    m_lockIdleTimer = singleShotTimer(this, limits.lockHolderIdleMs);
    connect(m_lockIdleTimer, &QTimer::timeout, this, &SessionConnection::giveWayToWaiters);
    m_quietTimer = singleShotTimer(this, QuietMs);
    connect(m_quietTimer, &QTimer::timeout, this, &SessionConnection::closeIdleDatabases);
    m_sendTimer = singleShotTimer(this, SendRetryMs);
    connect(m_sendTimer, &QTimer::timeout, this, &SessionConnection::replyTaken);
    // The greeting's time includes the handshake and waiting for the first byte.
    connect(m_greetingTimer, &QTimer::timeout, this, [this, limits] {
        closeFor(QStringLiteral("no greeting within %1 s").arg(limits.greetingTimeoutMs / 1000));
    });
    connect(m_frameTimer, &QTimer::timeout, this, [this, limits] {
        closeFor(QStringLiteral("frame not complete within %1 s").arg(limits.frameTimeoutMs / 1000));
    });
    connect(m_idleTimer, &QTimer::timeout, this, &SessionConnection::rollBackIdleTransaction);
    m_greetingTimer->start();

    auto *detector = new TransportDetector(m_descriptor, 0, this);
    connect(detector, &TransportDetector::detected, this, [this, detector](TransportDetector::Transport transport) {
        detector->deleteLater();
        open(transport);
    });
}

void SessionConnection::open(TransportDetector::Transport transport)
{
    if (m_ended)
        return;
    m_socket = new QSslSocket(this);
    if (!m_socket->setSocketDescriptor(m_descriptor)) {
        ::close(int(m_descriptor));
        end();
        return;
    }
    if (transport != TransportDetector::Transport::Tls && transport != TransportDetector::Transport::Plain) {
        m_socket->abort();
        end();
        return;
    }
    if (transport == TransportDetector::Transport::Plain && !m_context.allowPlain) {
        refusePlain();
        return;
    }
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // A workstation that vanished without a word is noticed by TCP within
    // about two minutes, not the system's default two hours.
    m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    const int fd = int(m_socket->socketDescriptor());
    const int idleSeconds = 60, intervalSeconds = 10, probes = 6;
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idleSeconds, sizeof idleSeconds);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &intervalSeconds, sizeof intervalSeconds);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
    m_socket->setReadBufferSize(ReadChunk);
    m_handler = std::make_unique<RequestHandler>(
        m_context, SessionInfo{m_id, [this] { return stopReason(); }, m_socket->peerAddress().toString()});

    // Queued: the TLS backend tells these from inside its own processing,
    // and a reply written from there re-enters it; a client gone meanwhile
    // would free the TLS state under the outer call.
    connect(m_socket, &QSslSocket::readyRead, this, &SessionConnection::readRequests, Qt::QueuedConnection);
    // Replies go on, and requests held back for them, once the client reads.
    connect(m_socket, &QSslSocket::bytesWritten, this, &SessionConnection::replyTaken, Qt::QueuedConnection);
    connect(m_socket, &QSslSocket::encryptedBytesWritten, this, &SessionConnection::replyTaken, Qt::QueuedConnection);
    connect(m_socket, &QSslSocket::disconnected, this, &SessionConnection::end);
    connect(m_socket, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::SslHandshakeFailedError)
            serverLog(QStringLiteral("connection %1: TLS handshake failed: %2").arg(m_id).arg(m_socket->errorString()));
        end();
    });
    if (transport == TransportDetector::Transport::Tls) {
        m_socket->setSslConfiguration(m_context.tls);
        m_socket->startServerEncryption();
    }
    readRequests();
}

void SessionConnection::refusePlain()
{
    serverLog(QStringLiteral("connection %1 refused: not encrypted (the server runs without --allow-plain)").arg(m_id));
    m_socket->write(RequestHandler::frameError(QStringLiteral("服务器只接受加密连接，请升级客户端程序")));
    m_socket->flush();
    m_socket->disconnectFromHost();
    end();
}

void SessionConnection::stop()
{
    // A running statement sees the server stopping and answers so first.
    if (m_busy) {
        m_stopAfterReply = true;
        return;
    }
    if (m_socket)
        m_socket->abort();
    else if (!m_ended)
        ::close(int(m_descriptor)); // not taken over yet
    end();
}

void SessionConnection::handOverAllReplies()
{
    // The connection is closing: the socket sends what it holds first.
    while (!m_pending.isEmpty() && isOpen()) {
        const QByteArray head = m_pending.dequeue();
        m_socket->write(head.constData() + m_pendingOffset, head.size() - m_pendingOffset);
        m_pendingOffset = 0;
    }
    m_pendingBytes = 0;
}

void SessionConnection::replyTaken()
{
    // Earlier replies go on while the next request runs.
    if (m_ended || !m_handler)
        return;
    sendPending();
    readRequests();
}

void SessionConnection::readRequests()
{
    // A running request's reply reads on when it is back; the client's
    // further bytes wait in the socket meanwhile.
    if (m_ended || !m_handler || m_busy)
        return;
    // Writing a reply can tell readyRead and bytesWritten at once (TLS
    // does): the loop must not run inside itself, but runs again after.
    if (m_reading) {
        m_readAgain = true;
        return;
    }
    const QScopedValueRollback<bool> reading(m_reading, true);
    do {
        m_readAgain = false;
        readAvailable();
    } while (m_readAgain && !m_ended);
}

void SessionConnection::readAvailable()
{
    if (unsentBytes() > m_context.limits.maxUnsentBytes) {
        // The client is not reading its replies: wait for it. Its next
        // frame cannot complete meanwhile, through no fault of its own.
        m_frameTimer->stop();
        holdRequests(true);
        return;
    }
    holdRequests(false);
    const QByteArray received = m_socket->readAll();
    if (!received.isEmpty()) {
        m_reader.append(received);
        noteActivity();
    }
    if (!handleFrames())
        return;
    // A frame once started must complete in time (unless it waits for us).
    if (!m_reader.hasPartialFrame() || m_holding || m_busy)
        m_frameTimer->stop();
    else if (!m_frameTimer->isActive())
        m_frameTimer->start();
}

void SessionConnection::holdRequests(bool hold)
{
    if (hold && !m_heldBefore) {
        serverLog(QStringLiteral("connection %1: replies unread, requests wait").arg(m_id));
        m_heldBefore = true;
    }
    m_holding = hold;
}

bool SessionConnection::handleFrames()
{
    if (m_ended)
        return false;
    if (m_busy)
        return true;
    const bool hold = unsentBytes() > m_context.limits.maxUnsentBytes;
    holdRequests(hold);
    if (hold)
        return true;
    QByteArray payload;
    switch (m_reader.next(&payload)) {
    case FrameReader::Status::NeedMore:
        return true;
    case FrameReader::Status::TooLarge: {
        // The stream cannot be resynchronised after a refused length.
        const quint32 limit = m_handler->greeted() ? wire::MaxRequestSize : m_context.limits.maxGreetingFrame;
        handOverAllReplies();
        if (isOpen()) {
            m_socket->write(RequestHandler::frameError(QStringLiteral("请求超过 %1 字节的长度限制").arg(limit)));
            m_socket->flush();
        }
        if (isOpen())
            m_socket->disconnectFromHost();
        end();
        return false;
    }
    case FrameReader::Status::Frame:
        m_frameTimer->stop();
        if (m_handler->isSelect(payload)) {
            if (m_context.store->overNetwork()) {
                runInFiber(std::move(payload));
                return true;
            }
            if (runOnLoop(payload))
                return true;
        }
        runOnPool(std::move(payload));
        return true;
    }
    return true;
}

void SessionConnection::runRequest(QByteArray payload)
{
    bool close = false;
    const bool wasGreeted = m_handler->greeted();
    QByteArray reply = m_handler->handle(payload, &close);
    const bool justGreeted = !wasGreeted && m_handler->greeted();
    QMetaObject::invokeMethod(
        this, [this, reply = std::move(reply), close, justGreeted]() mutable {
            requestDone(std::move(reply), close, justGreeted);
        },
        Qt::QueuedConnection);
}

bool SessionConnection::runOnLoop(const QByteArray &payload)
{
    m_onLoopSince.start();
    bool close = false;
    QByteArray reply = m_handler->handle(payload, &close);
    m_onLoopSince.invalidate();
    if (std::exchange(m_leftLoop, false))
        return false;
    // The next request is read on the loop's next turn: a client sending
    // select after select does not keep the others waiting.
    m_busy = true;
    QMetaObject::invokeMethod(
        this, [this, reply = std::move(reply), close]() mutable { requestDone(std::move(reply), close, false); },
        Qt::QueuedConnection);
    return true;
}

void SessionConnection::runInFiber(QByteArray payload)
{
    m_busy = true;
    auto answer = std::make_shared<std::pair<QByteArray, bool>>();
    auto *fiber = new LoopFiber([this, payload, answer] { answer->first = m_handler->handle(payload, &answer->second); }, this);
    connect(fiber, &LoopFiber::ended, this, [this, fiber, payload, answer]() mutable {
        fiber->deleteLater();
        if (!fiber->left()) {
            requestDone(std::move(answer->first), answer->second, false);
            return;
        }
        runOnPool(std::move(payload));
    });
    fiber->start();
}

void SessionConnection::runOnPool(QByteArray payload)
{
    m_busy = true;
    m_pool.run([this, payload = std::move(payload)]() mutable { runRequest(std::move(payload)); },
               m_handler->holdsTransaction());
}

void SessionConnection::requestDone(QByteArray reply, bool close, bool justGreeted)
{
    m_busy = false;
    if (m_ended) {
        retire();
        return;
    }
    writeReply(std::move(reply));
    if (m_ended)
        return;
    if (close || m_stopAfterReply) {
        handOverAllReplies();
        if (isOpen())
            m_socket->flush();
        if (isOpen())
            m_socket->disconnectFromHost();
        end();
        return;
    }
    if (justGreeted) {
        m_greetingTimer->stop();
        m_reader.setMaxFrameSize(wire::MaxRequestSize);
    }
    // Silence is counted from the last reply too: a client waiting for a
    // long statement is not idle.
    noteActivity();
    // Write now rather than on the next turn of the event loop: the client
    // is waiting for exactly this. Flushing can find the client gone and
    // end the connection.
    if (isOpen())
        m_socket->flush();
    if (isOpen())
        readRequests();
}

bool SessionConnection::isOpen() const
{
    return !m_ended && m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

qint64 SessionConnection::unsentBytes() const
{
    // Under TLS, bytes wait twice: to be encrypted, and encrypted to be sent.
    return m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite() + m_pendingBytes;
}

void SessionConnection::writeReply(QByteArray reply)
{
    m_pendingBytes += reply.size();
    m_pending.enqueue(std::move(reply));
    sendPending();
}

void SessionConnection::sendPending()
{
    // A reply goes to the socket a piece at a time as the client takes it:
    // never held twice (the reply and the socket's copy), and under TLS the
    // client decrypts while the server encrypts.
    while (!m_pending.isEmpty() && m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite() < SocketHolds) {
        // A flush that finds the client gone ends the connection and frees
        // the socket's TLS state: nothing more may be written to it.
        if (!isOpen())
            return;
        const QByteArray &head = m_pending.head();
        const qsizetype piece = qMin<qsizetype>(WriteChunk, head.size() - m_pendingOffset);
        m_socket->write(head.constData() + m_pendingOffset, piece);
        m_pendingOffset += piece;
        m_pendingBytes -= piece;
        if (m_pendingOffset == head.size()) {
            m_pending.dequeue();
            m_pendingOffset = 0;
        }
        if (isOpen())
            m_socket->flush();
    }
    // The socket does not tell bytesWritten again from inside its own
    // handler: look again shortly rather than wait for a signal that may
    // never come.
    if (!m_pending.isEmpty() && !m_sendTimer->isActive())
        m_sendTimer->start();
    if (m_handler && !m_busy)
        m_handler->setUnsent(unsentBytes());
}

void SessionConnection::closeFor(const QString &why)
{
    if (m_ended)
        return;
    serverLog(QStringLiteral("connection %1 closed: %2").arg(m_id).arg(why));
    if (m_socket)
        m_socket->abort();
    else
        ::close(int(m_descriptor)); // not taken over yet
    end();
}

void SessionConnection::noteActivity()
{
    m_idleTimer->start();
    m_quietTimer->start();
    m_lockIdleTimer->start(m_context.limits.lockHolderIdleMs);
}

void SessionConnection::giveWayToWaiters()
{
    // A running request: the client is not silent.
    if (m_ended || !m_handler || m_busy || !m_handler->holdsTransaction())
        return;
    if (storage::lockWaiters() == 0) {
        // Nobody waits yet: look again soon while the transaction stays open.
        m_lockIdleTimer->start(LockWaitersLookMs);
        return;
    }
    const int seconds = m_context.limits.lockHolderIdleMs / 1000;
    const QString why = QStringLiteral("连接空闲超过 %1 秒而其他用户在等待，事务已回滚，请重新操作").arg(seconds);
    if (m_handler->abandonIdleTransactions(why))
        serverLog(QStringLiteral("connection %1: transaction idle for %2 s while others waited, rolled back").arg(m_id).arg(seconds));
}

void SessionConnection::closeIdleDatabases()
{
    if (m_ended || !m_handler || m_busy || m_handler->holdsTransaction())
        return;
    m_busy = true;
    m_pool.run(
        [this] {
            m_handler->closeIdleConnections();
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_busy = false;
                    if (m_ended)
                        retire();
                    else if (m_stopAfterReply)
                        stop();
                    else
                        readRequests();
                },
                Qt::QueuedConnection);
        },
        false);
}

void SessionConnection::rollBackIdleTransaction()
{
    if (m_ended || !m_handler || m_busy)
        return;
    const int seconds = m_context.limits.idleTransactionMs / 1000;
    const QString why = QStringLiteral("连接空闲超过 %1 秒，事务已回滚，请重新操作").arg(seconds);
    if (m_handler->abandonIdleTransactions(why))
        serverLog(QStringLiteral("connection %1: transaction idle for %2 s rolled back").arg(m_id).arg(seconds));
}

QString SessionConnection::stopReason()
{
    if (m_onLoopSince.isValid() && m_onLoopSince.elapsed() > OnLoopMs) {
        m_leftLoop = true;
        return storage::StatementWaiter::leavingReason();
    }
    // The loop watches the socket meanwhile and tells when the client went.
    if (!m_clientGone)
        return {};
    if (!m_goneLogged) {
        m_goneLogged = true;
        serverLog(QStringLiteral("connection %1: client gone, statement stopped").arg(m_id));
    }
    return QStringLiteral("客户端已断开，语句已停止");
}

void SessionConnection::end()
{
    if (m_ended)
        return;
    m_ended = true;
    // A statement still running stops at its next look.
    m_clientGone = true;
    if (!m_busy)
        retire();
}

void SessionConnection::retire()
{
    if (!m_handler) {
        retired();
        return;
    }
    const bool holdsLock = m_handler->holdsTransaction();
    m_pool.run(
        [this, handler = std::shared_ptr<RequestHandler>(std::move(m_handler))]() mutable {
            handler.reset();
            QMetaObject::invokeMethod(this, &SessionConnection::retired, Qt::QueuedConnection);
        },
        holdsLock);
}

void SessionConnection::retired()
{
    const QStringList names = m_context.clients.dropConnection(m_id);
    if (!names.isEmpty())
        serverLog(QStringLiteral("connection %1 ended without checking out: %2").arg(m_id).arg(names.join(QStringLiteral(", "))));
    emit finished();
}
