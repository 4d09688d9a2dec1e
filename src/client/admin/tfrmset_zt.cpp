/*
 * Maintains the account-set list in the master table ZT: it adds, renames and deletes sets, with a
 * grid to browse and a name field to edit. The screen switches between two states. In browse, the
 * grid's current row fills the fields. In edit (New or Modify), only save and cancel are enabled.
 * reread reloads the list and always returns to browse. Every change to ZT runs inside a
 * MasterTransaction together with creating or removing the set's files, so the row and the files
 * change together. m_list feeds the grid, while m_statements runs checks and statements without
 * moving the grid's cursor.
 */
#include "tfrmset_zt.h"

#include <QAction>
#include <QKeyEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include "datagrid.h"
#include "datetext.h"
#include "environment.h"
#include "help.h"
#include "lifecycle.h"
#include "loginvalues.h"
#include "operationlog.h"
#include "prompt.h"
#include "remoteerror.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"

namespace {

const QString MasterProvider = QStringLiteral("DataSetProviderSetZT");
const QString SystemModule = QStringLiteral("系统功能");
const QString TooMany = QStringLiteral("帐套数量不能多于10个！");

// A transaction on the master database, rolled back unless committed.
class MasterTransaction
{
public:
    // If BeginTrans throws, the object is never constructed, so its destructor, and with it any
    // rollback, does not run.
    MasterTransaction() { sting(QStringLiteral("BeginTrans")); }
    ~MasterTransaction()
    {
        // Any exit before commit, whether an exception or an early return, rolls back. A failing
        // rollback is swallowed because a destructor throwing during unwinding would end the
        // program.
        if (!m_done) {
            try {
                sting(QStringLiteral("RollbackTrans"));
            } catch (const RemoteError &) {
                // The server rolls back when the connection ends.
            }
        }
    }
    // Not copyable, so one transaction can never be rolled back or committed twice.
    MasterTransaction(const MasterTransaction &) = delete;
    MasterTransaction &operator=(const MasterTransaction &) = delete;

    void commit()
    {
        sting(QStringLiteral("CommitTrans"));
        // Set only after CommitTrans returns, so a failed commit still leads to a rollback
        // attempt.
        m_done = true;
    }

private:
    // All three transaction commands go through StingZT0 on the shared connection, with the
    // command name as the argument.
    static void sting(const QString &what) { dataModule().SocketConnection1.call(QStringLiteral("StingZT0"), {what}); }
    bool m_done = false;
};

// Thrown by insertNew when every number is taken. Being no RemoteError, it reaches its own handler
// in saveAccountSet.
struct NoFreeNumber
{
};

} // namespace

// m_list and m_statements use the same provider, but as separate data sets, so lookups leave the
// grid's cursor where it is.
TfrmSet_zt::TfrmSet_zt(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_list(&dataModule().SocketConnection1, MasterProvider, this),
      m_statements(&dataModule().SocketConnection1, MasterProvider, this),
      m_files(dataModule().SocketConnection1)
{
    setWindowTitle(QStringLiteral("帐套设置"));
    auto *toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto add = [&](const QString &text, const char *name) {
        QAction *action = toolBar->addAction(text);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    m_new = add(QStringLiteral("增加"), "ToolBtnNew");
    m_delete = add(QStringLiteral("删除"), "ToolBtnDelete");
    m_modify = add(QStringLiteral("修改"), "ToolBtnModify");
    m_save = add(QStringLiteral("保存"), "ToolBtnSave");
    m_cancel = add(QStringLiteral("取消"), "ToolBtnCancel");
    QAction *help = add(QStringLiteral("帮助"), "ToolBtnHelp");
    QAction *close = add(QStringLiteral("关闭"), "ToolBtnClose");

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("EditZTMC"));
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("帐套名称："), m_name);

    m_grid = new DataGrid(this);
    m_grid->setColumns({
        {QStringLiteral("ZTBH"), QStringLiteral("帐套号"), 60},
        {QStringLiteral("ZTMC"), QStringLiteral("帐套名称"), 200},
        GridColumn{QStringLiteral("CJSJ"), QStringLiteral("创建/更新日期"), 120}.withFormat(QStringLiteral("YYYY-MM-DD")),
        GridColumn{QStringLiteral("BZ"), QStringLiteral("备注")}.hidden(),
    });
    m_grid->setDataSet(&m_list);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addLayout(fields);
    layout->addWidget(m_grid);
    resize(480, 360);
    setFixedSize(size());

    connect(m_new, &QAction::triggered, this, &TfrmSet_zt::addAccountSet);
    connect(m_modify, &QAction::triggered, this, &TfrmSet_zt::modifyAccountSet);
    connect(m_delete, &QAction::triggered, this, &TfrmSet_zt::deleteAccountSet);
    connect(m_save, &QAction::triggered, this, &TfrmSet_zt::saveAccountSet);
    connect(m_cancel, &QAction::triggered, this, &TfrmSet_zt::cancelEdit);
    connect(help, &QAction::triggered, this, [this] { ShowHelpTopic(HelpTopic, this); });
    connect(close, &QAction::triggered, this, &TfrmSet_zt::reject);
    // While editing, a cursor change must not overwrite the name being typed, so the fields follow
    // the grid only in browse.
    connect(&m_list, &ClientDataSet::currentChanged, this, [this] {
        if (m_mode == Mode::Browse)
            showCurrentRow();
    });

    // The list is read only after the master connection is taken.
    dataModule().SocketConnection1.call(QStringLiteral("ConnectZT0"));
    m_connected = true;
    reread();
}

