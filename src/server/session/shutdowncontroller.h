#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

class ClientList;
class NotificationChannel;

// The orderly shutdown, the same from the console's "退出", a signal or the
// end of the desktop session: refuse new logins, tell the clients "Stop",
// give the listed clients time to finish, then end: once every listed
// client has signed off, or when the wait is over. Sessions keep serving
// while it waits.
class ShutdownController : public QObject
{
    Q_OBJECT

public:
    // `channel` may be null (nobody to tell). `tick` is how long one second
    // of the countdown lasts.
    ShutdownController(ClientList &clients, NotificationChannel *channel, int waitSeconds,
                       std::chrono::milliseconds tick = std::chrono::seconds(1), QObject *parent = nullptr);

    // True from the first request on.
    bool hasStarted() const { return m_state != State::Running; }
    bool hasEnded() const { return m_state == State::Ended; }
    int remainingSeconds() const { return m_remaining; }

public slots:
    // Ends at once when no client is listed; otherwise waits. Ignored once
    // a shutdown has started.
    void requestShutdown();
    // Ends without waiting (or cuts a running wait short).
    void endNow();

signals:
    void waitStarted(int seconds);
    void remainingChanged(int seconds);
    // Time for the process to end.
    void finished();

private:
    enum class State { Running, Waiting, Ended };

    void refuseLoginsAndTellClients();
    void countDown();
    void endWhenNobodyIsListed();
    void end();

    ClientList &m_clients;
    NotificationChannel *m_channel;
    int m_waitSeconds;
    int m_remaining = 0;
    State m_state = State::Running;
    QTimer m_timer;
};
