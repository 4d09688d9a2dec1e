#pragma once

#include <QObject>
#include <QHostAddress>
#include <QTcpSocket>

// The main window's line to the server console's notification channel:
// announces the workstation with "IMOK" and reports the "Stop" notice.
// A missing or broken channel only means no notice arrives.
class ShutdownListener : public QObject
{
    Q_OBJECT

public:
    explicit ShutdownListener(QObject *parent = nullptr);

    // `server`: the address of the server the client is signed in to; a
    // "Stop" from any other address is ignored (null: no check).
    void connectTo(const QString &host, quint16 port, const QHostAddress &server = {});
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

signals:
    void stopReceived();

private:
    void read();

    QTcpSocket m_socket;
    QHostAddress m_server;
};
