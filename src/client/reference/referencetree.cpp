#include "referencetree.h"

#include <QStyle>

#include "clientdataset.h"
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

void ReferenceTree::fill(const TreeTable &table, ClientDataSet &dataSet)
{
    clear();
    auto *all = new QTreeWidgetItem(this, {QStringLiteral("All")});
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
    QList<QPair<QString, QString>> level;
    for (dataSet.first(); !dataSet.eof(); dataSet.next())
        level.append({dataSet.text(table.textColumn), dataSet.text(table.keyColumn)});
    for (const auto &[text, key] : std::as_const(level)) {
        auto *node = new QTreeWidgetItem(parentNode, {text});
        setKey(node, key);
        node->setIcon(0, m_nodeIcon);
        fillLevel(table, dataSet, node, path);
    }
    path.removeLast();
}

void ReferenceTree::markCurrent(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    if (previous)
        previous->setIcon(0, m_nodeIcon);
    if (current)
        current->setIcon(0, m_currentIcon);
}
