/*
 * Runs the contact archive screen. A category grid drives a list of contacts, and that list's
 * current row fills the detail panel. In browse mode the panel shows the row. Adding or modifying
 * switches applyState into editing, which locks the left side and the list-changing buttons until
 * save or cancel returns to browse. Every write goes through writeInTransaction, and an update or
 * delete first claims the row that showContact loaded, so a change made elsewhere is reported
 * instead of overwritten. With 选择 enabled the screen doubles as a picker: choose sets DialogOK and
 * accepts, and the caller reads the current result row.
 */
#include "tfrmjxc_tongxindangan.h"

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

#include "certificatepins.h"
#include "contactcategorylist.h"
#include "contactchoicecombo.h"
#include "contactcode.h"
#include "contactimportjob.h"
#include "sessionsignin.h"
#include "contactkeyfilter.h"
#include "contactpanel.h"
#include "contactsheet.h"
#include "contactsql.h"
#include "datagrid.h"
#include "environment.h"
#include "excelexport.h"
#include "excelimport.h"
#include "help.h"
#include "lifecycle.h"
#include "loginvalues.h"
#include "prompt.h"
#include "remoteerror.h"
#include "rights.h"
#include "serverini.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "tfrmhmessage.h"
#include "tfrmjxc_dnzy.h"
#include "transaction.h"

namespace {

// The right that NoRight and hasRight check before any change to contacts or categories.
constexpr int ContactRight = 45;
// The help topic opened by both the 帮助 button and F1.
constexpr int HelpTopic = 1024;
const QString SystemCaption = QStringLiteral("系统提示");

// The outcome of a write. On Changed and on Refused the caller returns without a further reload,
// and after a refused save the typed input is still in the panel.
enum class Written { Yes, Refused, Changed };

// Runs `write` in one transaction. Changed (after saying so) when the
// contact was changed or removed on another workstation since it was shown;
// Refused when the server refused a statement. A lost connection is not a
// refusal and goes on to the caller.
Written writeInTransaction(QWidget *parent, const std::function<void(ClientDataSet &)> &write)
{
    try {
        Transaction transaction;
        // All statements run on the data module's shared command data set. commit is reached only
        // if write returned without throwing.
        write(dataModule().ADOQryComm);
        transaction.commit();
        return Written::Yes;
    } catch (const ConnectionLost &) {
        // Rethrown so the caller decides what a lost connection means. Because this clause is
        // tested first, the RemoteError clause below never turns it into Refused.
        throw;
    } catch (const lifecycle::StaleState &changed) {
        // The message of the stale-state exception is shown to the user as it stands.
        inform(parent, QString::fromStdString(changed.what()));
        return Written::Changed;
    } catch (const RemoteError &) {
        return Written::Refused;
    }
}

// Builds a text-only toolbar button whose object name identifies it.
QToolButton *toolButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setObjectName(name);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

QPushButton *pushButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false); // Enter moves to the next control
    return button;
}

} // namespace

