/*
 * Base class for dialogs that maintain a flat reference list. A derived class supplies the SQL,
 * the field widgets and the name edit, and calls start() last to bind the grid to the shared
 * ADOQryScan and open the list. setBrowseState switches the toolbar, grid and fields between
 * browsing and editing. addEntry and modifyEntry set m_mode; saveEntry checks the name and passes
 * the mode to write(), which claims the shown row, runs the derived statement and logs it in one
 * transaction. After every write or cancel, reopen() reads the list again and showCurrent()
 * refreshes m_id and m_loaded.
 */
#include "referencelistscreen.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include "datagrid.h"
#include "docnumber.h"
#include "help.h"
#include "operationlog.h"
#include "prompt.h"
#include "remoteerror.h"
#include "transaction.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "themeicons.h"

ReferenceListScreen::ReferenceListScreen(const Setup &setup, QWidget *parent)
    : QDialog(parent),
      m_setup(setup),
      m_list(dataModule().ADOQryScan),
      m_fields(new QFormLayout),
      m_grid(new DataGrid(this))
{
    auto *toolBar = new QToolBar(this);
    // Adds an action with its caption and object name and returns it, so the fields below can keep
    // it.
    const auto add = [&](const QString &text, const char *name) {
        QAction *action = toolBar->addAction(text);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    m_new = add(QStringLiteral("新增"), "ToolBtnNew");
    m_modify = add(QStringLiteral("修改"), "ToolBtnEdit");
    m_delete = add(QStringLiteral("删除"), "ToolBtnDel");
    m_save = add(QStringLiteral("保存"), "ToolBtnSave");
    m_cancel = add(QStringLiteral("取消"), "ToolBtnCancel");
    toolBar->addSeparator();
    QAction *help = add(QStringLiteral("帮助"), "ToolBtnHelp");
    QAction *close = add(QStringLiteral("关闭"), "ToolBtnClose");
    help->setShortcut(QKeySequence(Qt::Key_F1));
    decorateToolBar(toolBar);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addLayout(m_fields);
    layout->addWidget(m_grid, 1);

    connect(m_new, &QAction::triggered, this, &ReferenceListScreen::addEntry);
    connect(m_modify, &QAction::triggered, this, &ReferenceListScreen::modifyEntry);
    connect(m_delete, &QAction::triggered, this, &ReferenceListScreen::deleteEntry);
    connect(m_save, &QAction::triggered, this, &ReferenceListScreen::saveEntry);
    connect(m_cancel, &QAction::triggered, this, &ReferenceListScreen::cancelEntry);
    connect(help, &QAction::triggered, this, [this] { ShowHelpTopic(m_setup.helpTopic, this); });
    connect(close, &QAction::triggered, this, &QDialog::reject);
}

void ReferenceListScreen::reject()
{
    // Asks only while an entry is being edited; any answer other than Yes keeps the dialog open.
    if (m_editing
        && prompt().message(this, QString(), QStringLiteral("当前信息未保存，确定要关闭吗?"), QMessageBox::Yes | QMessageBox::No,
                            Prompt::Icon::Question, QMessageBox::No)
               != QMessageBox::Yes)
        return;
    QDialog::reject();
}

void ReferenceListScreen::keyPressEvent(QKeyEvent *event)
{
    // The screen has no default button for Enter to press; a field passes
    // the key on here (a memo keeps it for its new line).
    if (m_editing && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        saveEntry();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ReferenceListScreen::start(const QList<GridColumn> &columns)
{
    // Closes whatever the shared dataset held before its columns and binding are set for this
    // screen.
    m_list.close();
    m_grid->setColumns(columns);
    m_grid->setDataSet(&m_list);
    // Every move of the current row refreshes the fields, m_id and m_loaded.
    connect(&m_list, &ClientDataSet::currentChanged, this, &ReferenceListScreen::showCurrent);
    setBrowseState(true);
    OpenSql(m_list, listSql());
    showCurrent();
}

void ReferenceListScreen::setBrowseState(bool browse)
{
    m_editing = !browse;
    m_new->setEnabled(browse);
    m_modify->setEnabled(browse);
    m_delete->setEnabled(browse);
    m_save->setEnabled(!browse);
    m_cancel->setEnabled(!browse);
    setFieldsReadOnly(browse);
    m_grid->setEnabled(browse);
}

void ReferenceListScreen::showCurrent()
{
    if (m_list.isEmpty() || m_list.currentRow() < 0) {
        m_id.clear();
        clearRecord();
        return;
    }
    m_id = m_list.text(m_setup.idField);
    // Keeps the row as read, which write() later claims so that an update or delete fails if the
    // row changed meanwhile.
    m_loaded = lifecycle::loadedRow(m_list, m_setup.counterTable, m_setup.idField, lifecycle::RecordChangedMessage);
    showRecord(m_list);
}

void ReferenceListScreen::reopen()
{
    m_list.close();
    OpenSql(m_list, listSql());
    showCurrent();
}

void ReferenceListScreen::addEntry()
{
    setBrowseState(false);
    m_mode = WriteMode::Insert;
    // The new row exists only locally; its bookmark is kept until a save or cancel resets it to 0.
    m_list.append();
    m_localRow = m_list.bookmark();
    // Issued now, so a cancelled entry uses up its number.
    m_id = NextDocNo(m_setup.counterTable, DocNoMode::Counter);
    clearRecord();
    nameEdit()->setFocus();
}

void ReferenceListScreen::modifyEntry()
{
    // On an empty list nothing happens and the mode stays as it was.
    if (m_list.isEmpty())
        return;
    m_mode = WriteMode::Update;
    setBrowseState(false);
    nameEdit()->setFocus();
}

void ReferenceListScreen::deleteEntry()
{
    // Deleting needs a non-empty list and an explicit confirmation.
    if (m_list.isEmpty() || !askYesNoDestructive(this, QStringLiteral("确实要删除吗？")))
        return;
    // The list is read again whether the delete succeeded or not.
    write(WriteMode::Delete);
    reopen();
}

void ReferenceListScreen::saveEntry()
{
    const QString typed = nameEdit()->text();
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty()) {
        inform(this, QStringLiteral("名称不能为空，请输入！"));
        if (m_setup.clearBlankName)
            nameEdit()->clear();
        nameEdit()->setFocus();
        return;
    }
    bool stale = false;
    // Only a stale-row failure keeps the edit open; any other failure falls through, reads the
    // list again and returns to browsing, so the input is lost.
    if (!write(m_mode, &stale) && stale)
        return; // the input stays; "取消" reads the row again
    m_localRow = 0;
    reopen();
    // Looks for the saved row by its trimmed name first and falls back to the text as typed, e.g.
    // "Acme" and then " Acme ".
    if (!m_list.locate(m_setup.nameField, trimmed))
        m_list.locate(m_setup.nameField, typed);
    setBrowseState(true);
}

void ReferenceListScreen::cancelEntry()
{
    setBrowseState(true);
    m_localRow = 0;
    // Read again: the list as stored now, not as this screen last read it.
    const QString id = m_id;
    reopen();
    m_list.locate(m_setup.idField, id);
    // Shows the located row, or, if locate found none, the row that reopen() left current.
    showCurrent();
}

bool ReferenceListScreen::write(WriteMode mode, bool *stale)
{
    // The action word is used both in the log remark and in the failure message.
    const QString action = mode == WriteMode::Insert   ? QStringLiteral("新增")
                           : mode == WriteMode::Update ? QStringLiteral("修改")
                                                       : QStringLiteral("删除");
    try {
        // commit() is reached only after the claim, the statement and the log row have all
        // succeeded.
        Transaction transaction;
        // The row as shown, or nothing: another workstation's change is never overwritten.
        if (mode != WriteMode::Insert)
            lifecycle::claim(dataModule().ADOQryComm, m_loaded);
        ExecSql(dataModule().ADOQryComm, statement(mode));
        WriteLog(QStringLiteral("固定资产"), action + m_setup.logNoun + nameEdit()->text(), action);
        transaction.commit();
        return true;
    } catch (const ConnectionLost &) {
        throw;
    } catch (const lifecycle::StaleState &changed) {
        // Shows the exception's own text, which explains how the row changed.
        inform(this, QString::fromStdString(changed.what()));
        if (stale)
            *stale = true;
        return false;
    } catch (const std::exception &) {
        inform(this, action + QStringLiteral("失败！"));
        return false;
    }
}
