/*
 * Gives each accepted socket its own thread and SessionConnection. A session counter lets
 * stopSessions signal every session to stop and then wait up to ten seconds for them, processing
 * events meanwhile, because each thread's cleanup and decrement runs as a queued call in the
 * server's thread.
 */
#include "remoteserver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include "sessionconnection.h"

namespace {
// Sessions run SQL, not deep recursion; a small stack keeps many idle
// sessions cheap.
constexpr uint SessionStackSize = 1024 * 1024;
}

RemoteServer::RemoteServer(ServerContext &context, QObject *parent)
    : QTcpServer(parent), m_context(context)
{
}

RemoteServer::~RemoteServer()
{
    stopSessions();
}

void RemoteServer::incomingConnection(qintptr socketDescriptor)
{
    // The thread has no parent; the finished handler below deletes it.
    auto *thread = new QThread;
    thread->setStackSize(SessionStackSize);
    auto *session = new SessionConnection(socketDescriptor, m_context);
    session->moveToThread(thread);
    // The count goes up before the thread starts, so stopSessions already waits for a session
    // whose thread has not yet run.
    m_sessions.ref();
    connect(thread, &QThread::started, session, &SessionConnection::start);
    connect(this, &RemoteServer::sessionStopRequested, session, &SessionConnection::stop);
    connect(session, &SessionConnection::finished, thread, &QThread::quit);
    connect(thread, &QThread::finished, session, &QObject::deleteLater);
    // With this as context, the lambda runs in the server's thread. wait makes sure the thread has
    // fully returned before it is deleted and the count drops.
    connect(thread, &QThread::finished, this, [this, thread] {
        thread->wait();
        thread->deleteLater();
        m_sessions.deref();
    });
    thread->start();
}

void RemoteServer::stopSessions()
{
    emit sessionStopRequested();
    const QDeadlineTimer deadline(10000);
    // Without processEvents the queued finished handlers would never run here, and the count would
    // never fall. After ten seconds it returns even if sessions remain.
    while (m_sessions.loadRelaxed() > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}