TfrmSet_zt::~TfrmSet_zt()
{
    if (!m_connected)
        return;
    try {
        dataModule().SocketConnection1.call(QStringLiteral("FreeZT0"));
    } catch (const RemoteError &) {
        // Closing a screen must not fail; the server closes it with the session.
    }
}

QString TfrmSet_zt::currentSetNumber()
{
    // Takes the text before the first dot, so "3.Main" gives "3". Text without a dot is returned
    // whole.
    return loginValues().CurZtText.section(u'.', 0, 0);
}

int TfrmSet_zt::freeNumber(const QList<int> &used)
{
    // Returns the lowest unused number: with 1, 2 and 4 taken it gives 3. A result of 0 means the
    // list is full.
    for (int number = 1; number <= MaxAccountSets; ++number) {
        if (!used.contains(number))
            return number;
    }
    return 0;
}

QList<int> TfrmSet_zt::usedNumbers()
{
    // Moves only m_statements' cursor while collecting every ZTBH; the grid is untouched.
    OpenSql(m_statements, QStringLiteral("select * from ZT"));
    QList<int> used;
    for (int row = 0; row < m_statements.recordCount(); ++row) {
        m_statements.setCurrentRow(row);
        used << int(m_statements.integer(QStringLiteral("ZTBH")));
    }
    return used;
}

void TfrmSet_zt::reread(const QString &number)
{
    OpenSql(m_list, QStringLiteral("select * from ZT order by ZTBH asc"));
    // Puts the cursor back on the given set when it still exists. With no number, the cursor stays
    // where the fresh query leaves it.
    if (!number.isEmpty())
        m_list.locate(QStringLiteral("ZTBH"), number.toLongLong());
    setBrowseState();
}

void TfrmSet_zt::showCurrentRow()
{
    m_number = m_list.text(QStringLiteral("ZTBH"));
    m_name->setText(m_list.text(QStringLiteral("ZTMC")));
    // The number and remark are not shown, but saving needs them for its statements.
    m_remark = m_list.text(QStringLiteral("BZ"));
}

void TfrmSet_zt::setBrowseState()
{
    m_mode = Mode::Browse;
    const bool any = !m_list.isEmpty();
    m_new->setEnabled(true);
    m_delete->setEnabled(any);
    m_modify->setEnabled(any);
    m_save->setEnabled(false);
    m_cancel->setEnabled(false);
    m_name->setReadOnly(true);
    m_grid->setEnabled(true);
    if (any) {
        showCurrentRow();
    } else {
        m_number.clear();
        m_remark.clear();
        m_name->clear();
    }
}

