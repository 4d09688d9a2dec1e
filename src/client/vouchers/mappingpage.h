#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "accountmapping.h"

class AccountChart;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// One kind of mapping on the 会计科目 screen: the types, departments,
// sources or businesses with the accounts they post to (what a node takes
// from its parent shown as such), and below them the chosen node's own
// accounts to change. The screen writes; the page only asks.
class MappingPage : public QWidget
{
    Q_OBJECT

public:
    // `captions`: one per account column (asset and depreciation for types).
    MappingPage(const QString &kind, const QStringList &captions, QWidget *parent = nullptr);

    const QString &kind() const { return m_kind; }
    // `items`: the nodes, each parent before its children (a flat list for
    // sources and businesses).
    void showItems(const QList<AccountMapping::Node> &items, const AccountMapping &mapping, const AccountChart &chart);

    QTreeWidget *tree() const { return m_tree; }
    QComboBox *accountBox(int column) const { return m_boxes.value(column); }
    QPushButton *saveButton() const { return m_save; }
    // Selects the node of `key`; false when there is none.
    bool select(const QString &key);
    QString selectedKey() const;
    QString selectedName() const;

signals:
    // The chosen node's accounts (empty: none of its own).
    void saveRequested(const QString &key, const QString &name, const QStringList &codes);

private:
    void showSelected();
    QString accountText(const AccountMapping::Found &found, const AccountChart &chart) const;

    QString m_kind;
    QTreeWidget *m_tree;
    QList<QComboBox *> m_boxes;
    QPushButton *m_save;
    QLabel *m_chosen;
    QHash<QString, QStringList> m_own; // key -> own codes
};
