/*
 * Sets up the desktop side of the server. Construction sets the display name, the window icon and
 * the quit policy. open builds the TLomar console and wires four things: its log viewer, the tray
 * icon or a visible window, and the session-end hook. It then hands the console to the caller, who
 * owns it.
 */
#include "desktopconsole.h"

#include <QApplication>
#include <QSessionManager>
#include <QSystemTrayIcon>

#include "appicon.h"
#include "consolelogsite.h"
#include "consoletray.h"
#include "servercontext.h"
#include "shutdowncontroller.h"
#include "tlomar.h"

DesktopConsole::DesktopConsole()
{
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Varnel固定资产服务端"));
    QGuiApplication::setWindowIcon(applicationIcon());
    // The console spends most of its life hidden; closing a message box must
    // not end the server.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

void DesktopConsole::tell(const QString &text)
{
    m_prompt.information(QStringLiteral("提示"), text);
}

std::unique_ptr<QObject> DesktopConsole::open(ServerContext &context, ShutdownController &shutdown)
{
    auto console = std::make_unique<TLomar>(context.clients, shutdown, m_prompt);
    // A log viewer set beforehand replaces the default one, which opens the store's log through
    // ConsoleLogSite.
    if (m_openLogViewer) {
        console->setLogViewer(m_openLogViewer);
    } else {
        storage::Store &store = *context.store;
        // The lambda holds this and a reference to the store, so both must outlive the console.
        console->setLogViewer([this, &store](QWidget *parent) {
            ConsoleLogSite::showViewer([&store] { return store.open(storage::Store::Log); }, m_prompt, parent);
        });
    }
    // With a tray, closing only hides the console. Without one there is nowhere to hide it, so it
    // is shown at once and closing does not hide it.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        // The tray is parented to the console, which owns and deletes it.
        new ConsoleTray(console.get(), shutdown);
        console->setHidesOnClose(true);
    } else {
        console->setHidesOnClose(false);
        console->show();
    }
#ifndef QT_NO_SESSIONMANAGER
    // The desktop session ends: say yes and end the same clean way.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, console.get(),
                     [&shutdown](QSessionManager &) { shutdown.endNow(); });
#endif
    return console;
}
