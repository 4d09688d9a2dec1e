#pragma once

#include <QIcon>

// The server's icon: window, console title and notification area.
QIcon applicationIcon();
