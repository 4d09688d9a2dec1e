#pragma once

#include <QObject>

#include <memory>

#include "frame.h"

class QTcpSocket;
class RequestHandler;
struct ServerContext;

// One client connection, living on a thread of its own: reads framed
// requests, answers each in order, and ends the server object (rolling
// back what it left open) when the client goes.
class SessionConnection : public QObject
{
    Q_OBJECT

public:
    SessionConnection(qintptr socketDescriptor, ServerContext &context);
    ~SessionConnection() override;

public slots:
    void start();
    void stop();

signals:
    void finished();

private:
    void readRequests();
    void end();

    qintptr m_descriptor;
    ServerContext &m_context;
    QTcpSocket *m_socket = nullptr;
    std::unique_ptr<RequestHandler> m_handler;
    FrameReader m_reader;
    bool m_ended = false;
};
