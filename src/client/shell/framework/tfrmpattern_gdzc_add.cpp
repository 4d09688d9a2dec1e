/*
 * Modal document screen: a toolbar, a title, a content panel for the fields and a two-panel status
 * bar. Rows come from the data module's ADOQryScan, which start and startApproval open with
 * browseSql, position at a key and show through m_fields. EditMode tells editing apart: 1 for a
 * new document, 0 for a change, -1 for neither, and SaveRecord acts only on 1 and 0. Writes go
 * through runWrite, which in one transaction claims the loaded row, writes the record and logs it,
 * so a row changed elsewhere since it was shown is not overwritten.
 */
#include "tfrmpattern_gdzc_add.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "amountedit.h"
#include "assetlookup.h"
#include "clientdataset.h"
#include "datebox.h"
#include "help.h"
#include "lifecycle.h"
#include "loginvalues.h"
#include "operationlog.h"
#include "prompt.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "toolbuttons.h"
#include "transaction.h"

Tfrmpattern_GDZC_Add::Tfrmpattern_GDZC_Add(QWidget *parent)
    : QDialog(parent), m_title(new QLabel(this)), m_panel2(new QWidget(this)), m_status(new QStatusBar(this))
{
    setWindowTitle(QStringLiteral("模板_新增"));
    auto *toolbar = new QToolBar(this);
    m_toolbar = toolbar;
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Buttons appear in the order added, with separators between the navigation, editing, output
    // and help groups.
    const auto add = [toolbar](const QString &name, const QString &caption, QStyle::StandardPixmap icon) {
        return addToolButton(toolbar, name, caption, icon);
    };
    ToolBtnFirst = add(QStringLiteral("ToolBtnFirst"), QStringLiteral("首张"), QStyle::SP_MediaSkipBackward);
    ToolBtnPrior = add(QStringLiteral("ToolBtnPrior"), QStringLiteral("上张"), QStyle::SP_MediaSeekBackward);
    ToolBtnNext = add(QStringLiteral("ToolBtnNext"), QStringLiteral("下张"), QStyle::SP_MediaSeekForward);
    ToolBtnLast = add(QStringLiteral("ToolBtnLast"), QStringLiteral("末张"), QStyle::SP_MediaSkipForward);
    toolbar->addSeparator();
    ToolBtnNew = add(QStringLiteral("ToolBtnNew"), QStringLiteral("新增"), QStyle::SP_FileIcon);
    ToolBtnIn = add(QStringLiteral("ToolBtnIn"), QStringLiteral("导入"), QStyle::SP_ArrowDown);
    ToolBtnMod = add(QStringLiteral("ToolBtnMod"), QStringLiteral("修改"), QStyle::SP_FileDialogDetailedView);
    ToolBtnDel = add(QStringLiteral("ToolBtnDel"), QStringLiteral("删除"), QStyle::SP_TrashIcon);
    ToolButton2 = add(QStringLiteral("ToolButton2"), QStringLiteral("完成"), QStyle::SP_DialogApplyButton);
    toolbar->addSeparator();
    ToolBtnSave = add(QStringLiteral("ToolBtnSave"), QStringLiteral("保存"), QStyle::SP_DialogSaveButton);
    ToolBtnCancel = add(QStringLiteral("ToolBtnCancel"), QStringLiteral("取消"), QStyle::SP_DialogCancelButton);
    ToolBtnPrint = add(QStringLiteral("ToolBtnPrint"), QStringLiteral("打印"), QStyle::SP_FileDialogContentsView);
    toolbar->addSeparator();
    ToolButton1 = add(QStringLiteral("ToolButton1"), QStringLiteral("帮助"), QStyle::SP_DialogHelpButton);
    ToolBtnClose = add(QStringLiteral("ToolBtnClose"), QStringLiteral("关闭"), QStyle::SP_DialogCloseButton);
    // "完成" is part of the toolbar but has no use.
    hideToolButton(ToolButton2);

    m_printMenu = new QMenu(this);
    NPreviewPrint = m_printMenu->addAction(QStringLiteral("打印预览"));
    NModPrint = m_printMenu->addAction(QStringLiteral("修改打印格式"));
    NRestorePrint = m_printMenu->addAction(QStringLiteral("恢复默认格式"));
    ToolBtnPrint->setMenu(m_printMenu);
    ToolBtnPrint->setPopupMode(QToolButton::MenuButtonPopup);

    connect(ToolBtnFirst, &QToolButton::clicked, this, [this] { ToolBtnFirstClick(); });
    connect(ToolBtnPrior, &QToolButton::clicked, this, [this] { ToolBtnPriorClick(); });
    connect(ToolBtnNext, &QToolButton::clicked, this, [this] { ToolBtnNextClick(); });
    connect(ToolBtnLast, &QToolButton::clicked, this, [this] { ToolBtnLastClick(); });
    // rememberInput runs after the click handler has prepared the fields, so the unsaved-input
    // question on closing measures edits from that point.
    connect(ToolBtnNew, &QToolButton::clicked, this, [this] {
        ToolBtnNewClick();
        rememberInput();
    });
    connect(ToolBtnIn, &QToolButton::clicked, this, [this] { ToolBtnInClick(); });
    connect(ToolBtnMod, &QToolButton::clicked, this, [this] {
        ToolBtnModClick();
        rememberInput();
    });
    connect(ToolBtnDel, &QToolButton::clicked, this, [this] { ToolBtnDelClick(); });
    connect(ToolBtnSave, &QToolButton::clicked, this, [this] {
        // A date or bar code typed just before "保存" counts as if the field had been left.
        if (!DateBox::settleAll(this))
            return;
        // Each asset lookup is settled in turn, and the first refusal stops the save before
        // ToolBtnSaveClick runs.
        for (AssetLookup *lookup : findChildren<AssetLookup *>()) {
            if (!lookup->settle())
                return;
        }
        ToolBtnSaveClick();
    });
    connect(ToolBtnCancel, &QToolButton::clicked, this, [this] { ToolBtnCancelClick(); });
    connect(ToolBtnPrint, &QToolButton::clicked, this, [this] { printPreview(); });
    connect(ToolButton1, &QToolButton::clicked, this, [this] { ToolBtnHelpClick(); });
    // Closing goes through closeEvent, so unsaved input is asked about first.
    connect(ToolBtnClose, &QToolButton::clicked, this, &QWidget::close);
    connect(NPreviewPrint, &QAction::triggered, this, [this] { printPreview(); });
    connect(NModPrint, &QAction::triggered, this, [this] { modifyPrintFormat(); });
    connect(NRestorePrint, &QAction::triggered, this, [this] { restorePrintFormat(); });

    QFont titleFont = m_title->font();
    titleFont.setPointSize(titleFont.pointSize() + 6);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);
    // Two panels, numbered 1 and 2 by statusText and setStatusText.
    for (int i = 0; i < 2; ++i) {
        auto *panel = new QLabel(this);
        m_status->addWidget(panel, 1);
        m_panels.append(panel);
    }
    m_status->setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbar);
    layout->addWidget(m_title);
    layout->addWidget(m_panel2, 1);
    layout->addWidget(m_status);
}

