/*
 * A user administration screen: a grid of YH rows with name and remark edits below it, and the
 * rights tree beside them. The toolbar actions switch between browsing and editing through
 * setBrowseState, and m_editMode records whether the pending edit is an add or a modify. Every
 * change of the dataset's current row reloads the edits and the tree through showUser, and clicks
 * on tree images toggle rights for any user except code 1. save() and deleteUser() write inside a
 * transaction, with the row's loaded values as extra conditions, then reread the list and reselect
 * the row by its code.
 */
#include "tfrmsetuserrights.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "datagrid.h"
#include "help.h"
#include "lifecycle.h"
#include "loginvalues.h"
#include "operationlog.h"
#include "prompt.h"
#include "rights.h"
#include "rightstreewidget.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "transaction.h"

namespace {

const QString UsersSql = QStringLiteral("select * from YH   order by YHCODE");
const QString DefaultPassword = QStringLiteral("407259");
// Values of m_editMode: Editing means a row is being added, Modifying means the current row is
// being changed, and Browsing means no edit is in progress.
const QString Editing = QStringLiteral("TRUE");
const QString Modifying = QStringLiteral("FALSE");
const QString Browsing = QStringLiteral("0");

} // namespace

TFrmsetUserRights::TFrmsetUserRights(QWidget *parent)
    : QDialog(parent),
      m_users(&dataModule().SocketConnection1, loginValues().CurProvider, this),
      m_grid(new DataGrid(this)),
      m_name(new QLineEdit(this)),
      m_remark(new QLineEdit(this)),
      m_tree(new RightsTreeWidget(this)),
      m_statusBar(new QStatusBar(this))
{
    setWindowTitle(QStringLiteral("用户及权限设置"));

    auto *toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto addButton = [&](const char16_t *text, const char *name) {
        QAction *action = toolBar->addAction(QString::fromUtf16(text));
        action->setObjectName(QLatin1String(name));
        return action;
    };
    m_new = addButton(u"增加", "ToolBtnNew");
    m_delete = addButton(u"删除", "ToolBtnDel");
    m_modify = addButton(u"修改", "ToolBtnEdit");
    m_save = addButton(u"保存", "ToolBtnSave");
    m_cancel = addButton(u"取消", "ToolBtnCancel");
    toolBar->addSeparator();
    m_help = addButton(u"帮助", "ToolBtnHelp");
    m_close = addButton(u"关闭", "ToolBtnClose");
    // F1 opens the same help topic as the button.
    m_help->setShortcut(QKeySequence(Qt::Key_F1));

    m_grid->setColumns({{QStringLiteral("YHCODE"), QStringLiteral("No"), 50},
                        {QStringLiteral("YHMC"), QStringLiteral("姓名"), 120},
                        {QStringLiteral("BZ"), QStringLiteral("备注"), 160}});
    m_grid->setDataSet(&m_users);

    m_name->setObjectName(QStringLiteral("LabeledEditName"));
    m_remark->setObjectName(QStringLiteral("LabeledEditBZ"));
    auto *edits = new QFormLayout;
    edits->addRow(QStringLiteral("用户名："), m_name);
    edits->addRow(QStringLiteral("备注："), m_remark);
    auto *left = new QVBoxLayout;
    left->addWidget(m_grid, 1);
    left->addLayout(edits);

    auto *rightsBox = new QGroupBox(QStringLiteral("权限类表"), this);
    auto *rightsLayout = new QVBoxLayout(rightsBox);
    rightsLayout->addWidget(m_tree);

    auto *body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addWidget(rightsBox, 1);

    m_statusBar->setSizeGripEnabled(false);
    m_statusBar->addWidget(new QLabel(QStringLiteral("说明：默认密码为：407259，用户登入后可对密码做修改。"), m_statusBar), 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addLayout(body, 1);
    layout->addWidget(m_statusBar);
    resize(760, 560);

    connect(m_new, &QAction::triggered, this, &TFrmsetUserRights::addUser);
    connect(m_delete, &QAction::triggered, this, &TFrmsetUserRights::deleteUser);
    connect(m_modify, &QAction::triggered, this, &TFrmsetUserRights::modifyUser);
    connect(m_save, &QAction::triggered, this, &TFrmsetUserRights::save);
    connect(m_cancel, &QAction::triggered, this, &TFrmsetUserRights::cancelEdit);
    connect(m_help, &QAction::triggered, this, [this] { ShowHelpTopic(1026, this); });
    connect(m_close, &QAction::triggered, this, &TFrmsetUserRights::reject);
    // The grid keeps the dataset's current row; every move shows that user.
    connect(&m_users, &ClientDataSet::currentChanged, this, &TFrmsetUserRights::showUser);
    connect(m_tree, &RightsTreeWidget::iconClicked, this, &TFrmsetUserRights::rightClicked);

    // Starts in browse mode, so save and cancel stay off until 增加 or 修改.
    setBrowseState(true);
    reopen();
}

void TFrmsetUserRights::setBrowseState(bool browse)
{
    // Editing disables the grid so the current row cannot move away from the row being edited.
    // Save and cancel are enabled only while editing, and reject() uses that as its sign of
    // unsaved input.
    m_name->setReadOnly(browse);
    m_remark->setReadOnly(browse);
    m_grid->setEnabled(browse);
    m_new->setEnabled(browse);
    m_delete->setEnabled(browse);
    m_modify->setEnabled(browse);
    m_save->setEnabled(!browse);
    m_cancel->setEnabled(!browse);
}

void TFrmsetUserRights::reopen()
{
    OpenSql(m_users, UsersSql); // on its first row, shown through currentChanged
    showUser();
}

void TFrmsetUserRights::showUser()
{
    m_name->setText(m_users.text(QStringLiteral("YHMC")));
    m_remark->setText(m_users.text(QStringLiteral("BZ")));
    // A stored rights string shorter than RightsLength is padded with '0' before the tree reads
    // it.
    m_tree->rights().setFromRights(m_users.text(QStringLiteral("YHQX")).leftJustified(RightsLength, u'0'));
    m_tree->showStates();
}

// The code is read as an integer and written back in decimal, so it compares with the string codes
// used elsewhere, such as "1" for the administrator.
QString TFrmsetUserRights::currentCode() const
{
    // Empty for a row being added.
    return m_users.isNull(QStringLiteral("YHCODE")) ? QString() : QString::number(m_users.integer(QStringLiteral("YHCODE")));
}

QString TFrmsetUserRights::chooseNewCode()
{
    // Reopens the shared ADOQryComm, replacing whatever result it held.
    ClientDataSet &query = dataModule().ADOQryComm;
    OpenSql(query, QStringLiteral("select top 1 * from YH  order by YHCODE DESC"));
    const qint64 largest = query.isEmpty() ? 0 : query.integer(QStringLiteral("YHCODE"));
    // Returns the lowest unused code counting up from 1, with one query per code; e.g. codes 1, 2
    // and 4 give a largest of 4 and return "3", while an empty table returns "1".
    for (qint64 code = 1; code <= largest; ++code) {
        OpenSql(query, QStringLiteral("select * from YH where YHCODE=") + QString::number(code));
        if (query.isEmpty())
            return QString::number(code);
    }
    return QString::number(largest + 1);
}

void TFrmsetUserRights::addUser()
{
    setBrowseState(false);
    m_users.append(); // shown empty through currentChanged
    m_editMode = Editing;
    // The code chosen here is provisional; save() chooses again inside its transaction.
    m_newCode = chooseNewCode();
}

void TFrmsetUserRights::modifyUser()
{
    // On an empty list there is nothing to modify, and the edits stay read-only.
    if (m_users.isEmpty())
        return;
    setBrowseState(false);
    m_editMode = Modifying;
    // save() compares the edited name with this one to decide whether to check for a duplicate
    // name.
    m_rememberedName = m_name->text();
}

void TFrmsetUserRights::rightClicked(int position)
{
    if (m_users.isEmpty())
        return;
    // Code 1, the administrator, keeps its stored rights string; save() also ignores the tree for
    // it.
    if (currentCode() == u"1") {
        inform(this, QStringLiteral("系统管理员的权限不能修改！"));
        return;
    }
    // While modifying, the name remembered at "修改" stays: taking the edited
    // name here would let a rename to a taken name skip its check.
    m_tree->rights().toggle(position);
    m_tree->showStates();
}

bool TFrmsetUserRights::nameTaken(const QString &name, const QString &ownCode)
{
    ClientDataSet &query = dataModule().ADOQryComm;
    OpenSql(query, QStringLiteral("select * from YH where YHMC = '") + sqlEscape(name) + QStringLiteral("' "));
    // Names compare without letter case: the user's own row is no conflict.
    for (query.first(); !query.eof(); query.next()) {
        // With an empty ownCode, as when adding, any row with this name is a conflict; otherwise
        // only rows with other codes count.
        if (ownCode.isEmpty() || QString::number(query.integer(QStringLiteral("YHCODE"))) != ownCode)
            return true;
    }
    return false;
}

// YH has no row version: a modify or delete names the rights string, name
// and remark the screen loaded, so another administrator's save in
// between is never written over.
QString TFrmsetUserRights::loadedUserCondition() const
{
    // Each part comes from lifecycle::loadedValueCondition with the value still held in m_users,
    // and the three parts are appended to the where clause of the update and the delete.
    return lifecycle::loadedValueCondition(QStringLiteral("YHQX"), m_users.text(QStringLiteral("YHQX")))
           + lifecycle::loadedValueCondition(QStringLiteral("YHMC"), m_users.text(QStringLiteral("YHMC")))
           + lifecycle::loadedValueCondition(QStringLiteral("BZ"), m_users.text(QStringLiteral("BZ")));
}

void TFrmsetUserRights::save()
{
    const bool adding = m_editMode == Editing;
    const QString name = m_name->text();
    const QString remark = m_remark->text();
    // A name made only of spaces counts as empty.
    if (name.trimmed().isEmpty()) {
        inform(this, QStringLiteral("用户名不能为空!"));
        m_name->setFocus();
        return;
    }
    // For an add, the provisional code from addUser only decides the rights choice below; the
    // stored code is chosen again inside the transaction.
    QString code = adding ? m_newCode : currentCode();
    // The administrator keeps every right, also those beyond the tree.
    const QString rights = code == u"1" ? m_users.text(QStringLiteral("YHQX")) : m_tree->rights().rightsString();

    LoginValues &login = loginValues();
    ClientDataSet &query = dataModule().ADOQryComm;
    bool taken = false;
    try {
        // Checked and written in one transaction: two administrators
        // adding at once queue on it and get different codes and names.
        Transaction transaction;
        // The name is checked when adding, or when the trimmed name differs from the one
        // remembered at 修改; e.g. only adding a trailing space to the name skips the check.
        taken = (adding || name.trimmed() != m_rememberedName) && nameTaken(name, adding ? QString() : code);
        if (taken) {
            // Told below, once the transaction is rolled back.
        } else if (adding) {
            // Chosen again under the transaction, so a code taken since 增加 is not reused.
            code = chooseNewCode();
            ExecSql(query, QStringLiteral("INSERT INTO YH(YHQX, YHCODE, YHMC, BZ) VALUES( '") + rights
                               + QStringLiteral("', '") + code + QStringLiteral("', '") + sqlEscape(name)
                               + QStringLiteral("' , '") + sqlEscape(remark) + QStringLiteral("')"));
            login.LogRemark = QStringLiteral("新增用户：") + name;
            WriteLog(QStringLiteral("系统功能"), login.LogRemark, QStringLiteral("新增"));
        } else {
            // Runs the update with the loaded-values condition; the catch below handles the
            // StaleState this call can throw, and the transaction is then never committed.
            lifecycle::expectLoadedRow(query,
                                       QStringLiteral("update YH set YHQX = '") + sqlEscape(rights)
                                           + QStringLiteral("' ,YHMC = '") + sqlEscape(name) + QStringLiteral("' ,BZ = '")
                                           + sqlEscape(remark) + QStringLiteral("' where YHCODE = ") + code
                                           + loadedUserCondition(),
                                       QStringLiteral("YH"), QStringLiteral("YHCODE"), code,
                                       lifecycle::RecordChangedMessage);
            login.LogRemark = QStringLiteral("修改用户信息及权限：") + name;
            WriteLog(QStringLiteral("系统功能"), login.LogRemark, QStringLiteral("修改"));
        }
        // When the name is taken nothing has been written, and the transaction ends without a
        // commit.
        if (!taken)
            transaction.commit();
    } catch (const lifecycle::StaleState &stale) {
        // The input stays; "取消" reads the users again.
        inform(this, QString::fromStdString(stale.what()));
        return;
    }
    if (taken)
        return showNameTaken();

    if (adding) {
        // The server makes the stored form of the password, on its own
        // connection: after the commit.
        dataModule().SocketConnection1.call(QStringLiteral("SetUserPassword"), {code, DefaultPassword});
    } else if (code == login.CurUserCode) {
        // Renaming the signed-in user, or changing that user's rights, updates the session's name
        // and rights at once and signals currentUserChanged.
        login.CurUserName = name;
        login.CurUserRights = padRights(rights, name);
        emit currentUserChanged();
    }

    // Rereading replaces the appended or edited row with the stored values.
    reopen();
    // A new user is not always the last row: a freed code is taken first.
    m_users.locate(QStringLiteral("YHCODE"), code);
    m_editMode = Browsing;
    setBrowseState(true);
}

void TFrmsetUserRights::showNameTaken()
{
    inform(this, QStringLiteral("该用户名已经被占用，请重新选择!"));
    // The taken name is cleared and the screen stays in editing mode, so the user can type another
    // name and save again.
    m_name->clear();
    m_name->setFocus();
}

void TFrmsetUserRights::deleteUser()
{
    const QString code = currentCode();
    // A row being added has no code yet, and the administrator, code 1, cannot be deleted.
    if (m_users.isEmpty() || code.isEmpty() || code == u"1")
        return;
    if (prompt().message(this, QString(), QStringLiteral("确实要删除该操作员吗?"), QMessageBox::Ok | QMessageBox::Cancel,
                         Prompt::Icon::Question)
        != QMessageBox::Ok)
        return;
    // The name is read before the delete so it can go into the log entry.
    const QString name = m_users.text(QStringLiteral("YHMC"));
    try {
        Transaction transaction;
        lifecycle::expectLoadedRow(dataModule().ADOQryComm,
                                   QStringLiteral("delete from YH where YHCODE =") + code + loadedUserCondition(),
                                   QStringLiteral("YH"), QStringLiteral("YHCODE"), code, lifecycle::RecordChangedMessage);
        loginValues().LogRemark = QStringLiteral("删除用户：") + name;
        WriteLog(QStringLiteral("系统功能"), loginValues().LogRemark, QStringLiteral("删除"));
        transaction.commit();
    } catch (const lifecycle::StaleState &stale) {
        inform(this, QString::fromStdString(stale.what()));
        // After a stale delete the list is reread and the same code is reselected if it still
        // exists.
        reopen();
        m_users.locate(QStringLiteral("YHCODE"), code);
        return;
    }
    // On success only the local row is removed; the list is not reread.
    m_users.deleteCurrent();
}

void TFrmsetUserRights::cancelEdit()
{
    if (!askYesNo(this, QStringLiteral("   您确定要取消吗？"), QStringLiteral("系统提示")))
        return;
    // Only a modify has a row to return to; cancelling an add drops the appended row through the
    // reread, which leaves the dataset on its first row.
    const QString code = m_editMode == Modifying ? currentCode() : QString();
    reopen();
    if (!code.isEmpty())
        m_users.locate(QStringLiteral("YHCODE"), code);
    m_editMode = Browsing;
    setBrowseState(true);
}

void TFrmsetUserRights::reject()
{
    // The Esc key and 关闭 both end here; while save is enabled, the user is asked before the screen
    // closes.
    if (m_save->isEnabled() && !askYesNo(this, QStringLiteral("数据没有保存,是否退出窗体!")))
        return;
    QDialog::reject();
}
