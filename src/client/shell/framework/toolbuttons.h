#pragma once

#include <QStyle>

class QKeyEvent;
class QToolBar;
class QWidget;
class QToolButton;

// The screens' toolbar buttons: named as the screens name them, with an
// icon over the caption.
QToolButton *addToolButton(QToolBar *toolbar, const QString &name, const QString &caption, QStyle::StandardPixmap icon);
// Takes a button off the toolbar (it stays a child of the screen).
void hideToolButton(QToolBar *toolbar, QToolButton *button);
// Puts a taken-off button back (the base's "完成" on the screens that use it).
void showToolButton(QToolBar *toolbar, QToolButton *button);

// Keys of the query and statistics screens: F1 clicks "帮助", Enter moves
// to the next control. True when the key was handled.
bool handleListScreenKey(QWidget *screen, QKeyEvent *event, QToolButton *help);
