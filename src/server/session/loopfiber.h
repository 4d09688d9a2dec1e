#pragma once

#include <QObject>

#include <functional>

#include <ucontext.h>

#include "statementwaiter.h"

class QSocketNotifier;
class QTimer;

// A request run on its session loop with a stack of its own: where its
// statement would wait for the database server, the fiber gives the loop
// back and carries on when the server's answer arrives. The loop's other
// connections are served meanwhile, and no thread is woken to run it.
class LoopFiber : public QObject, public storage::StatementWaiter
{
    Q_OBJECT

public:
    explicit LoopFiber(std::function<void()> work, QObject *parent = nullptr);
    ~LoopFiber() override;

    void start();
    // Whether the work stopped to run again on a thread (see leave()).
    bool left() const { return m_left; }

    void waitReadable(int socket, int timeoutMs) override;
    void pause(int timeoutMs) override;
    Wake waker() override;
    QString leave() override;

signals:
    // On the loop's turn after the work returned.
    void ended();

private:
    static void entry();
    // What other threads' wakers reach while the fiber lives.
    struct Alarm;

    void resume();
    // Gives the loop back until wake() or the timeout.
    void suspend(int timeoutMs);
    void wake();
    void wakeFor(quint64 serial);

    std::function<void()> m_work;
    void *m_stack = nullptr;
    ucontext_t m_fiber{};
    ucontext_t m_loop{};
    QSocketNotifier *m_readable = nullptr;
    QTimer *m_timeout = nullptr;
    std::shared_ptr<Alarm> m_alarm;
    quint64 m_wakeSerial = 0;
    bool m_pausing = false;
    bool m_running = false;
    bool m_waiting = false;
    bool m_done = false;
    bool m_left = false;
};