// Categories are read through the screen's own m_connection, while contacts are read through the
// data module's shared socket connection. Both use the current provider.
TfrmJXC_Tongxindangan::TfrmJXC_Tongxindangan(QWidget *parent)
    : QDialog(parent),
      m_categories(new ContactCategoryList(&m_connection, loginValues().CurProvider, this)),
      m_result(&dataModule().SocketConnection1, loginValues().CurProvider)
{
    setWindowTitle(QStringLiteral("通信档案"));

    m_left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(m_left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(buildQueryGroup());
    leftLayout->addWidget(buildResultGroup(), 3);
    leftLayout->addWidget(buildCategoryGroup(), 2);

    auto *body = new QHBoxLayout;
    body->addWidget(m_left, 2);
    m_panel = new ContactPanel(this);
    body->addWidget(m_panel, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildToolBar());
    layout->addLayout(body, 1);
    resize(980, 720);

    // Both a row move and a reset reload the panel, so opening or requerying the list always shows
    // the current row, or clears the panel when the list is empty.
    connect(&m_result, &ClientDataSet::currentChanged, this, &TfrmJXC_Tongxindangan::showContact);
    connect(&m_result, &ClientDataSet::reset, this, &TfrmJXC_Tongxindangan::showContact);
    // Moving to another category reopens the contact list on it.
    connect(&m_categories->dataSet(), &ClientDataSet::currentChanged, this,
            &TfrmJXC_Tongxindangan::categoryChanged);

    // Connects and signs in before the category list is opened, because that list reads through
    // this connection.
    connectToSiteServer(m_connection, serverHost(), serverPort());
    signInAsCurrentUser(m_connection);
    m_categories->open();
    // Called once directly, so the panel and buttons start in browse state even when no list
    // signalled a change.
    showContact();
}

TfrmJXC_Tongxindangan::~TfrmJXC_Tongxindangan() = default;

QWidget *TfrmJXC_Tongxindangan::buildToolBar()
{
    auto *bar = new QWidget(this);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);

    m_select = toolButton(QStringLiteral("选择"), QStringLiteral("ToolBtnSelect"), bar);
    // Stays disabled until a picker calls setSelectEnabled(true). choose and the double-click both
    // check this state.
    m_select->setEnabled(false);
    m_import = toolButton(QStringLiteral("Excel导入"), QStringLiteral("ToolBtnExcelIn"), bar);
    auto *importMenu = new QMenu(m_import);
    QAction *importAction = importMenu->addAction(QStringLiteral("导入通信档案"));
    QAction *templateAction = importMenu->addAction(QStringLiteral("生成Excel格式"));
    importAction->setObjectName(QStringLiteral("MenuImport"));
    templateAction->setObjectName(QStringLiteral("MenuTemplate"));
    m_import->setMenu(importMenu);
    // Clicking the button itself imports, and the arrow opens the menu. The menu's first action
    // leads to the same importContacts.
    m_import->setPopupMode(QToolButton::MenuButtonPopup);
    m_export = toolButton(QStringLiteral("导到Excel"), QStringLiteral("ToolBtnExcel"), bar);
    m_new = toolButton(QStringLiteral("增加"), QStringLiteral("ToolBtnNew"), bar);
    m_delete = toolButton(QStringLiteral("删除"), QStringLiteral("ToolBtnDelete"), bar);
    m_edit = toolButton(QStringLiteral("修改"), QStringLiteral("ToolBtnEdit"), bar);
    m_save = toolButton(QStringLiteral("保存"), QStringLiteral("ToolBtnSave"), bar);
    m_cancel = toolButton(QStringLiteral("取消"), QStringLiteral("ToolBtnCancel"), bar);
    m_move = toolButton(QStringLiteral("档案转移"), QStringLiteral("ToolBtnMove"), bar);
    QToolButton *help = toolButton(QStringLiteral("帮助"), QStringLiteral("ToolBtnHelp"), bar);
    QToolButton *close = toolButton(QStringLiteral("关闭"), QStringLiteral("ToolBtnClose"), bar);
    for (QToolButton *button : {m_select, m_import, m_export, m_new, m_delete, m_edit, m_save, m_cancel,
                                m_move, help, close})
        layout->addWidget(button);
    layout->addStretch();

    connect(m_select, &QToolButton::clicked, this, &TfrmJXC_Tongxindangan::choose);
    connect(m_import, &QToolButton::clicked, this, &TfrmJXC_Tongxindangan::importContacts);
    connect(importAction, &QAction::triggered, this, &TfrmJXC_Tongxindangan::importContacts);
    connect(templateAction, &QAction::triggered, this, &TfrmJXC_Tongxindangan::makeTemplate);
    connect(m_export, &QToolButton::clicked, this, &TfrmJXC_Tongxindangan::exportToExcel);
    connect(m_new, &QToolButton::clicked, this, &TfrmJXC_Tongxindangan::addContact);
    connect(m_delete, &QToolButton::clicked, this, &TfrmJXC_Tongxindangan::deleteContact);
    connect(m_edit, &QToolButton::clicked, this, &TfrmJXC_Tongxindangan::editContact);
    connect(m_save, &QToolButton::clicked, this, &TfrmJXC_Tongxindangan::saveContact);
    connect(m_cancel, &QToolButton::clicked, this, &TfrmJXC_Tongxindangan::cancelEdit);
    connect(m_move, &QToolButton::clicked, this, &TfrmJXC_Tongxindangan::moveContact);
    connect(help, &QToolButton::clicked, this, [this] { ShowHelpTopic(HelpTopic, this); });
    connect(close, &QToolButton::clicked, this, &TfrmJXC_Tongxindangan::reject);
    return bar;
}

