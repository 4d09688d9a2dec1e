#include "toolbuttons.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>

QToolButton *addToolButton(QToolBar *toolbar, const QString &name, const QString &caption, QStyle::StandardPixmap icon)
{
    auto *button = new QToolButton(toolbar->parentWidget());
    button->setObjectName(name);
    button->setText(caption);
    button->setIcon(toolbar->style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    toolbar->addWidget(button);
    return button;
}

void hideToolButton(QToolBar *toolbar, QToolButton *button)
{
    for (QAction *action : toolbar->actions()) {
        if (toolbar->widgetForAction(action) == button)
            action->setVisible(false);
    }
}
