#include "transportdetector.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>

#include <sys/socket.h>

namespace {
// The first byte of a TLS record that carries a handshake. A plain frame
// starts with its length, whose first byte is 0 for every greeting.
constexpr unsigned char TlsHandshakeRecord = 0x16;
}

TransportDetector::TransportDetector(qintptr descriptor, int timeoutMs, QObject *parent)
    : QObject(parent), m_descriptor(descriptor), m_notifier(new QSocketNotifier(descriptor, QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &TransportDetector::peek);
    if (timeoutMs > 0) {
        m_timer = new QTimer(this);
        m_timer->setSingleShot(true);
        connect(m_timer, &QTimer::timeout, this, [this] { finish(Transport::Silent); });
        m_timer->start(timeoutMs);
    }
}

void TransportDetector::peek()
{
    unsigned char first = 0;
    const ssize_t got = ::recv(int(m_descriptor), &first, 1, MSG_PEEK | MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    if (got <= 0)
        finish(Transport::Closed);
    else
        finish(first == TlsHandshakeRecord ? Transport::Tls : Transport::Plain);
}

void TransportDetector::finish(Transport transport)
{
    if (m_done)
        return;
    m_done = true;
    // The socket that takes the descriptor over watches it from now on.
    m_notifier->setEnabled(false);
    if (m_timer)
        m_timer->stop();
    emit detected(transport);
}