QWidget *TfrmJXC_Tongxindangan::buildQueryGroup()
{
    auto *group = new QGroupBox(QStringLiteral("查询条件"), m_left);
    m_keyword = new QLineEdit(group);
    m_keyword->setObjectName(QStringLiteral("EditKeyword"));
    // The keyword stays disabled while the option is 全部, because that option uses no keyword.
    m_keyword->setEnabled(false);
    m_option = new QComboBox(group);
    m_option->setObjectName(QStringLiteral("ComboBoxOption"));
    m_option->setEditable(false);
    // The combo index is passed to contactQuerySql as the option number, so this list must keep
    // contactQueryOptions' order.
    m_option->addItems(contactQueryOptions());
    m_allCategories = new QCheckBox(QStringLiteral("全部档案类别"), group);
    m_allCategories->setObjectName(QStringLiteral("CheckBoxAll"));
    QPushButton *query = pushButton(QStringLiteral("查询"), QStringLiteral("BtnQuery"), group);
    QPushButton *clear = pushButton(QStringLiteral("清空"), QStringLiteral("BtnClear"), group);

    auto *layout = new QGridLayout(group);
    layout->addWidget(new QLabel(QStringLiteral("关 键 字："), group), 0, 0);
    layout->addWidget(m_keyword, 0, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("查询选项："), group), 1, 0);
    layout->addWidget(m_option, 1, 1, 1, 2);
    layout->addWidget(m_allCategories, 2, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(query);
    buttons->addWidget(clear);
    layout->addLayout(buttons, 3, 0, 1, 3);

    // An empty keyword is cleared and disabled whenever the option returns to 全部.
    connect(m_option, &QComboBox::currentIndexChanged, this, &TfrmJXC_Tongxindangan::optionChanged);
    connect(query, &QPushButton::clicked, this, &TfrmJXC_Tongxindangan::runQuery);
    connect(clear, &QPushButton::clicked, this, &TfrmJXC_Tongxindangan::clearQuery);
    return group;
}

QWidget *TfrmJXC_Tongxindangan::buildResultGroup()
{
    auto *group = new QGroupBox(QStringLiteral("查询结果"), m_left);
    m_resultGrid = new DataGrid(group);
    m_resultGrid->setObjectName(QStringLiteral("DBGridResult"));
    m_resultGrid->setColumns({{QStringLiteral("DANW_MC"), QStringLiteral("单位名称"), 160},
                              {QStringLiteral("MC"), QStringLiteral("姓名"), 100}});
    m_resultGrid->setDataSet(&m_result);
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(m_resultGrid);
    // A double-click chooses a contact only in picker mode. Otherwise it does nothing.
    connect(m_resultGrid->view(), &QTableView::doubleClicked, this, [this] {
        if (m_select->isEnabled())
            choose();
    });
    return group;
}

