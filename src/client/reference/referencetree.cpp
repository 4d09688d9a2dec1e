/*
 * A read-only tree filled from a self-referencing table with one query per level, run through a
 * caller's dataset. Each node keeps its key under Qt::UserRole and its row version under
 * Qt::UserRole + 1. The current node gets the open-folder icon and the node it replaced gets the
 * closed one back.
 */
#include "referencetree.h"

#include <QStyle>
#include <QTreeWidgetItemIterator>

#include "clientdataset.h"
#include "lifecycle.h"
#include "referencesql.h"
#include "sqlroutines.h"

ReferenceTree::ReferenceTree(QWidget *parent)
    : QTreeWidget(parent),
      m_nodeIcon(style()->standardIcon(QStyle::SP_DirClosedIcon)),
      m_currentIcon(style()->standardIcon(QStyle::SP_DirOpenIcon))
{
    setObjectName(QStringLiteral("TreeViewDetail"));
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::currentItemChanged, this, &ReferenceTree::markCurrent);
}

int ReferenceTree::level(const QTreeWidgetItem *node)
{
    // Starts at -1 so the root is 0, its children 1, and a null node -1.
    int depth = -1;
    for (; node; node = node->parent())
        ++depth;
    return depth;
}

QString ReferenceTree::keyOf(const QTreeWidgetItem *node)
{
    return node ? node->data(0, Qt::UserRole).toString() : QString();
}

void ReferenceTree::setKey(QTreeWidgetItem *node, const QString &key)
{
    node->setData(0, Qt::UserRole, key);
}

QString ReferenceTree::versionOf(const QTreeWidgetItem *node)
{
    return node ? node->data(0, Qt::UserRole + 1).toString() : QString();
}

void ReferenceTree::setVersion(QTreeWidgetItem *node, const QString &version)
{
    node->setData(0, Qt::UserRole + 1, version);
}

QTreeWidgetItem *ReferenceTree::find(const QString &key) const
{
    // Pre-order walk from the root and returns the first match; fill() creates only one top-level
    // item, so the walk covers the whole tree.
    for (QTreeWidgetItemIterator it(root()); *it; ++it) {
        if (keyOf(*it) == key)
            return *it;
    }
    return nullptr;
}

void ReferenceTree::fill(const TreeTable &table, ClientDataSet &dataSet)
{
    clear();
    // The whole table, not a row.
    auto *all = new QTreeWidgetItem(this, {QStringLiteral("全部")});
    // The root carries rootKey, so the first level read is the set of top-level rows.
    setKey(all, table.rootKey);
    all->setIcon(0, m_nodeIcon);
    QStringList path;
    fillLevel(table, dataSet, all, path);
    expandAll();
    setCurrentItem(all);
}

void ReferenceTree::fillLevel(const TreeTable &table, ClientDataSet &dataSet, QTreeWidgetItem *parentNode,
                              QStringList &path)
{
    const QString parentKey = keyOf(parentNode);
    // A row that is its own ancestor would otherwise never end the fill.
    if (path.contains(parentKey, Qt::CaseInsensitive))
        return;
    path.append(parentKey);
    OpenSql(dataSet, referencesql::treeLevel(table, parentKey));
    // A whole level is copied out before recursing, because each recursive call reopens the same
    // dataSet.
    QList<QStringList> level;
    for (dataSet.first(); !dataSet.eof(); dataSet.next()) {
        const lifecycle::LoadedRow row = lifecycle::loadedRow(dataSet, table.table, table.keyColumn);
        // Stored as text, key and version, and read back by index below.
        level.append({dataSet.text(table.textColumn), row.key, row.version});
    }
    for (const QStringList &read : std::as_const(level)) {
        const QString &key = read[1];
        auto *node = new QTreeWidgetItem(parentNode, {read[0]});
        setKey(node, key);
        setVersion(node, read[2]);
        node->setIcon(0, m_nodeIcon);
        fillLevel(table, dataSet, node, path);
    }
    // Popped on the way back, so the same key may still appear on separate branches; only
    // ancestors are checked.
    path.removeLast();
}

void ReferenceTree::markCurrent(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    // Either node may be null, e.g. when the tree is cleared or when it first gets a current item.
    if (previous)
        previous->setIcon(0, m_nodeIcon);
    if (current)
        current->setIcon(0, m_currentIcon);
}
