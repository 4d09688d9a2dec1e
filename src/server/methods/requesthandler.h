#pragma once

#include <QByteArray>
#include <QCborMap>

#include <memory>

#include "replybudget.h"
#include "tfwq.h"

struct ServerContext;

// Turns the requests of one connection into framed replies: first the
// greeting, then open, exec and call on the connection's server object.
class RequestHandler
{
public:
    explicit RequestHandler(ServerContext &context, SessionInfo session = {});
    ~RequestHandler();

    bool greeted() const { return bool(m_fwq); }
    // Rolls back what a silent client holds open; true when there was any.
    bool abandonIdleTransactions(const QString &why);
    bool holdsTransaction() const { return m_fwq && m_fwq->inTransaction(); }
    // A quiet connection's databases close until its next request.
    void closeIdleConnections()
    {
        if (m_fwq)
            m_fwq->closeIdleConnections();
    }

    // The framed reply to one request payload. *close is set when the
    // connection must end after the reply (a refused greeting).
    QByteArray handle(const QByteArray &payload, bool *close);
    // A select of a greeted session: worth trying on the session's loop
    // (which hands it to the pool when it cannot go on there) rather than
    // paying two thread hand-overs for a query of microseconds.
    bool isSelect(const QByteArray &payload) const;
    // The framed reply to a request that broke the framing rules.
    static QByteArray frameError(const QString &message);
    // Bytes of this connection's replies not sent yet: they keep their part
    // of the server's reply memory until they are.
    void setUnsent(qint64 bytes);

private:
    QByteArray greet(const QCborMap &request, bool *close);
    QByteArray serve(const QCborMap &request, qint64 id);
    QByteArray open(const QCborMap &request, qint64 id);
    // The framed reply, or the reply-size error when it is over the limit.
    QByteArray bounded(QByteArray frame, const QCborValue &id);

    ServerContext &m_context;
    SessionInfo m_session;
    std::unique_ptr<TFWQ> m_fwq;
    ReplyBudget::Share m_replyMemory;
    qint64 m_unsent = 0;
};
