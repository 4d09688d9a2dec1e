#pragma once

#include <QList>
#include <QString>

// What the main window offers, as data: the menus with their items and
// rights, and the shortcuts of the four navigation panels. An item names
// the screen it opens (ScreenRegistry) or a command of the window itself.
struct MenuEntry
{
    QString menu;     // top-level caption, with accelerator
    QString submenu;  // empty for a direct item
    QString caption;  // "-" for a separator
    int right = 0;    // rights position tested before opening; 0: none
    QString target;   // screen name, or a command ("help", "exit", ...)
};

struct Shortcut
{
    QString caption;
    QString target;   // a screen name that also appears in the menus
};

enum class Category { Registration, Query, Settings, Statistics };

const QList<MenuEntry> &mainMenu();
const QList<Shortcut> &shortcuts(Category category);
// The rights position of a screen as the menus declare it (0: none).
int rightOf(const QString &target);

namespace command {
inline const QString Help = QStringLiteral("cmd:help");
inline const QString Support = QStringLiteral("cmd:support");
inline const QString Feedback = QStringLiteral("cmd:feedback");
inline const QString Bugs = QStringLiteral("cmd:bugs");
inline const QString SetTime = QStringLiteral("cmd:settime");
inline const QString Calculator = QStringLiteral("cmd:calculator");
inline const QString Exit = QStringLiteral("cmd:exit");
}
