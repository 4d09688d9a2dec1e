#pragma once

#include <QIcon>
#include <QString>

class QToolBar;

// Icons from the Breeze theme (installed with the program's packages), by
// their freedesktop names; `fallback` when the theme lacks one.
QIcon themeIcon(const QString &name, const QIcon &fallback = {});
// The icon of a screen or command of the main window ("资产登记", "cmd:help");
// empty when it has none.
QString screenIconName(const QString &target);
// The icon of a toolbar button by its caption ("新增", "保存"); empty when none.
QString toolIconName(const QString &caption);
// A toolbar built from captioned actions gets the document screens' look:
// each action its icon by caption, the icon over the caption.
void decorateToolBar(QToolBar *toolBar);
