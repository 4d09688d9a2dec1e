#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// The shutdown notification channel: each client's main window keeps one
// connection open here. Clients greet with "IMOK", which is not read; the
// server sends "Stop" when it shuts down.
class NotificationChannel : public QObject
{
    Q_OBJECT

public:
    explicit NotificationChannel(QObject *parent = nullptr);
    ~NotificationChannel() override;

    bool listen(const QHostAddress &address, quint16 port);
    QString errorString() const { return m_server.errorString(); }
    QHostAddress serverAddress() const { return m_server.serverAddress(); }
    quint16 serverPort() const { return m_server.serverPort(); }

    int connectionCount() const { return int(m_sockets.size()); }
    // Sends "Stop" over every open connection; a failed one does not keep
    // the others from being told. Returns how many took it.
    int broadcastStop();
    // Stops listening and closes every connection once what was sent is out.
    void close();

private:
    void accept();
    void forget(QTcpSocket *socket);

    QTcpServer m_server;
    QList<QTcpSocket *> m_sockets;
};
