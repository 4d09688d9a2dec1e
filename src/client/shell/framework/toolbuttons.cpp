/*
 * Toolbar helpers shared by the screens: creating a captioned tool button, hiding and showing one
 * through the toolbar action that holds it, and the F1 and Enter keys of list screens.
 */
#include "toolbuttons.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QToolBar>
#include <QToolButton>

#include "themeicons.h"

QToolButton *addToolButton(QToolBar *toolbar, const QString &name, const QString &caption, QStyle::StandardPixmap icon)
{
    // The button is parented to the screen that holds the toolbar; its icon comes from the
    // caption's theme name, with the style's standard icon given alongside.
    auto *button = new QToolButton(toolbar->parentWidget());
    button->setObjectName(name);
    button->setText(caption);
    button->setIcon(themeIcon(toolIconName(caption), toolbar->style()->standardIcon(icon)));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    toolbar->addWidget(button);
    return button;
}

void hideToolButton(QToolBar *toolbar, QToolButton *button)
{
    // A widget added to a toolbar is shown and hidden through its action; a button not on this
    // toolbar matches no action and nothing changes.
    for (QAction *action : toolbar->actions()) {
        if (toolbar->widgetForAction(action) == button)
            action->setVisible(false);
    }
}

void showToolButton(QToolBar *toolbar, QToolButton *button)
{
    for (QAction *action : toolbar->actions()) {
        if (toolbar->widgetForAction(action) == button)
            action->setVisible(true);
    }
}

bool handleListScreenKey(QWidget *screen, QKeyEvent *event, QToolButton *help)
{
    // F1 clicks the help button, so help follows that button's own handler.
    if (event->key() == Qt::Key_F1) {
        help->click();
        return true;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // As Tab would: the screen moves the focus on.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(screen, &tab);
        return true;
    }
    // Any other key is left to the caller's default handling.
    return false;
}
