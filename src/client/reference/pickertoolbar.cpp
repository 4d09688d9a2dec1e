/*
 * Builds the toolbar shared by picker dialogs, parented to the picker. Its actions carry the
 * object names that decorateToolBar and the rest of the program can find them by.
 */
#include "pickertoolbar.h"

#include <QAction>
#include <QDialog>
#include <QToolBar>

#include "themeicons.h"

QToolBar *pickerToolBar(QDialog *picker, const std::function<void()> &choose)
{
    auto *toolBar = new QToolBar(picker);
    QAction *select = toolBar->addAction(QStringLiteral("选择"));
    select->setObjectName(QStringLiteral("ToolBtnSelect"));
    QAction *close = toolBar->addAction(QStringLiteral("关闭"));
    close->setObjectName(QStringLiteral("ToolBtnClose"));
    // `choose` runs with the picker as context, so the connection goes away together with the
    // picker.
    QObject::connect(select, &QAction::triggered, picker, choose);
    QObject::connect(close, &QAction::triggered, picker, &QDialog::reject);
    decorateToolBar(toolBar);
    return toolBar;
}
