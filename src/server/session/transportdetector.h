#pragma once

#include <QObject>

class QSocketNotifier;
class QTimer;

// Tells from the first byte a new connection sends whether it starts a TLS
// handshake or plain frames, without taking the byte from the socket.
class TransportDetector : public QObject
{
    Q_OBJECT

public:
    enum class Transport {
        Tls,
        Plain,
        Closed, // closed or broken before sending anything
        Silent, // nothing within the time given
    };

    // `timeoutMs` 0: wait as long as it takes (the owner has its own timer).
    TransportDetector(qintptr descriptor, int timeoutMs, QObject *parent = nullptr);

signals:
    // Told once.
    void detected(TransportDetector::Transport transport);

private:
    void peek();
    void finish(Transport transport);

    qintptr m_descriptor;
    QSocketNotifier *m_notifier;
    QTimer *m_timer = nullptr;
    bool m_done = false;
};