QWidget *TfrmJXC_Tongxindangan::buildCategoryGroup()
{
    auto *group = new QGroupBox(QStringLiteral("档案类别"), m_left);
    m_categoryGrid = new DataGrid(group);
    m_categoryGrid->setObjectName(QStringLiteral("DBGridLB"));
    // Only the name column can be edited. Codes are not typed by the user.
    m_categoryGrid->setColumns({{QStringLiteral("DNLBCODE"), QStringLiteral("编号"), 60},
                                GridColumn{QStringLiteral("DNLBMC"), QStringLiteral("档案类别名称"), 180}
                                    .asEditable()});
    m_categoryGrid->setDataSet(&m_categories->dataSet());
    // Without the right, typing is refused before an editor could open.
    if (!hasRight(ContactRight))
        m_categoryGrid->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view's key presses go through eventFilter to categoryKey, which enforces the right and
    // adds rows.
    m_categoryGrid->view()->installEventFilter(this);

    QPushButton *prior = pushButton(QStringLiteral("上一条"), QStringLiteral("BtnPrior"), group);
    QPushButton *next = pushButton(QStringLiteral("下一条"), QStringLiteral("BtnNext"), group);
    QPushButton *first = pushButton(QStringLiteral("第一条"), QStringLiteral("BtnFirst"), group);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(prior);
    buttons->addWidget(next);
    buttons->addWidget(first);
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(m_categoryGrid);
    layout->addLayout(buttons);

    ClientDataSet *categories = &m_categories->dataSet();
    // These buttons move the categories' current row, and currentChanged then reloads the contact
    // list through categoryChanged.
    connect(prior, &QPushButton::clicked, categories, &ClientDataSet::prior);
    connect(next, &QPushButton::clicked, categories, &ClientDataSet::next);
    connect(first, &QPushButton::clicked, categories, &ClientDataSet::first);
    return group;
}

void TfrmJXC_Tongxindangan::setSelectEnabled(bool enabled)
{
    m_select->setEnabled(enabled);
}

void TfrmJXC_Tongxindangan::applyState(bool editing)
{
    // Editing disables every action that would reload or replace the list, because a reload runs
    // showContact and drops the edit.
    for (QToolButton *button : {m_new, m_delete, m_edit, m_move, m_import, m_export})
        button->setEnabled(!editing);
    m_save->setEnabled(editing);
    m_cancel->setEnabled(editing);
    // Disabling the left side stops the user changing category or contact while the panel holds
    // unsaved input.
    m_left->setEnabled(!editing);
    m_panel->setEditable(editing);
}

void TfrmJXC_Tongxindangan::categoryChanged()
{
    // Opening a list moves to its first row more than once; load only once.
    const ClientDataSet::Bookmark mark = m_categories->dataSet().bookmark();
    // The bookmark of the row last loaded is compared, so repeated signals for the same row cost
    // nothing. Setting m_shownCategory to 0 forces the next signal to load again.
    if (mark == m_shownCategory)
        return;
    m_shownCategory = mark;
    const QString code = m_categories->currentCode();
    // A row typed into the grid has no code until it is written.
    if (code.isEmpty())
        m_result.close();
    else
        OpenSql(m_result, contactListSql(code));
    // m_categoryCode is kept for runQuery and for the move dialog's excluded category.
    m_panel->category()->setText(m_categories->currentName());
    m_categoryCode = code;
}

void TfrmJXC_Tongxindangan::showContact()
{
    if (m_result.isEmpty()) {
        m_contactCode.clear();
        m_panel->clear();
    } else {
        // The record is read before m_loaded is taken, so both describe the same current row.
        const ContactRecord record = contactFromRow(m_result);
        m_contactCode = record.code;
        // m_loaded is the row as shown. A later update or delete claims it, which fails as stale
        // if the row changed in between.
        m_loaded = lifecycle::loadedRow(m_result, QStringLiteral("DN"), QStringLiteral("DNCODE"),
                                        lifecycle::RecordChangedMessage);
        // The code is taken from the row itself, so in an all-categories query it follows the
        // contact rather than the grid.
        m_categoryCode = record.categoryCode;
        m_panel->category()->setText(m_result.text(QStringLiteral("DNLBMC")));
        m_panel->showContact(record);
    }
    // Any reload ends editing: the mode returns to Browse whatever it was before.
    m_mode = Mode::Browse;
    applyState(false);
}

void TfrmJXC_Tongxindangan::optionChanged(int index)
{
    // Index 0 is 全部, and -1 means no selection. Both clear the keyword so no stale text is sent.
    if (index <= 0)
        m_keyword->clear();
    m_keyword->setEnabled(index > 0);
}

