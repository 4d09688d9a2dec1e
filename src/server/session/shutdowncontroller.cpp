/*
 * Drives shutdown through three states: Running until the first request, Waiting while a timer
 * counts seconds down, and Ended once finished is emitted. The wait ends when the countdown
 * reaches zero, or early when a queued change of the client list leaves nobody listed; endNow
 * skips the wait from either earlier state. Logins are refused and clients told Stop only on
 * leaving Running, so it happens once.
 */
#include "shutdowncontroller.h"

#include "clientlist.h"
#include "notificationchannel.h"
#include "serverlog.h"

ShutdownController::ShutdownController(ClientList &clients, NotificationChannel *channel, int waitSeconds,
                                       std::chrono::milliseconds tick, QObject *parent)
    : QObject(parent), m_clients(clients), m_channel(channel), m_waitSeconds(qMax(0, waitSeconds))
{
    m_timer.setInterval(tick);
    connect(&m_timer, &QTimer::timeout, this, &ShutdownController::countDown);
    // Sessions change the list on their own threads: queued to this one.
    connect(&m_clients, &ClientList::changed, this, &ShutdownController::endWhenNobodyIsListed, Qt::QueuedConnection);
}

void ShutdownController::requestShutdown()
{
    if (m_state != State::Running)
        return;
    refuseLoginsAndTellClients();
    const int listed = int(m_clients.computers().size());
    // With nobody to wait for, or a zero wait, the countdown is skipped and finished is emitted at
    // once.
    if (listed == 0 || m_waitSeconds == 0) {
        end();
        return;
    }
    m_state = State::Waiting;
    m_remaining = m_waitSeconds;
    serverLog(QStringLiteral("shutdown: waiting %1 seconds for %2 listed clients").arg(m_remaining).arg(listed));
    emit waitStarted(m_remaining);
    m_timer.start();
}

void ShutdownController::endNow()
{
    if (m_state == State::Ended)
        return;
    // Coming from Waiting, the clients were already told; only the first step out of Running tells
    // them.
    if (m_state == State::Running)
        refuseLoginsAndTellClients();
    end();
}

void ShutdownController::refuseLoginsAndTellClients()
{
    m_clients.setShuttingDown();
    serverLog(QStringLiteral("shutdown: new logins are refused"));
    // Told even when nobody is listed: a client on a computer that was
    // listed twice and checked out once is still there.
    if (m_channel) {
        const int open = m_channel->connectionCount();
        const int told = m_channel->broadcastStop();
        serverLog(QStringLiteral("shutdown: sent Stop to %1 of %2 notification connections").arg(told).arg(open));
    }
}

void ShutdownController::countDown()
{
    // Each tick takes one off: a wait of 3 emits 2, 1 and 0, and ends on the third tick.
    --m_remaining;
    emit remainingChanged(m_remaining);
    if (m_remaining <= 0)
        end();
}

void ShutdownController::endWhenNobodyIsListed()
{
    // Changes that arrive before the wait started, or after it ended, are ignored.
    if (m_state != State::Waiting || !m_clients.computers().isEmpty())
        return;
    serverLog(QStringLiteral("shutdown: every listed client has signed off"));
    end();
}

void ShutdownController::end()
{
    m_timer.stop();
    m_state = State::Ended;
    m_remaining = 0;
    serverLog(QStringLiteral("shutdown: ending"));
    emit finished();
}
