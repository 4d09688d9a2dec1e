/*
 * Formats systemd state lines and sends each through sd_notify.
 */
#include "systemdnotifier.h"

#include <systemd/sd-daemon.h>

namespace {

void notify(const QString &state)
{
    sd_notify(0, state.toUtf8().constData());
}

} // namespace

void SystemdNotifier::ready(const QString &status)
{
    notify(QStringLiteral("READY=1\nSTATUS=") + status);
}

void SystemdNotifier::stopping(const QString &status)
{
    notify(QStringLiteral("STOPPING=1\nSTATUS=") + status);
}

void SystemdNotifier::extendStop(int seconds)
{
    // Seconds become microseconds, 30 as 30000000, multiplied in qint64 so large values cannot
    // overflow int.
    notify(QStringLiteral("EXTEND_TIMEOUT_USEC=%1").arg(qint64(seconds) * 1000000));
}