void TfrmSet_zt::setEditState(Mode mode)
{
    m_mode = mode;
    m_new->setEnabled(false);
    m_delete->setEnabled(false);
    m_modify->setEnabled(false);
    m_save->setEnabled(true);
    m_cancel->setEnabled(true);
    m_name->setReadOnly(false);
    // The grid is disabled so the row being edited cannot change underneath the form.
    m_grid->setEnabled(false);
    m_name->setFocus();
}

void TfrmSet_zt::addAccountSet()
{
    // This early check stops the user from typing a name for a full list. insertNew checks again
    // inside the transaction.
    if (freeNumber(usedNumbers()) == 0) {
        inform(this, TooMany);
        return;
    }
    m_number.clear();
    m_remark.clear();
    m_name->clear();
    setEditState(Mode::New);
}

void TfrmSet_zt::modifyAccountSet()
{
    if (m_list.isEmpty())
        return;
    // The logged-in set is matched by the number taken from CurZtText.
    if (m_list.text(QStringLiteral("ZTBH")) == currentSetNumber()) {
        inform(this, QStringLiteral("当前帐套名称不能修改!"));
        return;
    }
    setEditState(Mode::Modify);
}

void TfrmSet_zt::deleteAccountSet()
{
    if (m_list.isEmpty())
        return;
    const QString number = m_list.text(QStringLiteral("ZTBH"));
    const QString name = m_list.text(QStringLiteral("ZTMC"));
    if (number == currentSetNumber()) {
        inform(this, QStringLiteral("当前帐套不能删除!"));
        return;
    }
    // Set 1 can never be deleted, whatever its name.
    if (number == u"1") {
        inform(this, QStringLiteral("基础帐套不能删除！"));
        return;
    }
    if (prompt().message(this, QStringLiteral("提示"), QStringLiteral("确实要删除该帐套吗?"),
                         QMessageBox::Ok | QMessageBox::Cancel, Prompt::Icon::Question)
        != QMessageBox::Ok)
        return;
    // The row goes in a transaction that commits only once the file is
    // gone, so row and file go together or not at all.
    try {
        MasterTransaction transaction;
        // Only the set as listed: one renamed or deleted meanwhile stays.
        lifecycle::expectLoadedRow(m_statements,
                                   QStringLiteral("delete from ZT where ZTBH = ") + sqlEscape(number)
                                       + lifecycle::loadedValueCondition(QStringLiteral("ZTMC"), name),
                                   QStringLiteral("ZT"), QStringLiteral("ZTBH"), number, lifecycle::RecordChangedMessage);
        // If removing the files fails, leaving the block rolls back the row's deletion, and the
        // user hears that the set is in use.
        m_files.remove(number);
        transaction.commit();
    } catch (const lifecycle::StaleState &stale) {
        inform(this, QString::fromStdString(stale.what()));
        // Returns to the row where it still exists and shows its current data.
        reread(number);
        return;
    } catch (const ConnectionLost &) {
        throw;
    } catch (const RemoteError &) {
        inform(this, QStringLiteral("该帐套正在使用，不能删除！"));
        reread(number);
        return;
    }
    // Logged only after the commit, so a rolled-back delete leaves no entry.
    WriteLog(SystemModule, QStringLiteral("删除帐套：") + name, QStringLiteral("删除"));
    reread();
}

bool TfrmSet_zt::nameTaken(const QString &name)
{
    // For a new set, any row with the name counts as taken.
    if (m_mode == Mode::New) {
        OpenSql(m_statements, QStringLiteral("select * from ZT where ztmc='") + sqlEscape(name) + u'\'');
        return !m_statements.isEmpty();
    }
    // The grid is disabled while editing, so its current row is still the one being renamed.
    // Keeping the same name passes without a query.
    if (name == m_list.text(QStringLiteral("ZTMC")))
        return false;
    // Excludes the set's own row, so only another set with the name counts.
    OpenSql(m_statements, QStringLiteral("select * from ZT where ztmc='") + sqlEscape(name)
                              + QStringLiteral("' and ZTBH <> ") + sqlEscape(m_number));
    return !m_statements.isEmpty();
}