void TfrmJXC_Tongxindangan::runQuery()
{
    const bool all = m_allCategories->isChecked();
    // Unless all categories are chosen, a query needs a category. Without one the list is closed
    // and nothing is queried.
    if (!all && m_categoryCode.isEmpty()) {
        m_result.close();
        return;
    }
    // For example, with 全部档案类别 off, category 01, option 3 and keyword 男, the contacts of 01 whose
    // XINGB contains 男 are listed.
    OpenSql(m_result, contactQuerySql(all, m_categoryCode, m_option->currentIndex(), m_keyword->text()));
}

void TfrmJXC_Tongxindangan::clearQuery()
{
    m_keyword->clear();
    m_option->setCurrentIndex(0);
}

void TfrmJXC_Tongxindangan::applyCategoryEdits()
{
    // A name still in the grid's editor counts as typed: the buttons take
    // no focus, so the editor would not have handed it over yet.
    QTableView *view = m_categoryGrid->view();
    const QModelIndex index = view->currentIndex();
    // Only a line-edit editor is looked for, and only the first one found is committed.
    const QList<QLineEdit *> editors = view->viewport()->findChildren<QLineEdit *>();
    if (index.isValid() && !editors.isEmpty()) {
        view->itemDelegateForIndex(index)->setModelData(editors.first(), view->model(), index);
        view->closePersistentEditor(index);
    }
    // Each error that applyUpdates returns is shown in its own message. The action that called
    // this still goes on.
    const QStringList errors = m_categories->applyUpdates();
    for (const QString &error : errors)
        inform(this, error);
}

void TfrmJXC_Tongxindangan::addContact()
{
    // NoRight returns true when the user lacks the right, and the action stops there.
    if (NoRight(ContactRight, this))
        return;
    // Category edits are written first, so a category typed but not yet written is stored before
    // its name and code are checked.
    applyCategoryEdits();
    if (m_categories->currentName().trimmed().isEmpty() || m_categories->currentCode().isEmpty()) {
        inform(this, QStringLiteral("请选择档案类别!"));
        return;
    }
    m_mode = Mode::New;
    m_panel->clear();
    // The code drawn here fills m_contactCode for the new entry. saveContact draws the code again
    // inside its transaction and stores that one.
    m_contactCode = NextContactCode(dataModule().ADOQryComm);
    // The new contact goes where the display says, whatever the list shows.
    m_categoryCode = m_categories->currentCode();
    m_panel->category()->setText(m_categories->currentName());
    applyState(true);
    // Focus starts on the company, the first of the two fields that saveContact requires at least
    // one of.
    m_panel->company()->setFocus();
}

void TfrmJXC_Tongxindangan::editContact()
{
    if (NoRight(ContactRight, this) || m_result.isEmpty())
        return;
    m_mode = Mode::Modify;
    applyState(true);
    m_panel->company()->setFocus();
}

void TfrmJXC_Tongxindangan::deleteContact()
{
    if (NoRight(ContactRight, this) || m_result.isEmpty())
        return;
    const QString question = QStringLiteral("确实要删除当前") + m_panel->category()->text() + QStringLiteral("档案信息吗?");
    // Cancel is the default button, so pressing Enter does not delete.
    if (prompt().message(this, QString(), question, QMessageBox::Ok | QMessageBox::Cancel,
                         Prompt::Icon::Question, QMessageBox::Cancel)
        != QMessageBox::Ok)
        return;
    // Whatever happened, the list shows what is stored now.
    writeInTransaction(this, [this](ClientDataSet &comm) {
        // Claiming the loaded row first makes the delete fail as stale if another workstation
        // changed the row since it was shown.
        lifecycle::claim(comm, m_loaded);
        ExecSql(comm, deleteContactSql(m_contactCode));
    });
    // The list is reread with its current query whatever the outcome, and showContact moves the
    // panel to the row now current.
    m_result.open();
    showContact();
}

