#pragma once

#include <QIcon>
#include <QTreeWidget>

class ClientDataSet;

// Where a self-referencing table keeps its tree.
struct TreeTable
{
    QString table;
    QString keyColumn;    // what children refer to
    QString textColumn;
    QString parentColumn;
    QString rootKey;      // the parent key of top-level rows
};

// The read-only tree of the asset-type and department screens: one fixed
// root "All" standing for the whole table (it has no row), every node
// keeping its key in Qt::UserRole, the current node marked by its icon.
class ReferenceTree : public QTreeWidget
{
    Q_OBJECT

public:
    explicit ReferenceTree(QWidget *parent = nullptr);

    QTreeWidgetItem *root() const { return topLevelItem(0); }
    bool isRoot(const QTreeWidgetItem *node) const { return node && node == root(); }
    // The root counts as level 0.
    static int level(const QTreeWidgetItem *node);
    static QString keyOf(const QTreeWidgetItem *node);
    static void setKey(QTreeWidgetItem *node, const QString &key);
    // The node's row version as read (empty for a node added since).
    static QString versionOf(const QTreeWidgetItem *node);
    static void setVersion(QTreeWidgetItem *node, const QString &version);
    // The node with `key`, or null.
    QTreeWidgetItem *find(const QString &key) const;

    // Rebuilds the tree from the table, level by level through `dataSet`,
    // siblings in key order; expands everything and selects the root.
    void fill(const TreeTable &table, ClientDataSet &dataSet);

private:
    void fillLevel(const TreeTable &table, ClientDataSet &dataSet, QTreeWidgetItem *parentNode,
                   QStringList &path);
    void markCurrent(QTreeWidgetItem *current, QTreeWidgetItem *previous);

    QIcon m_nodeIcon;
    QIcon m_currentIcon;
};
