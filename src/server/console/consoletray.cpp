/*
 * Puts the server in the notification area. The icon's menu shows the console or quits the server,
 * a left click shows the console, and the icon hides once shutdown finishes.
 */
#include "consoletray.h"

#include <QMenu>
#include <QSystemTrayIcon>

#include "appicon.h"
#include "shutdowncontroller.h"
#include "tlomar.h"

ConsoleTray::ConsoleTray(TLomar *console, ShutdownController &shutdown)
    : QObject(console), m_icon(new QSystemTrayIcon(applicationIcon(), this)), m_menu(new QMenu)
{
    m_icon->setToolTip(QStringLiteral("Varnel固定资产服务器"));
    m_menu->addAction(QStringLiteral("显示"), console, &TLomar::showConsole);
    m_menu->addAction(QStringLiteral("退出"), console, &TLomar::quitServer);
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, console, [console](QSystemTrayIcon::ActivationReason reason) {
        // Only a plain click shows the console. A context click opens the menu instead.
        if (reason == QSystemTrayIcon::Trigger)
            console->showConsole();
    });
    connect(&shutdown, &ShutdownController::finished, m_icon, &QSystemTrayIcon::hide);
    m_icon->show();
}

ConsoleTray::~ConsoleTray()
{
    delete m_menu;
}
