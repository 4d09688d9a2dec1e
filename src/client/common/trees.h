#pragma once

#include <QString>

class ClientDataSet;
class QTreeWidget;
class QTreeWidgetItem;

// Tree views over self-referencing tables (asset types, departments).
// Each node keeps its key in Qt::UserRole.

// Adds the children of `parentKey` under `parentNode` (nullptr: top level),
// level by level, each level read whole before descending so the same
// dataset serves every level.
void FillTree(const QString &parentKey, QTreeWidgetItem *parentNode, QTreeWidget *tree, ClientDataSet &dataSet,
              const QString &keyColumn, const QString &textColumn, const QString &parentColumn, const QString &table);

// Adds a node with `text` as the last child of `node` (asChild) or as its
// sibling; selects and returns it. Nothing is added (nullptr) for an empty
// text or a sibling of the tree's first node.
QTreeWidgetItem *AddTreeNode(QTreeWidgetItem *node, QTreeWidget *tree, bool asChild, const QString &text);

// Renames a node (never the first) and its row, found by its old text.
void RenameTreeNode(QTreeWidgetItem *node, const QString &keyColumn, const QString &textColumn,
                    ClientDataSet &dataSet, const QString &newText, const QString &table);
