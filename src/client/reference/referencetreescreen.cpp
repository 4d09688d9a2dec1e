/*
 * Runs the add-sibling, add-child, delete and rename actions of a reference-data tree dialog, with
 * each change kept in step with one stored row. The constructor lays out a toolbar over a
 * ReferenceTree, wires the actions and fills the tree through the data module's ADOQryComm.
 * addNode, deleteNode and renameNode each work inside one Transaction and write one log row under
 * Module; the subclass supplies the SQL through insertRow, deleteStatement and renameStatement.
 * Before changing a row, deleteNode and renameNode call claim with the node's key and version.
 * When claim raises StaleState, showChanged reports it, refills the tree from the table and
 * reselects the node by key.
 */
#include "referencetreescreen.h"

#include <QToolBar>
#include <QVBoxLayout>

#include "askname.h"
#include "help.h"
#include "lifecycle.h"
#include "operationlog.h"
#include "prompt.h"
#include "remoteerror.h"
#include "transaction.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "themeicons.h"
#include "trees.h"

namespace {

// The module name passed as the first argument of every WriteLog call in this dialog.
const QString Module = QStringLiteral("固定资产");

} // namespace

ReferenceTreeScreen::ReferenceTreeScreen(const QString &caption, int helpTopic, const TreeTable &table,
                                         const Texts &texts, QWidget *parent)
    : QDialog(parent), m_tree(new ReferenceTree(this)), m_table(table), m_texts(texts)
{
    setWindowTitle(caption);
    auto *toolBar = new QToolBar(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addWidget(m_tree, 1);

    // Adds a toolbar action and gives it a fixed object name, so each button can be found by that
    // name.
    const auto add = [&](const QString &text, const char *name) {
        QAction *action = toolBar->addAction(text);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    connect(add(QStringLiteral("同级"), "ToolBtnTongJi"), &QAction::triggered, this, [this] { addNode(false); });
    connect(add(QStringLiteral("子级"), "ToolBtnZiJi"), &QAction::triggered, this, [this] { addNode(true); });
    connect(add(QStringLiteral("删除"), "ToolBtnDel"), &QAction::triggered, this, &ReferenceTreeScreen::deleteNode);
    connect(add(QStringLiteral("修改"), "ToolBtnEdit"), &QAction::triggered, this, &ReferenceTreeScreen::renameNode);
    QAction *help = add(QStringLiteral("帮助"), "ToolBtnHelp");
    help->setShortcut(QKeySequence(Qt::Key_F1));
    connect(help, &QAction::triggered, this, [this, helpTopic] { ShowHelpTopic(helpTopic, this); });
    connect(add(QStringLiteral("关闭"), "ToolBtnClose"), &QAction::triggered, this, &QDialog::reject);
    decorateToolBar(toolBar);
    resize(380, 480);

    // The tree is filled last, after the toolbar and layout exist, from the table description kept
    // in m_table.
    m_tree->fill(table, dataModule().ADOQryComm);
}

void ReferenceTreeScreen::claim(const QTreeWidgetItem *node)
{
    // Hands lifecycle::claim the table, its key column, and the node's key and version as the tree
    // holds them; any refusal comes back as a lifecycle::StaleState exception.
    lifecycle::claim(dataModule().ADOQryComm, {m_table.table, m_table.keyColumn, ReferenceTree::keyOf(node),
                                               ReferenceTree::versionOf(node), lifecycle::RecordChangedMessage});
}

void ReferenceTreeScreen::showChanged(const std::exception &stale, const QString &key)
{
    // Shows the stale-state text and then refills the tree; if `key` is no longer found, the
    // selection is left as fill leaves it.
    inform(this, QString::fromUtf8(stale.what()));
    m_tree->fill(m_table, dataModule().ADOQryComm);
    if (QTreeWidgetItem *again = m_tree->find(key))
        m_tree->setCurrentItem(again);
}

void ReferenceTreeScreen::addNode(bool asChild)
{
    QTreeWidgetItem *current = m_tree->currentItem();
    // With no selection nothing happens, and the root can take no sibling. This also means
    // current->parent() is reached below only for a non-root node.
    if (!current || (!asChild && m_tree->isRoot(current)))
        return;
    // Example: with maxLevel 3, a node whose level is 2 may take a child, but one at level 3 is
    // refused with tooDeep. A maxLevel of 0 skips the check.
    if (asChild && m_texts.maxLevel > 0 && ReferenceTree::level(current) >= m_texts.maxLevel) {
        inform(this, m_texts.tooDeep);
        return;
    }
    const std::optional<QString> name = askName(this);
    if (!name)
        return;
    // For a sibling the new row goes under the current node's parent, and for a child under the
    // current node. insertRow is given that parent's key.
    QTreeWidgetItem *parentNode = asChild ? current : current->parent();
    QTreeWidgetItem *added = nullptr;
    try {
        Transaction transaction;
        // The tree item is created before the row is inserted. If insertRow or WriteLog throws,
        // `added` is already set and the catch below removes the item again.
        added = AddTreeNode(current, m_tree, asChild, *name);
        ReferenceTree::setKey(added, insertRow(ReferenceTree::keyOf(parentNode), *name));
        ReferenceTree::setVersion(added, QStringLiteral("0")); // a new row's version
        WriteLog(Module, m_texts.logAdded + *name, QStringLiteral("新增"));
        transaction.commit();
    } catch (const ConnectionLost &) {
        throw;
    } catch (const std::exception &) {
        // The tree shows only what is stored.
        if (added) {
            // The selection moves back to `current` before the new item is deleted, so the tree
            // never keeps a deleted current item.
            m_tree->setCurrentItem(current);
            delete added;
        }
        inform(this, asChild ? m_texts.childFailed : m_texts.siblingFailed);
    }
}

void ReferenceTreeScreen::deleteNode()
{
    QTreeWidgetItem *current = m_tree->currentItem();
    // The root cannot be deleted. A node with children is refused before any SQL runs, so only
    // leaves reach the delete statement.
    if (!current || m_tree->isRoot(current))
        return;
    if (current->childCount() > 0) {
        inform(this, m_texts.hasChildren);
        return;
    }
    try {
        Transaction transaction;
        // The claim comes first, so the delete runs only against the row as the tree showed it; a
        // changed row ends in the StaleState branch with nothing deleted.
        claim(current);
        ExecSql(dataModule().ADOQryComm, deleteStatement(ReferenceTree::keyOf(current)));
        WriteLog(Module, m_texts.logDeleted + current->text(0), QStringLiteral("删除"));
        transaction.commit();
    } catch (const ConnectionLost &) {
        throw;
    } catch (const lifecycle::StaleState &stale) {
        // keyOf(current) is evaluated as an argument before showChanged refills the tree. The
        // method then returns without touching `current` again.
        showChanged(stale, ReferenceTree::keyOf(current));
        return;
    } catch (const std::exception &) {
        // Any other failure is silent when deleteFailed is empty, as it is for asset types.
        if (!m_texts.deleteFailed.isEmpty())
            inform(this, m_texts.deleteFailed);
        return;
    }
    // The parent becomes current before the item is deleted, so the selection moves to a live
    // node.
    m_tree->setCurrentItem(current->parent());
    delete current;
}

void ReferenceTreeScreen::renameNode()
{
    // Each pass of the loop re-reads the current node. After showChanged it is the node reselected
    // by key, and `typed` pre-fills the name prompt in place of the stored text.
    std::optional<QString> typed; // after a refused rename: what the user typed
    for (;;) {
        QTreeWidgetItem *current = m_tree->currentItem();
        const bool root = m_tree->isRoot(current);
        // The root gets a rename prompt only when rootRenameLogs is set. Even then nothing is
        // claimed or written to the table for it; only the log row is written, naming the node's
        // unchanged text.
        if (!current || (root && !m_texts.rootRenameLogs))
            return;
        // On the first pass the prompt shows the node's text; after a refusal it shows the name
        // the user typed before.
        const std::optional<QString> name = askName(this, typed.value_or(current->text(0)));
        if (!name)
            return;
        // oldText and key are saved before the write, so a failure can restore the label and a
        // stale refusal can find the node again after the refill.
        const QString oldText = current->text(0);
        const QString key = ReferenceTree::keyOf(current);
        try {
            Transaction transaction;
            if (!root) {
                claim(current);
                // The label changes before the SQL runs, so the log line below names the new text.
                // The generic catch restores oldText if the statement fails.
                current->setText(0, *name);
                ExecSql(dataModule().ADOQryComm, renameStatement(key, *name));
            }
            WriteLog(Module, m_texts.logRenamed + current->text(0), QStringLiteral("修改"));
            transaction.commit();
            if (!root)
                ReferenceTree::setVersion(current, QString::number(ReferenceTree::versionOf(current).toLongLong() + 1));
            return;
        } catch (const ConnectionLost &) {
            throw;
        } catch (const lifecycle::StaleState &stale) {
            showChanged(stale, key);
            // The name as typed is offered again, now for the node as stored;
            // a node removed meanwhile has nothing left to rename.
            if (!m_tree->find(key))
                return;
            // The claim throws before the label changes, so no restore is needed here. The loop
            // then asks again for the refreshed node.
            typed = *name;
        } catch (const std::exception &) {
            // The label goes back to its stored text, keeping the tree equal to the table.
            current->setText(0, oldText);
            inform(this, QStringLiteral("修改失败！"));
            return;
        }
    }
}
