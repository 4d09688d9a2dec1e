#pragma once

#include <QObject>
#include <QElapsedTimer>
#include <QQueue>
#include <QTimer>

#include <atomic>
#include <memory>

#include "frame.h"
#include "transportdetector.h"

class QSslSocket;
class RequestHandler;
class StatementPool;
struct ServerContext;

// One client connection on a session loop: encrypts it (plain only where
// the server allows it), reads framed requests and answers each in order.
// A request runs on the statement pool, one at a time, and its reply comes
// back to the loop; the loop meanwhile serves the other connections. When
// the client goes, the server object ends (rolling back what it left
// open) on the pool too. Bounds what the connection may cost: time to
// greet, size and time of a frame, unsent replies, and how long a silent
// client may hold a transaction.
class SessionConnection : public QObject
{
    Q_OBJECT

public:
    SessionConnection(qintptr socketDescriptor, quint64 id, ServerContext &context, StatementPool &pool);
    ~SessionConnection() override;

public slots:
    void start();
    void stop();

signals:
    void finished();

private:
    // Takes the connection over once its first byte tells how it speaks.
    void open(TransportDetector::Transport transport);
    void refusePlain();
    void readRequests();
    void readAvailable();
    // Starts the next frame received, unless one runs; false when the
    // connection ended.
    bool handleFrames();
    // Hands the request to the pool (its handler is the pool's meanwhile).
    void runOnPool(QByteArray payload);
    // On the pool: the request's reply, then back to the loop.
    void runRequest(QByteArray payload);
    // A local select runs here first; false when it ran long and stopped
    // (it goes to the pool, from the start).
    bool runOnLoop(const QByteArray &payload);
    // A select on a database server runs on the loop too, waiting for its
    // answer on a fiber (or, when it cannot, on the pool).
    void runInFiber(QByteArray payload);
    void requestDone(QByteArray reply, bool close, bool justGreeted);
    void writeReply(QByteArray reply);
    // Hands waiting replies to the socket as far as it has room.
    void sendPending();
    void replyTaken();
    // Before closing: every waiting reply into the socket at once.
    void handOverAllReplies();
    qint64 unsentBytes() const;
    // Whether the socket may still be written (a write that found the
    // client gone frees its TLS state).
    bool isOpen() const;
    void closeFor(const QString &why);
    // Logs when a connection's requests start to wait for its replies.
    void holdRequests(bool hold);
    void rollBackIdleTransaction();
    // A quiet connection's databases close (on the pool) until its next request.
    void closeIdleDatabases();
    // Rolls back the transaction of a silent client that others wait for.
    void giveWayToWaiters();
    // A request or reply: the client is not silent.
    void noteActivity();
    // Polled on the pool while a statement runs: has the client gone (or
    // the connection ended)?
    QString stopReason();
    void end();
    // The server object ends on the pool; then the connection is finished.
    void retire();
    void retired();

    qintptr m_descriptor;
    quint64 m_id;
    ServerContext &m_context;
    StatementPool &m_pool;
    QSslSocket *m_socket = nullptr;
    bool m_goneLogged = false;
    // While a select runs on the loop: since when, and whether it was stopped to go to the pool.
    QElapsedTimer m_onLoopSince;
    bool m_leftLoop = false;
    std::unique_ptr<RequestHandler> m_handler;
    FrameReader m_reader;
    // Replies not yet handed to the socket; the first from m_pendingOffset.
    QQueue<QByteArray> m_pending;
    qsizetype m_pendingOffset = 0;
    qint64 m_pendingBytes = 0;
    // Created on the session's thread.
    QTimer *m_greetingTimer = nullptr;
    QTimer *m_frameTimer = nullptr;
    QTimer *m_idleTimer = nullptr;
    QTimer *m_lockIdleTimer = nullptr;
    QTimer *m_sendTimer = nullptr;
    QTimer *m_quietTimer = nullptr;
    // Told by the loop, looked at by the pool's running statement.
    std::atomic<bool> m_clientGone = false;
    // A request is on the pool: the handler is the pool's until it returns.
    bool m_busy = false;
    // The server stopped while a request ran: its reply goes out, then the connection ends.
    bool m_stopAfterReply = false;
    bool m_holding = false;
    bool m_heldBefore = false;
    bool m_ended = false;
    bool m_reading = false;
    bool m_readAgain = false;
};
