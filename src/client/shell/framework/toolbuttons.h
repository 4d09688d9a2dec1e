#pragma once

#include <QStyle>

class QToolBar;
class QToolButton;

// The screens' toolbar buttons: named as the screens name them, with an
// icon over the caption.
QToolButton *addToolButton(QToolBar *toolbar, const QString &name, const QString &caption, QStyle::StandardPixmap icon);
// Takes a button off the toolbar (it stays a child of the screen).
void hideToolButton(QToolBar *toolbar, QToolButton *button);
