#pragma once

#include <QDialog>

#include "referencetree.h"

// The maintenance screen of a tree of reference data (asset types,
// departments): "同级", "子级", "删除", "修改" over a ReferenceTree. Every
// change is one transaction with one log row; nodes are told apart by
// their keys, so equal names never stand in for one another.
class ReferenceTreeScreen : public QDialog
{
    Q_OBJECT

public:
    // What differs between the trees.
    struct Texts
    {
        int maxLevel = 0;           // deepest level "子级" may fill; 0: no limit
        QString tooDeep;
        QString siblingFailed;
        QString childFailed;
        QString hasChildren;
        QString deleteFailed;       // empty: a failed delete is silent
        QString logAdded;           // log remarks, followed by the name
        QString logDeleted;
        QString logRenamed;
        bool rootRenameLogs = false; // "修改" on the root writes only the log row
    };

    ReferenceTree *tree() const { return m_tree; }

protected:
    ReferenceTreeScreen(const QString &caption, int helpTopic, const TreeTable &table, const Texts &texts,
                        QWidget *parent);

    // Issues a key, inserts the row under `parentKey` and returns its key.
    virtual QString insertRow(const QString &parentKey, const QString &name) = 0;
    virtual QString deleteStatement(const QString &key) const = 0;
    virtual QString renameStatement(const QString &key, const QString &name) const = 0;

    void addNode(bool asChild);
    void deleteNode();
    void renameNode();

private:
    // Makes `node`'s row this transaction's, as the tree shows it.
    void claim(const QTreeWidgetItem *node);
    // After losing a race: the message, and the tree as stored now.
    void showChanged(const std::exception &stale, const QString &key);

    ReferenceTree *m_tree;
    TreeTable m_table;
    Texts m_texts;
};
