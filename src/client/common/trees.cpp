/*
 * Builds and edits a QTreeWidget mirroring a self-referencing table, through one reused
 * ClientDataSet. FillTree loads each level by parent key and recurses; each node stores its key in
 * Qt::UserRole. AddTreeNode only adds a node in the widget. RenameTreeNode looks up the row by the
 * node's current text and writes the new text to the database.
 */
#include "trees.h"

#include <QTreeWidget>

#include "clientdataset.h"
#include "sqlroutines.h"

void FillTree(const QString &parentKey, QTreeWidgetItem *parentNode, QTreeWidget *tree, ClientDataSet &dataSet,
              const QString &keyColumn, const QString &textColumn, const QString &parentColumn, const QString &table)
{
    // Selects the direct children of parentKey.
    OpenSql(dataSet, QStringLiteral("select ") + keyColumn + QStringLiteral(", ") + textColumn + QStringLiteral(" from ")
                         + table + QStringLiteral(" where ") + parentColumn + QStringLiteral(" = '")
                         + sqlEscape(parentKey) + u'\'');
    // Reads the whole level into memory first, because each recursive call reopens the same
    // dataSet and would overwrite these rows.
    QList<QPair<QString, QString>> level;
    for (dataSet.first(); !dataSet.eof(); dataSet.next())
        level.append({dataSet.text(textColumn), dataSet.text(keyColumn)});
    for (const auto &[text, key] : level) {
        // Children of a null parent go at the top level of the tree.
        auto *node = parentNode ? new QTreeWidgetItem(parentNode) : new QTreeWidgetItem(tree);
        node->setText(0, text);
        node->setData(0, Qt::UserRole, key);
        // Descends once for each child, so the recursion depth equals the depth of the table's
        // hierarchy.
        FillTree(key, node, tree, dataSet, keyColumn, textColumn, parentColumn, table);
    }
    // Runs at every level of the recursion, so the tree ends fully expanded.
    tree->expandAll();
}

QTreeWidgetItem *AddTreeNode(QTreeWidgetItem *node, QTreeWidget *tree, bool asChild, const QString &text)
{
    // Marks the tree's first top-level item, which may get children but no sibling.
    const bool isFirst = node && tree->topLevelItemCount() > 0 && node == tree->topLevelItem(0);
    if (!node || text.isEmpty() || (!asChild && isFirst))
        return nullptr;
    // For a sibling of a top-level node, parent is null, and the new node goes at the top level.
    QTreeWidgetItem *parent = asChild ? node : node->parent();
    auto *added = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    added->setText(0, text);
    tree->setCurrentItem(added);
    return added;
}

void RenameTreeNode(QTreeWidgetItem *node, const QString &keyColumn, const QString &textColumn,
                    ClientDataSet &dataSet, const QString &newText, const QString &table)
{
    QTreeWidget *tree = node ? node->treeWidget() : nullptr;
    // The first top-level item is never renamed.
    if (!tree || node == tree->topLevelItem(0))
        return;
    // The key is found by the node's current text. If several rows share that text, OpenSql leaves
    // the first one current, and that row's key is used.
    OpenSql(dataSet, QStringLiteral("select ") + keyColumn + QStringLiteral(" from ") + table + QStringLiteral(" where ")
                         + textColumn + QStringLiteral(" = '") + sqlEscape(node->text(0)) + u'\'');
    const QString key = dataSet.text(keyColumn);
    // An empty new text stops here, after the lookup and before any change.
    if (newText.isEmpty())
        return;
    node->setText(0, newText);
    // Updates the row by key, so only the row found above changes, both in the widget and in the
    // table.
    ExecSql(dataSet, QStringLiteral("update ") + table + QStringLiteral(" set ") + textColumn + QStringLiteral(" = '")
                         + sqlEscape(newText) + QStringLiteral("' where ") + keyColumn + QStringLiteral(" = '")
                         + sqlEscape(key) + u'\'');
}
