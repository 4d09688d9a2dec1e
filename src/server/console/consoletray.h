#pragma once

#include <QObject>

class QMenu;
class QSystemTrayIcon;
class ShutdownController;
class TLomar;

// The console's notification-area icon: its menu offers "显示" and "退出",
// a left click shows the console. Lives as long as the console.
class ConsoleTray : public QObject
{
    Q_OBJECT

public:
    ConsoleTray(TLomar *console, ShutdownController &shutdown);
    ~ConsoleTray() override;

private:
    QSystemTrayIcon *m_icon;
    QMenu *m_menu;
};