Tfrmpattern_GDZC_Add::~Tfrmpattern_GDZC_Add() = default;

ClientDataSet &Tfrmpattern_GDZC_Add::browseSet() const
{
    return dataModule().ADOQryScan;
}

void Tfrmpattern_GDZC_Add::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString Tfrmpattern_GDZC_Add::statusText(int panel) const
{
    // Panel numbers start at 1; 0 or 3 finds no label through value(), giving empty text here and
    // no change in setStatusText.
    return m_panels.value(panel - 1) ? m_panels[panel - 1]->text() : QString();
}

void Tfrmpattern_GDZC_Add::setStatusText(int panel, const QString &text)
{
    if (QLabel *label = m_panels.value(panel - 1))
        label->setText(text);
}

bool Tfrmpattern_GDZC_Add::require(QWidget *field, const QString &message)
{
    if (!FieldBindings::isEmpty(field))
        return true;
    inform(this, message);
    // Focus moves to the empty field so the user can fill it right after the message.
    field->setFocus();
    return false;
}

void Tfrmpattern_GDZC_Add::hideToolButton(QToolButton *button)
{
    ::hideToolButton(m_toolbar, button);
}

void Tfrmpattern_GDZC_Add::showToolButton(QToolButton *button)
{
    ::showToolButton(m_toolbar, button);
}