void TfrmJXC_Tongxindangan::saveContact()
{
    // Save does nothing unless add or modify set the mode.
    if (m_mode == Mode::Browse)
        return;
    if (m_panel->category()->text().isEmpty()) {
        inform(this, QStringLiteral("请选择档案类别!"));
        m_panel->category()->setFocus();
        return;
    }
    // One of the two is enough. A contact with only spaces in both is refused.
    if (m_panel->company()->text().trimmed().isEmpty() && m_panel->name()->text().trimmed().isEmpty()) {
        inform(this, QStringLiteral("您至少需要填写单位名称或者姓名!"));
        m_panel->company()->setFocus();
        return;
    }
    // The panel supplies the typed fields, and the code and category come from the screen, so a
    // move made through the display is kept.
    ContactRecord record = m_panel->read(m_contactCode, m_categoryCode);
    const bool adding = m_mode == Mode::New;
    // record is captured by reference, so the code drawn inside the transaction is the one used
    // after a successful commit.
    const Written written = writeInTransaction(this, [&record, adding, this](ClientDataSet &comm) {
        if (adding) {
            // Drawn where it is used: writers queue, so no other workstation
            // takes this code before the insert commits.
            record.code = NextContactCode(comm);
            ExecSql(comm, insertContactSql(record));
        } else {
            lifecycle::claim(comm, m_loaded);
            ExecSql(comm, updateContactSql(record));
        }
    });
    if (written == Written::Changed)
        return; // the input stays; "取消" reads the contact again
    // A statement the server refused is reported as input that is too long, and the panel keeps
    // its input so the user can shorten it.
    if (written == Written::Refused) {
        prompt().message(this, SystemCaption, QStringLiteral("保存失败,你输入的字符数太多！"), QMessageBox::Ok,
                         Prompt::Icon::Warning);
        return;
    }
    m_contactCode = record.code;
    m_mode = Mode::Browse;
    // The list is reopened on the saved contact, which also returns the screen to browse.
    reopenOn(record.code, record.categoryCode);
}

void TfrmJXC_Tongxindangan::reopenOn(const QString &code, const QString &categoryCode)
{
    // A list that has never had a query, for example one closed for lack of a category, is given
    // the saved contact's category list.
    if (m_result.commandText().isEmpty())
        SetSql(m_result, contactListSql(categoryCode));
    m_result.open();
    // The saved contact can fall outside the current query, for example when a keyword filter
    // excludes the new name. In that case its own category list is opened and the contact located
    // there.
    if (!m_result.locate(QStringLiteral("DNCODE"), code)) {
        OpenSql(m_result, contactListSql(categoryCode));
        m_result.locate(QStringLiteral("DNCODE"), code);
    }
    showContact();
}

void TfrmJXC_Tongxindangan::cancelEdit()
{
    // Cancelling a new contact, after the user confirms, shows the list of all contacts ordered by
    // code.
    if (m_mode == Mode::New) {
        if (prompt().message(this, QString(), QStringLiteral("确实要取消当前信息的填写吗?"),
                             QMessageBox::Ok | QMessageBox::Cancel, Prompt::Icon::Question)
            != QMessageBox::Ok)
            return;
        m_mode = Mode::Browse;
        applyState(false);
        m_panel->clear();
        OpenSql(m_result, allContactsSql());
        showContact();
    } else if (m_mode == Mode::Modify) {
        if (prompt().message(this, QString(), QStringLiteral("确实要取消当前信息的修改吗?"),
                             QMessageBox::Ok | QMessageBox::Cancel, Prompt::Icon::Question)
            != QMessageBox::Ok)
            return;
        // Read again: the contact as stored now, not as this screen last read it.
        m_result.open();
        // If the contact has been deleted elsewhere, locate fails, and showContact shows the row
        // the reopened list is on.
        m_result.locate(QStringLiteral("DNCODE"), m_contactCode);
        showContact();
    }
}