QString TfrmSet_zt::insertNew(const QString &name)
{
    // Looked up inside the transaction: two workstations adding at once
    // queue on it and get different numbers.
    const int free = freeNumber(usedNumbers());
    if (free == 0)
        throw NoFreeNumber{};
    const QString number = QString::number(free);
    // The remark is empty here because addAccountSet cleared it. CJSJ records today's date.
    ExecSql(m_statements, QStringLiteral("insert into zt(bz, ztbh, ztmc, CJSJ)values('") + sqlEscape(m_remark)
                              + QStringLiteral("','") + number + QStringLiteral("', '") + sqlEscape(name)
                              + QStringLiteral("', '") + datetext::date(environment::today())
                              + QStringLiteral("')"));
    // Set before the files are made, so the final reread lands on the new row. A failure later in
    // the block uses reread without a number instead.
    m_number = number;
    m_files.create(number);
    return number;
}

void TfrmSet_zt::updateCurrent(const QString &name)
{
    // ZT has no row version: the rename names the name it replaces.
    lifecycle::expectLoadedRow(m_statements,
                               QStringLiteral("update ZT set ztmc= '") + sqlEscape(name) + QStringLiteral("', bz= '")
                                   + sqlEscape(m_remark) + QStringLiteral("', CJSJ= '")
                                   + datetext::date(environment::today()) + QStringLiteral("' where ztbh= ")
                                   + sqlEscape(m_number)
                                   + lifecycle::loadedValueCondition(QStringLiteral("ZTMC"), m_list.text(QStringLiteral("ZTMC"))),
                               QStringLiteral("ZT"), QStringLiteral("ZTBH"), m_number, lifecycle::RecordChangedMessage);
}

void TfrmSet_zt::saveAccountSet()
{
    if (m_mode == Mode::Browse)
        return;
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        inform(this, QStringLiteral("帐套名称不能为空!"));
        m_name->setFocus();
        return;
    }
    // Checked before the transaction opens, as a plain query.
    if (nameTaken(name)) {
        inform(this, QStringLiteral("帐套名称重复，请重新输入!"));
        m_name->clear();
        m_name->setFocus();
        return;
    }
    const bool adding = m_mode == Mode::New;
    try {
        MasterTransaction transaction;
        if (adding)
            insertNew(name);
        else
            updateCurrent(name);
        transaction.commit();
    } catch (const NoFreeNumber &) {
        inform(this, TooMany);
        // Reloads the list because another workstation has used the last free number meanwhile.
        reread();
        return;
    } catch (const lifecycle::StaleState &stale) {
        // The typed name stays; "取消" reads the list again.
        inform(this, QString::fromStdString(stale.what()));
        // Returns without reread, so the screen stays in edit state.
        return;
    } catch (const ConnectionLost &) {
        throw;
    } catch (const RemoteError &) {
        if (adding)
            inform(this, QStringLiteral("帐套创建失败！"), QStringLiteral("提示!"));
        else
            inform(this, QStringLiteral("帐套修改失败！"));
        // A failed add has no row to return to; a failed rename returns to the edited set.
        reread(adding ? QString() : m_number);
        return;
    }
    if (adding)
        WriteLog(SystemModule, QStringLiteral("新增帐套：") + name, QStringLiteral("新增"));
    else
        WriteLog(SystemModule, QStringLiteral("修改帐套：") + name, QStringLiteral("修改"));
    // Returns to browse on the saved set, which for a new set is the number insertNew assigned.
    reread(m_number);
}

void TfrmSet_zt::cancelEdit()
{
    // A cancelled add has no row of its own to return to.
    const QString number = m_mode == Mode::Modify ? m_number : QString();
    reread(number);
}

bool TfrmSet_zt::mayClose()
{
    // Save is enabled only in edit state, so closing while browsing asks nothing.
    return !m_save->isEnabled() || askYesNo(this, QStringLiteral("当前帐套信息未保存，确定要关闭吗?"));
}

void TfrmSet_zt::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        ShowHelpTopic(HelpTopic, this);
        return;
    }
    QDialog::keyPressEvent(event);
}

// Both the close action and the Escape key come here, so either asks before unsaved edits are
// dropped.
void TfrmSet_zt::reject()
{
    if (mayClose())
        QDialog::reject();
}
