#pragma once

#include <QString>

// Tells systemd (Type=notify) how the service is doing; does nothing when
// the server was not started by systemd.
class SystemdNotifier
{
public:
    static void ready(const QString &status);
    static void stopping(const QString &status);
    // Asks for more time to stop, counted from now.
    static void extendStop(int seconds);
};
