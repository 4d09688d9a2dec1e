#pragma once

#include <QObject>
#include <QQueue>
#include <QElapsedTimer>
#include <QTimer>

#include <memory>

#include "frame.h"
#include "transportdetector.h"

class QSslSocket;
class RequestHandler;
struct ServerContext;

// One client connection, living on a thread of its own: encrypts it (plain
// only where the server allows it), reads framed
// requests, answers each in order, and ends the server object (rolling
// back what it left open) when the client goes. Bounds what the connection
// may cost: time to greet, size and time of a frame, unsent replies, and
// how long a silent client may hold a transaction.
class SessionConnection : public QObject
{
    Q_OBJECT

public:
    SessionConnection(qintptr socketDescriptor, quint64 id, ServerContext &context);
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
    // Handles the frames already received; false when the connection ended.
    bool handleFrames();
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
    // Rolls back the transaction of a silent client that others wait for.
    void giveWayToWaiters();
    // A request or reply: the client is not silent.
    void noteActivity();
    // Polled while a statement runs: has the client gone?
    QString stopReason();
    void end();

    qintptr m_descriptor;
    quint64 m_id;
    ServerContext &m_context;
    QSslSocket *m_socket = nullptr;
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
    QElapsedTimer m_sinceProbe;
    bool m_clientGone = false;
    bool m_holding = false;
    bool m_heldBefore = false;
    bool m_ended = false;
    bool m_reading = false;
    bool m_readAgain = false;
};