void TfrmJXC_Tongxindangan::moveContact()
{
    if (NoRight(ContactRight, this))
        return;
    // Pending category edits are written first, so the move dialog lists them.
    applyCategoryEdits();
    if (m_result.isEmpty())
        return;
    // The dialog excludes the contact's current category, so the move always changes the category.
    TfrmJXC_DNZY dialog(&m_connection, m_categoryCode, this);
    dialog.exec();
    LoginValues &login = loginValues();
    if (!login.DialogOK)
        return;
    // The flag is reset after reading, as in every other caller.
    login.DialogOK = false;
    // The fields come from the panel, which in browse mode shows the contact as loaded. Only the
    // category changes.
    ContactRecord record = m_panel->read(m_contactCode, m_categoryCode);
    record.categoryCode = dialog.chosenCode();
    const Written written = writeInTransaction(this, [this, &record](ClientDataSet &comm) {
        lifecycle::claim(comm, m_loaded);
        ExecSql(comm, updateContactSql(record));
    });
    // On a stale row the list is reread, so the user sees what is stored now before trying again.
    if (written == Written::Changed) {
        m_result.open();
        showContact();
        return;
    }
    if (written == Written::Refused) {
        prompt().message(this, SystemCaption, QStringLiteral("档案转移失败！"), QMessageBox::Ok,
                         Prompt::Icon::Warning);
        return;
    }
    // The list still uses the old category's query, so after a successful move the contact is no
    // longer in it.
    m_result.open();
    showContact();
    inform(this, QStringLiteral("档案转移成功！"), SystemCaption);
}

void TfrmJXC_Tongxindangan::exportToExcel()
{
    // An empty list produces no workbook at all.
    if (m_result.isEmpty())
        return;
    DataGrid grid; // never shown: it only lends its columns to the export
    // The export takes the sheet's eighteen columns rather than the two shown in the result grid.
    grid.setColumns(contactExportColumns());
    grid.setDataSet(&m_result);
    ExportGridToExcel(grid, QStringLiteral("通信档案"), this);
}

void TfrmJXC_Tongxindangan::makeTemplate()
{
    // The dialog offers 通信档案导入.xlsx in the user's documents folder. An empty path means the user
    // cancelled.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = prompt().saveFileName(this, QStringLiteral("生成Excel格式"),
                                               QDir(folder).filePath(QStringLiteral("通信档案导入.xlsx")),
                                               QStringLiteral("Excel (*.xlsx)"));
    if (path.isEmpty())
        return;
    QString error;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool written = writeContactTemplate(path, &error);
    // The cursor is restored before any message, so the message does not appear under a wait
    // cursor.
    QGuiApplication::restoreOverrideCursor();
    if (!written) {
        qWarning().noquote() << "assetclient: template not written:" << path << error;
        // Every failure to write shows the same Excel message. The actual reason goes only to the
        // log.
        inform(this, QStringLiteral("请安装Microsoft Excel后再使用该功能!"));
        return;
    }
    // Saved where the user chose: opening it is a convenience.
    if (!environment::openDocument(path))
        inform(this, QStringLiteral("Excel格式已保存到：") + QDir::toNativeSeparators(path));
}

