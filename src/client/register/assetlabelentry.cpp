/*
 * Connects screens to the asset label dialog. A toolbar button asks a callback for asset keys at
 * each click. printAssetLabels runs the dialog modally, and selectedAssetKeys reads N_ID from a
 * grid's selected rows or current row to feed both.
 */
#include "assetlabelentry.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include "clientdataset.h"
#include "datagrid.h"
#include "prompt.h"
#include "tfrmassetlabels.h"

void addAssetLabelButton(QToolButton *before, std::function<QStringList()> keys)
{
    auto *toolbar = qobject_cast<QToolBar *>(before->parentWidget());
    // When `before` is not on a toolbar, no button is added.
    if (!toolbar)
        return;
    QWidget *screen = toolbar->window();
    // The button's parent is the window; insertWidget then hands it to the toolbar.
    auto *button = new QToolButton(screen);
    button->setObjectName(QStringLiteral("ToolBtnLabel"));
    button->setText(QStringLiteral("打印标签"));
    button->setIcon(toolbar->style()->standardIcon(QStyle::SP_FileDialogListView));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    QAction *at = nullptr;
    // Looks for the action holding `before`. If none is found, `at` stays null and insertWidget
    // appends the button at the end.
    for (QAction *action : toolbar->actions()) {
        if (toolbar->widgetForAction(action) == before)
            at = action;
    }
    toolbar->insertWidget(at, button);
    QObject::connect(button, &QToolButton::clicked, screen, [screen, keys] {
        // `keys` is called at each click, so the selection at that moment is printed.
        const QStringList chosen = keys();
        if (chosen.isEmpty()) {
            inform(screen, QStringLiteral("请先选择要打印标签的资产！"));
            return;
        }
        printAssetLabels(chosen, screen);
    });
}

bool printAssetLabels(const QStringList &keys, QWidget *parent)
{
    TfrmAssetLabels dialog(keys, parent);
    dialog.exec();
    // Read after exec returns, once the dialog has closed.
    return dialog.barcodesSaved();
}

QStringList selectedAssetKeys(const DataGrid &grid)
{
    const ClientDataSet *rows = grid.dataSet();
    if (!rows || rows->isEmpty())
        return {};
    const int keyColumn = rows->fieldIndex(QStringLiteral("N_ID"));
    // The view may show the rows through a sort or filter proxy. Selected indexes are mapped back
    // to source rows so that valueAt reads the right record.
    auto *proxy = qobject_cast<QSortFilterProxyModel *>(grid.view()->model());
    QStringList keys;
    const QModelIndexList selected = grid.view()->selectionModel()->selectedRows();
    for (const QModelIndex &index : selected) {
        const int row = proxy ? proxy->mapToSource(index).row() : index.row();
        keys.append(rows->valueAt(row, keyColumn).toString());
    }
    // With no rows selected, the current row is used; with no current row (-1), the list stays
    // empty.
    if (keys.isEmpty() && rows->currentRow() >= 0)
        keys.append(rows->valueAt(rows->currentRow(), keyColumn).toString());
    return keys;
}