bool Tfrmpattern_GDZC_Add::start(Opening opening, const QString &keyColumn, const QString &key)
{
    m_opening = opening;
    // The browse set is reread at every start, so it shows the stored rows as they are now.
    OpenSql(browseSet(), browseSql());
    if (opening == Opening::NewDocument) {
        // A new document goes through the button's click, so the connected handler runs
        // ToolBtnNewClick and rememberInput as a user click would.
        ToolBtnNew->click();
        return true;
    }
    // An empty key column skips locating and shows the row the set opened at; a key that is not
    // found returns false, which DocumentRegistry::open reports as a gone document.
    if (!keyColumn.isEmpty() && !browseSet().locate(keyColumn, key))
        return false;
    ShowRecord();
    EnterBrowseMode();
    return true;
}

bool Tfrmpattern_GDZC_Add::startApproval(const QString &keyColumn, const QString &key, const QString &verdict)
{
    m_opening = Opening::Approval;
    m_verdict = verdict;
    OpenSql(browseSet(), browseSql());
    // Unlike start, approval always needs the key found, and tells the user itself when it is not.
    if (!browseSet().locate(keyColumn, key)) {
        inform(this, lifecycle::DocumentGoneMessage);
        return false;
    }
    ShowRecord();
    EnterBrowseMode();
    if (!beginApproval())
        return false;
    // The input is remembered only once approval has begun, so the close question compares against
    // the approver's starting fields.
    rememberInput();
    return true;
}

void Tfrmpattern_GDZC_Add::SetBrowseButtons()
{
    // Navigation, change, delete and print need at least one row; new is always possible; import,
    // save and cancel belong to editing only.
    const bool any = !browseSet().isEmpty();
    for (QToolButton *button : {ToolBtnFirst, ToolBtnPrior, ToolBtnNext, ToolBtnLast, ToolBtnMod, ToolBtnDel, ToolBtnPrint})
        button->setEnabled(any);
    ToolBtnNew->setEnabled(true);
    for (QToolButton *button : {ToolBtnIn, ToolBtnSave, ToolBtnCancel})
        button->setEnabled(false);
}

void Tfrmpattern_GDZC_Add::SetEditButtons()
{
    for (QToolButton *button : {ToolBtnFirst, ToolBtnPrior, ToolBtnNext, ToolBtnLast, ToolBtnNew, ToolBtnMod, ToolBtnDel, ToolBtnPrint})
        button->setEnabled(false);
    for (QToolButton *button : {ToolBtnIn, ToolBtnSave, ToolBtnCancel})
        button->setEnabled(true);
    setStatusText(1, QStringLiteral("制单人:") + loginValues().CurUserName);
    setStatusText(2, QString());
}

void Tfrmpattern_GDZC_Add::EnterBrowseMode()
{
    SetBrowseButtons();
    m_fields.setEditable(false);
}

void Tfrmpattern_GDZC_Add::ShowRecord()
{
    if (browseSet().isEmpty()) {
        ClearRecord();
        return;
    }
    m_fields.load(browseSet());
    // m_loaded keeps the table, key column and message from setStoredRow and takes the key and
    // version of the row now shown; runWrite claims against it.
    m_loaded = lifecycle::loadedRow(browseSet(), m_loaded.table, m_loaded.keyColumn, m_loaded.message);
}

void Tfrmpattern_GDZC_Add::ClearRecord()
{
    m_fields.clear();
    // Key and version are emptied so nothing from an earlier row stays attached to a cleared
    // screen.
    m_loaded.key.clear();
    m_loaded.version.clear();
}

void Tfrmpattern_GDZC_Add::setStoredRow(const QString &table, const QString &keyColumn, const QString &changedMessage)
{
    // Key and version stay empty until ShowRecord fills them from a row.
    m_loaded = {table, keyColumn, {}, {}, changedMessage};
}

