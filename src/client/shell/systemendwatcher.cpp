/*
 * Turns SIGTERM, SIGINT and SIGHUP, and a session manager's commit-data request, into
 * environment::endProgram(0) run from the event loop. The signal handler only writes one byte into
 * one end of a socket pair. A QSocketNotifier on the other end then calls readSignal, which reads
 * that byte and ends the program.
 */
#include "systemendwatcher.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "environment.h"

namespace {

int g_pair[2] = {-1, -1};
const int Signals[] = {SIGTERM, SIGINT, SIGHUP};

void onSignal(int signalNumber)
{
    // Only async-signal-safe work here: wake the event loop.
    const char byte = char(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_pair[0], &byte, 1);
}

} // namespace

SystemEndWatcher::SystemEndWatcher(QObject *parent)
    : QObject(parent)
{
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::commitDataRequest, this, [](QSessionManager &) { environment::endProgram(0); });
    }
    // If the pair cannot be made, no signal handlers are installed and only the session-closing
    // path remains.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_pair) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pair[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SystemEndWatcher::readSignal);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls that these signals interrupt resume instead of failing.
    action.sa_flags = SA_RESTART;
    for (int number : Signals)
        sigaction(number, &action, nullptr);
}

SystemEndWatcher::~SystemEndWatcher()
{
    // Restores the default actions before closing the pair, so no handler writes to a closed
    // descriptor.
    for (int number : Signals)
        signal(number, SIG_DFL);
    if (g_pair[0] >= 0) {
        ::close(g_pair[0]);
        ::close(g_pair[1]);
        g_pair[0] = g_pair[1] = -1;
    }
}

void SystemEndWatcher::readSignal()
{
    char byte = 0;
    if (::read(g_pair[1], &byte, 1) == 1)
        environment::endProgram(0);
}