void TfrmJXC_Tongxindangan::importContacts()
{
    if (NoRight(ContactRight, this))
        return;
    // Category edits are written first, so the import sees them.
    applyCategoryEdits();
    const QString file = chooseExcelFile(this);
    if (file.isEmpty())
        return;
    // The sheet is read into the shared data set, copied into a result set for the job, and closed
    // again at once.
    ClientDataSet &sheet = dataModule().ADODataSetComm;
    if (!ImportExcelSheet(file, sheet, ContactSheetName, this))
        return;
    // The worker gets its own copy; nothing it reads is shared.
    const ContactImportJob job(serverHost(), serverPort(), currentCredentials(), sheet.toResultSet());
    sheet.close();

    // The result starts as the success text with no message. The worker's outcome replaces it when
    // the job ends.
    ContactImportResult result{QString(), QStringLiteral("通信档案导入成功！")};
    TfrmHmessage wait(this);
    // job, wait and result are captured by reference. They stay alive because the thread is joined
    // before this function returns.
    std::unique_ptr<QThread> worker(QThread::create([&job, &wait, &result] {
        const ContactImportResult outcome = job.run();
        // The queued call runs on the thread that owns wait, so result is written there and finish
        // closes the modal wait dialog.
        QMetaObject::invokeMethod(
            &wait, [&wait, &result, outcome] {
                result = outcome;
                wait.finish();
            },
            Qt::QueuedConnection);
    }));
    worker->start();
    // Blocks in the wait dialog's event loop until finish is called through the queued call.
    wait.exec();
    // Joins the worker before unique_ptr destroys it, since Qt aborts when a running QThread is
    // destroyed.
    worker->wait();

    // The optional message comes first, and the result text is always shown after it.
    if (!result.message.isEmpty())
        inform(this, result.message);
    inform(this, result.resultText);
    const QString categoryCode = m_categories->currentCode();
    // Resetting the shown bookmark makes the reopened list reload contacts even on a row whose
    // bookmark equals the old one.
    m_shownCategory = 0;
    m_categories->open();
    // If the previous category is not found, the contacts of whichever row is current are loaded
    // instead.
    if (!m_categories->locateCode(categoryCode))
        categoryChanged();
}

bool TfrmJXC_Tongxindangan::mayClose()
{
    // The save button is enabled exactly while editing, so only unsaved input asks before closing.
    return !m_save->isEnabled()
           || prompt().message(this, QString(), QStringLiteral("当前信息未保存，确定要关闭吗?"),
                               QMessageBox::Yes | QMessageBox::No, Prompt::Icon::Question)
                  == QMessageBox::Yes;
}

void TfrmJXC_Tongxindangan::choose()
{
    // choose is also called by the double-click. It obeys picker mode and the unsaved-input
    // question alike.
    if (!m_select->isEnabled() || !mayClose())
        return;
    applyCategoryEdits();
    // DialogOK is set before accept, because the picker reads it as soon as exec returns.
    loginValues().DialogOK = true;
    QDialog::accept();
}

void TfrmJXC_Tongxindangan::reject()
{
    if (!mayClose())
        return;
    applyCategoryEdits();
    // Closing always clears DialogOK, so a picker treats it as no choice.
    loginValues().DialogOK = false;
    QDialog::reject();
}

void TfrmJXC_Tongxindangan::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        ShowHelpTopic(HelpTopic, this);
        return;
    }
    // Buttons have no auto-default, so Enter moves focus to the next control like Tab.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmJXC_Tongxindangan::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on the category view are intercepted. Everything else takes the normal
    // path.
    if (watched == m_categoryGrid->view() && event->type() == QEvent::KeyPress)
        return categoryKey(static_cast<QKeyEvent *>(event));
    return QDialog::eventFilter(watched, event);
}

// Returns true to swallow the key. A key without the right is swallowed after NoRight has told the
// user.
bool TfrmJXC_Tongxindangan::categoryKey(QKeyEvent *event)
{
    QTableView *view = m_categoryGrid->view();
    switch (event->key()) {
    case Qt::Key_Insert:
        // Insert appends a category row when the right is held, and is swallowed either way.
        if (!NoRight(ContactRight, this))
            m_categories->appendRow();
        return true;
    case Qt::Key_Down:
        // Down on the last row starts a new category, as in any data grid.
        if (view->currentIndex().row() == view->model()->rowCount() - 1 && hasRight(ContactRight)) {
            m_categories->appendRow();
            return true;
        }
        return false;
    case Qt::Key_Delete:
        // Delete never deletes a category from the keyboard. It only reports a missing right.
        NoRight(ContactRight, this);
        return true;
    case Qt::Key_F2:
        // F2 reaches the editor only when the right is held.
        return NoRight(ContactRight, this);
    default:
        break;
    }
    const QString text = event->text();
    // A printable key without Ctrl would start typing into a cell, so it is blocked without the
    // right, like the edit triggers set when the grid was built.
    if (!text.isEmpty() && text.front().isPrint() && !(event->modifiers() & Qt::ControlModifier))
        return NoRight(ContactRight, this);
    return false;
}