void Tfrmpattern_GDZC_Add::claimLoadedRow(ClientDataSet &dataSet) const
{
    // A screen that never called setStoredRow has no table and skips the claim.
    if (!m_loaded.table.isEmpty())
        lifecycle::claim(dataSet, m_loaded);
}

void Tfrmpattern_GDZC_Add::reloadShown()
{
    // Leaves any editing before reading the stored document back.
    EditMode = -1;
    if (!m_loaded.keyColumn.isEmpty()) {
        // The key of the loaded row is preferred; after ClearRecord it is empty, and the key of
        // the browse set's current row is used instead.
        const QString key = m_loaded.key.isEmpty() ? browseSet().text(m_loaded.keyColumn) : m_loaded.key;
        OpenSql(browseSet(), browseSql());
        if (!key.isEmpty())
            browseSet().locate(m_loaded.keyColumn, key);
    }
    ClearRecord();
    EnterBrowseMode();
    ShowRecord();
}

void Tfrmpattern_GDZC_Add::ToolBtnFirstClick()
{
    // Each navigation button moves the browse set's cursor and then loads the fields from the row
    // it lands on.
    browseSet().first();
    ShowRecord();
}

void Tfrmpattern_GDZC_Add::ToolBtnPriorClick()
{
    browseSet().prior();
    ShowRecord();
}

void Tfrmpattern_GDZC_Add::ToolBtnNextClick()
{
    browseSet().next();
    ShowRecord();
}

void Tfrmpattern_GDZC_Add::ToolBtnLastClick()
{
    browseSet().last();
    ShowRecord();
}

void Tfrmpattern_GDZC_Add::ToolBtnNewClick()
{
    // Mode 1 makes SaveRecord insert; the fields are cleared for the new document.
    EditMode = 1;
    ClearRecord();
    setStatusText(2, QStringLiteral("制单人：") + loginValues().CurUserName);
}

void Tfrmpattern_GDZC_Add::ToolBtnModClick()
{
    // Mode 0 makes SaveRecord update; no buttons or fields change here.
    EditMode = 0;
}

void Tfrmpattern_GDZC_Add::ToolBtnHelpClick()
{
    // A topic of 0 or below opens no help.
    if (helpTopic() > 0)
        ShowHelpTopic(helpTopic(), this);
}

bool Tfrmpattern_GDZC_Add::runWrite(const QString &action, const QString &logAction, const QString &failure)
{
    // The result is what writeInTransaction reports, with `failure` as the text it is given for a
    // failed write.
    return writeInTransaction(this, [this, &action, &logAction] {
        // The document as shown, or nothing: a row changed since is never overwritten.
        if (action != u"insert")
            claimLoadedRow(dataModule().ADOQryComm);
        WriteRecord(action);
        // Written by the server with the commit: no change without its row.
        WriteLog(QStringLiteral("固定资产"), loginValues().LogRemark, logAction);
    }, failure);
}

bool Tfrmpattern_GDZC_Add::amountsAreValid()
{
    // findChildren searches every descendant, so amount fields in nested panels are checked too;
    // the first invalid one stops the save.
    for (AmountEdit *field : findChildren<AmountEdit *>()) {
        // A field the user cannot change (an approver's view of the request) is not theirs to correct.
        if (field->isReadOnly() || !field->isEnabled())
            continue;
        if (!field->isValid()) {
            inform(this, field->invalidMessage());
            field->setFocus();
            return false;
        }
    }
    return true;
}

bool Tfrmpattern_GDZC_Add::SaveRecord()
{
    // Outside modes 1 and 0, for instance in browse or approval, nothing is validated or written
    // and true is returned, so saveAndShow still goes on.
    if ((EditMode == 1 || EditMode == 0) && !amountsAreValid())
        return false;
    if (EditMode == 1)
        return runWrite(QStringLiteral("insert"), QStringLiteral("新增"), QStringLiteral("保存失败!"));
    if (EditMode == 0)
        return runWrite(QStringLiteral("update"), QStringLiteral("修改"), QStringLiteral("保存失败!"));
    return true;
}

void Tfrmpattern_GDZC_Add::DeleteRecord()
{
    // Any answer but Ok, including closing the box, leaves the document as it is.
    if (prompt().message(this, QStringLiteral("提示"), DeletePrompt, QMessageBox::Ok | QMessageBox::Cancel,
                         Prompt::Icon::Question, QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    if (!runWrite(QStringLiteral("delete"), QStringLiteral("删除"), QStringLiteral("   删除失败!  "))) {
        // Show the document as it is now (another workstation may have changed it).
        reloadShown();
        return;
    }
    // After a delete the set is reread, and the prior button moves and shows a row; if no rows are
    // left that button is disabled, click() does nothing and the cleared fields stay.
    OpenSql(browseSet(), browseSql());
    ClearRecord();
    EnterBrowseMode();
    ToolBtnPrior->click();
}

void Tfrmpattern_GDZC_Add::ToolBtnCancelClick()
{
    // During approval, cancelling asks first, then leaves editing and closes the screen instead of
    // reloading.
    if (inApproval()) {
        if (prompt().message(this, QString(), QStringLiteral("     确定要取消审核吗?"), QMessageBox::Yes | QMessageBox::No,
                             Prompt::Icon::Question)
            != QMessageBox::Yes)
            return;
        EditMode = -1;
        SetBrowseButtons();
        // SetBrowseButtons has just disabled save, so closeEvent asks no unsaved-input question.
        close();
        return;
    }
    if (EditMode == 1 || EditMode == 0) {
        // The question matches the mode; cancelling while only browsing asks nothing.
        const QString question = EditMode == 1 ? QStringLiteral("确实要取消当前单据的填写吗?")
                                               : QStringLiteral("确实要取消修改吗?");
        if (prompt().message(this, QString(), question, QMessageBox::Ok | QMessageBox::Cancel, Prompt::Icon::Question)
            != QMessageBox::Ok)
            return;
    }
    // The stored document again, as it is now, not as this screen last read it.
    reloadShown();
}

void Tfrmpattern_GDZC_Add::reopenAt(const QString &keyColumn, const QString &key)
{
    OpenSql(browseSet(), browseSql());
    // A key that is not found is not reported; ShowRecord shows whatever row the set stands on.
    browseSet().locate(keyColumn, key);
    ShowRecord();
    EnterBrowseMode();
}

bool Tfrmpattern_GDZC_Add::saveAndShow(const QString &keyColumn, const QString &key)
{
    if (!SaveRecord())
        return false;
    // An approval ends the dialog with accept after saving; otherwise the screen stays open at the
    // saved document.
    if (inApproval()) {
        SetBrowseButtons();
        accept();
        return true;
    }
    reopenAt(keyColumn, key);
    return true;
}

QStringList Tfrmpattern_GDZC_Add::shownInput() const
{
    QStringList shown;
    // One entry per descendant widget, with empty text for non-input widgets, so two snapshots
    // line up entry by entry while the widget tree stays the same.
    for (const QWidget *child : findChildren<QWidget *>())
        shown << FieldBindings::textOf(child);
    return shown;
}

void Tfrmpattern_GDZC_Add::closeEvent(QCloseEvent *event)
{
    // Asks only while save is enabled and the input differs from the remembered snapshot; No is
    // the default answer, and any other answer than Yes keeps the screen open.
    if (ToolBtnSave->isEnabled() && inputChanged()
        && prompt().message(this, QString(), QStringLiteral("当前单据信息未保存，确定要关闭吗?"),
                            QMessageBox::Yes | QMessageBox::No, Prompt::Icon::Question, QMessageBox::No)
               != QMessageBox::Yes) {
        event->ignore();
        return;
    }
    event->accept();
}

void Tfrmpattern_GDZC_Add::reject()
{
    // Escape goes through the same question as the close box.
    close();
}

void Tfrmpattern_GDZC_Add::keyPressEvent(QKeyEvent *event)
{
    // F1 clicks the help button, so it runs ToolBtnHelpClick as a click would; other keys go to
    // QDialog.
    if (event->key() == Qt::Key_F1) {
        ToolButton1->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
