/*
 * Implements the dialog that keeps the chart of accounts on its first tab and the account mappings
 * on four MappingPage tabs. reload reads m_chart and m_mapping through the shared ADOQryComm
 * query, fills m_accounts with rows from accountRows, and hands each mapping page its nodes.
 * setMode switches between browsing, adding and renaming, enabling buttons and edits to match.
 * Every save or delete goes through write, whose step repeats its checks against storedChart
 * inside the transaction and aborts with refuse. A successful write is followed by reload.
 */
#include "tfrmkuaijikemu.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "clientdataset.h"
#include "datagrid.h"
#include "help.h"
#include "lifecycle.h"
#include "loginvalues.h"
#include "mappingpage.h"
#include "operationlog.h"
#include "prompt.h"
#include "sqlroutines.h"
#include "sqltext.h"
#include "tfrmdatamodule.h"
#include "themeicons.h"
#include "toolbuttons.h"
#include "transaction.h"

namespace {

// Opened by the help button, which F1 also clicks.
const QString HelpPage = QStringLiteral("固定资产\\zcwhsz\\会计科目.html");
const QString Module = QStringLiteral("固定资产");

// The chart or mapping as stored now does not allow the change: said as
// a row found in another state is.
[[noreturn]] void refuse(const QString &text)
{
    // The StaleState leaves the step passed to write, so nothing after it in that step runs and
    // the log row is not written.
    throw lifecycle::StaleState(text.toStdString());
}

// Reads the chart fresh rather than using the screen's m_chart, so checks made inside a
// transaction see the rows as stored at that moment.
AccountChart storedChart()
{
    AccountChart chart;
    chart.load(dataModule().ADOQryComm);
    return chart;
}

ResultSet accountRows(const AccountChart &chart)
{
    ResultSet rows;
    // These column names are the fields the grid in accountsPage binds to and that currentAccount
    // reads back.
    rows.columns = {{QStringLiteral("N_KM_CODE"), QStringLiteral("text")},
                    {QStringLiteral("N_KM_NAME"), QStringLiteral("text")},
                    {QStringLiteral("N_KM_FULL"), QStringLiteral("text")},
                    {QStringLiteral("I_LEVEL"), QStringLiteral("integer")},
                    {QStringLiteral("N_MX"), QStringLiteral("text")},
                    {QStringLiteral("I_VERSION"), QStringLiteral("integer")}};
    for (const AccountChart::Account &account : chart.accounts()) {
        // A code exactly TopLength long is level 1, and each further DetailDigits characters add
        // one level, so a code TopLength + 2 × DetailDigits long is level 3; integer division
        // drops any remainder.
        const int level = 1 + int(account.code.size() - AccountChart::TopLength) / AccountChart::DetailDigits;
        rows.rows << QVariantList{account.code, account.name, chart.fullName(account.code), level,
                                  chart.hasDetails(account.code) ? QStringLiteral("否") : QStringLiteral("是"),
                                  account.version};
    }
    return rows;
}

// The sources of the dictionary, then any a card names that it lacks.
QList<AccountMapping::Node> sourceNodes()
{
    ClientDataSet &comm = dataModule().ADOQryComm;
    QList<AccountMapping::Node> nodes;
    QStringList seen;
    // Names are trimmed, and blanks and repeats are skipped, so a source listed in both queries
    // appears once, in the dictionary's order. The trimmed name serves as both key and caption.
    const auto add = [&](const QString &name) {
        if (!name.trimmed().isEmpty() && !seen.contains(name.trimmed())) {
            seen << name.trimmed();
            nodes.append({name.trimmed(), QString(), name.trimmed()});
        }
    };
    OpenSql(comm, QStringLiteral("select N_DIC_INFO from T_DIC_M where N_KEY_FK = '23' order by I_ORDEY, N_DIC_MR_ID"));
    for (int row = 0; row < comm.recordCount(); ++row)
        add(comm.valueAt(row, 0).toString());
    // This second OpenSql replaces the first result in the same query object, so the dictionary
    // rows must be read before it runs.
    OpenSql(comm, QStringLiteral("select distinct N_LAIYUAN from T_ENTERPRISE where N_STATE <> '已删除'"));
    for (int row = 0; row < comm.recordCount(); ++row)
        add(comm.valueAt(row, 0).toString());
    return nodes;
}

// The fixed keys for disposal, shortage and surplus, with their captions, shown on the last
// mapping tab.
QList<AccountMapping::Node> businessNodes()
{
    return {{AccountMapping::Disposal, QString(), QStringLiteral("固定资产清理")},
            {AccountMapping::Shortage, QString(), QStringLiteral("盘亏")},
            {AccountMapping::Surplus, QString(), QStringLiteral("盘盈")}};
}

} // namespace

TfrmKuaiJiKeMu::TfrmKuaiJiKeMu(QWidget *parent)
    : QDialog(parent),
      PageControl(new QTabWidget(this)),
      EditCode(new QLineEdit(this)),
      EditName(new QLineEdit(this)),
      GridAccounts(new DataGrid(this)),
      m_accounts(new ClientDataSet(&dataModule().SocketConnection1, loginValues().CurProvider, this))
{
    setWindowTitle(QStringLiteral("会计科目"));
    setObjectName(QStringLiteral("TfrmKuaiJiKeMu"));
    auto *toolbar = new QToolBar(this);
    const auto add = [toolbar](const char *name, const QString &caption, QStyle::StandardPixmap icon) {
        return addToolButton(toolbar, QLatin1String(name), caption, icon);
    };
    ToolBtnNew = add("ToolBtnNew", QStringLiteral("新增"), QStyle::SP_FileIcon);
    ToolBtnDetail = add("ToolBtnDetail", QStringLiteral("新增明细"), QStyle::SP_FileDialogNewFolder);
    ToolBtnEdit = add("ToolBtnEdit", QStringLiteral("修改"), QStyle::SP_FileDialogDetailedView);
    ToolBtnDel = add("ToolBtnDel", QStringLiteral("删除"), QStyle::SP_TrashIcon);
    ToolBtnSave = add("ToolBtnSave", QStringLiteral("保存"), QStyle::SP_DialogSaveButton);
    ToolBtnCancel = add("ToolBtnCancel", QStringLiteral("取消"), QStyle::SP_DialogCancelButton);
    toolbar->addSeparator();
    ToolBtnHelp = add("ToolBtnHelp", QStringLiteral("帮助"), QStyle::SP_DialogHelpButton);
    ToolBtnExit = add("ToolBtnExit", QStringLiteral("关闭"), QStyle::SP_DialogCloseButton);
    decorateToolBar(toolbar);

    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->addTab(accountsPage(), QStringLiteral("会计科目"));
    // Mapping tabs must be added in the order of the Page enum after AccountsPage. mappingPage
    // finds them by page - CategoryPage, and setMode treats tab index 0 as the accounts tab.
    const auto page = [this](const QString &kind, const QString &title, const QStringList &captions) {
        auto *mapping = new MappingPage(kind, captions, this);
        m_pages << mapping;
        PageControl->addTab(mapping, title);
        connect(mapping, &MappingPage::saveRequested, this,
                [this, mapping](const QString &key, const QString &name, const QStringList &codes) {
                    saveMapping(mapping, key, name, codes);
                });
    };
    page(AccountMapping::CategoryKind, QStringLiteral("资产类别"), {QStringLiteral("固定资产科目"), QStringLiteral("累计折旧科目")});
    page(AccountMapping::DepartmentKind, QStringLiteral("使用部门"), {QStringLiteral("折旧费用科目")});
    page(AccountMapping::SourceKind, QStringLiteral("资产来源"), {QStringLiteral("入账科目（贷方）")});
    page(AccountMapping::BusinessKind, QStringLiteral("清理与盘点"), {QStringLiteral("科目")});

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(toolbar);
    layout->addWidget(PageControl, 1);
    resize(820, 600);

    connect(ToolBtnNew, &QToolButton::clicked, this, [this] { addAccount(false); });
    connect(ToolBtnDetail, &QToolButton::clicked, this, [this] { addAccount(true); });
    connect(ToolBtnEdit, &QToolButton::clicked, this, &TfrmKuaiJiKeMu::renameAccount);
    connect(ToolBtnDel, &QToolButton::clicked, this, &TfrmKuaiJiKeMu::deleteAccount);
    connect(ToolBtnSave, &QToolButton::clicked, this, &TfrmKuaiJiKeMu::saveAccount);
    connect(ToolBtnCancel, &QToolButton::clicked, this, &TfrmKuaiJiKeMu::cancelAccount);
    connect(ToolBtnHelp, &QToolButton::clicked, this, [this] { ShowHelpFile(HelpPage, this); });
    connect(ToolBtnExit, &QToolButton::clicked, this, &QDialog::reject);
    // Button states depend on which tab is shown, so they are worked out again for the current
    // mode.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { setMode(m_mode); });
    // showCurrentAccount ignores row changes outside Browse, so text being typed is not
    // overwritten.
    connect(m_accounts, &ClientDataSet::currentChanged, this, &TfrmKuaiJiKeMu::showCurrentAccount);

    // Rows are loaded before setMode, which enables 新增明细, 修改 and 删除 only when m_accounts has rows.
    reload();
    setMode(Mode::Browse);
}

QWidget *TfrmKuaiJiKeMu::accountsPage()
{
    auto *page = new QWidget(this);
    EditCode->setObjectName(QStringLiteral("EditCode"));
    EditName->setObjectName(QStringLiteral("EditName"));
    EditCode->setMaxLength(20);
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("科目编码："), EditCode);
    fields->addRow(QStringLiteral("科目名称："), EditName);
    GridAccounts->setObjectName(QStringLiteral("GridAccounts"));
    GridAccounts->setColumns({
        GridColumn{QStringLiteral("N_KM_CODE"), QStringLiteral("科目编码"), 100}.withFooter(GridFooter::Count),
        {QStringLiteral("N_KM_NAME"), QStringLiteral("科目名称"), 140},
        {QStringLiteral("N_KM_FULL"), QStringLiteral("科目全称"), 220},
        {QStringLiteral("I_LEVEL"), QStringLiteral("级次"), 50, true, QStringLiteral("0")},
        {QStringLiteral("N_MX"), QStringLiteral("末级"), 50},
        GridColumn{QStringLiteral("I_VERSION"), QStringLiteral("I_VERSION")}.hidden(),
    });
    GridAccounts->setDataSet(m_accounts);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(fields);
    layout->addWidget(GridAccounts, 1);
    return page;
}

MappingPage *TfrmKuaiJiKeMu::mappingPage(Page page) const
{
    // Returns nullptr for AccountsPage; QList::value also gives nullptr for an index past the
    // pages that exist. reload dereferences the result for the four mapping pages.
    return page == AccountsPage ? nullptr : m_pages.value(page - CategoryPage);
}

void TfrmKuaiJiKeMu::reload()
{
    ClientDataSet &comm = dataModule().ADOQryComm;
    // The current code is read before the rows are replaced, so the same account stays selected
    // after reloading when it still exists.
    const QString code = m_accounts->isEmpty() ? QString() : m_accounts->text(QStringLiteral("N_KM_CODE"));
    m_chart.load(comm);
    m_mapping.load(comm);
    m_accounts->load(accountRows(m_chart));
    locateAccount(code);
    mappingPage(CategoryPage)->showItems(m_mapping.types(), m_mapping, m_chart);
    mappingPage(DepartmentPage)->showItems(m_mapping.departments(), m_mapping, m_chart);
    mappingPage(SourcePage)->showItems(sourceNodes(), m_mapping, m_chart);
    mappingPage(BusinessPage)->showItems(businessNodes(), m_mapping, m_chart);
}

void TfrmKuaiJiKeMu::locateAccount(const QString &code)
{
    // Falls back to the first row when no code is given or it is not found.
    if (code.isEmpty() || !m_accounts->locate(QStringLiteral("N_KM_CODE"), code))
        m_accounts->first();
    showCurrentAccount();
}

AccountChart::Account TfrmKuaiJiKeMu::currentAccount() const
{
    // An empty account is returned when there is no current row; deleteAccount relies on the empty
    // code to do nothing.
    if (m_accounts->isEmpty() || m_accounts->currentRow() < 0)
        return {};
    return {m_accounts->text(QStringLiteral("N_KM_CODE")), m_accounts->text(QStringLiteral("N_KM_NAME")),
            m_accounts->integer(QStringLiteral("I_VERSION"))};
}

void TfrmKuaiJiKeMu::showCurrentAccount()
{
    if (m_mode != Mode::Browse)
        return;
    const AccountChart::Account account = currentAccount();
    EditCode->setText(account.code);
    EditName->setText(account.name);
}

void TfrmKuaiJiKeMu::setMode(Mode mode)
{
    m_mode = mode;
    // The code edit is writable only while adding; the name is writable while adding or renaming.
    // The grid and tab bar are disabled during an edit so neither the row nor the tab can change
    // under it.
    m_editing = mode != Mode::Browse;
    const bool onAccounts = PageControl->currentIndex() == AccountsPage;
    const bool browse = !m_editing && onAccounts;
    ToolBtnNew->setEnabled(browse);
    ToolBtnDetail->setEnabled(browse && !m_accounts->isEmpty());
    ToolBtnEdit->setEnabled(browse && !m_accounts->isEmpty());
    ToolBtnDel->setEnabled(browse && !m_accounts->isEmpty());
    ToolBtnSave->setEnabled(m_editing);
    ToolBtnCancel->setEnabled(m_editing);
    EditCode->setReadOnly(mode != Mode::Adding);
    EditName->setReadOnly(!m_editing);
    GridAccounts->setEnabled(!m_editing);
    PageControl->tabBar()->setEnabled(!m_editing);
}

void TfrmKuaiJiKeMu::addAccount(bool detail)
{
    // For a detail account the code edit starts with the chosen account's code, and the cursor
    // goes to its end so only the new part has to be typed.
    const QString parent = detail ? currentAccount().code : QString();
    setMode(Mode::Adding);
    EditCode->setText(parent);
    EditName->clear();
    EditCode->setFocus();
    EditCode->end(false);
}

void TfrmKuaiJiKeMu::renameAccount()
{
    if (m_accounts->isEmpty())
        return;
    setMode(Mode::Renaming);
    EditName->setFocus();
}

void TfrmKuaiJiKeMu::cancelAccount()
{
    // Browse is set before reload so that locateAccount's showCurrentAccount refills both edits
    // with the stored values.
    setMode(Mode::Browse);
    reload();
}

void TfrmKuaiJiKeMu::saveAccount()
{
    const QString code = EditCode->text().trimmed();
    const QString name = EditName->text().trimmed();
    // An empty code matters only when adding; renaming keeps the code read-only.
    if (m_mode == Mode::Adding && code.isEmpty()) {
        inform(this, QStringLiteral("科目编码不能为空！"));
        EditCode->setFocus();
        return;
    }
    if (name.isEmpty()) {
        inform(this, QStringLiteral("科目名称不能为空！"));
        EditName->setFocus();
        return;
    }
    if (m_mode == Mode::Adding) {
        // Checked first against the chart loaded on screen, so the user gets the message without
        // opening a transaction. The same check is repeated on the stored chart inside it.
        if (const QString refusal = m_chart.refusalOfNew(code); !refusal.isEmpty()) {
            inform(this, refusal);
            EditCode->setFocus();
            return;
        }
    }
    ClientDataSet &comm = dataModule().ADOQryComm;
    const bool adding = m_mode == Mode::Adding;
    // Taken before writing: the rename and the log remark refer to the row as loaded, including
    // its version.
    const AccountChart::Account loaded = currentAccount();
    const bool saved = write(
        [&] {
            if (adding) {
                // As stored now: writers queue, so nobody adds it meanwhile.
                if (const QString refusal = storedChart().refusalOfNew(code); !refusal.isEmpty())
                    refuse(refusal);
                ExecSql(comm, AccountChart::insertSql(code, name));
            } else {
                // The update is built from the loaded code, name and version, and expectLoadedRow
                // is given the table and key so it can report RecordChangedMessage.
                lifecycle::expectLoadedRow(comm, AccountChart::renameSql(loaded, name), QStringLiteral("T_ZC_KM"),
                                           QStringLiteral("N_KM_CODE"), loaded.code, lifecycle::RecordChangedMessage);
            }
        },
        QStringLiteral("会计科目,%1科目：%2 %3").arg(adding ? QStringLiteral("新增") : QStringLiteral("修改"),
                                                   adding ? code : loaded.code, name),
        adding ? QStringLiteral("新增") : QStringLiteral("修改"));
    if (!saved)
        return; // the input stays; 取消 reads the chart again
    setMode(Mode::Browse);
    m_accounts->close();
    reload();
    // Selects the added or renamed account whatever row reload itself chose.
    locateAccount(adding ? code : loaded.code);
}

void TfrmKuaiJiKeMu::deleteAccount()
{
    const AccountChart::Account loaded = currentAccount();
    // Does nothing without a current row or when the user declines.
    if (loaded.code.isEmpty()
        || !askYesNoDestructive(this, QStringLiteral("确定要删除科目%1 %2吗？").arg(loaded.code, loaded.name)))
        return;
    ClientDataSet &comm = dataModule().ADOQryComm;
    write(
        [&] {
            // Both refusals are checked on stored data inside the transaction, so a detail or
            // mapping added since loading still blocks the delete.
            if (storedChart().hasDetails(loaded.code))
                refuse(QStringLiteral("科目%1有明细科目，不能删除！").arg(loaded.code));
            OpenSql(comm, AccountChart::usesSql(loaded.code));
            // The first cell of the usesSql result is read as a count; above zero means some
            // mapping uses this account.
            if (comm.valueAt(0, 0).toLongLong() > 0)
                refuse(QStringLiteral("科目%1已在科目对照中使用，不能删除！").arg(loaded.code));
            lifecycle::expectLoadedRow(comm, AccountChart::deleteSql(loaded), QStringLiteral("T_ZC_KM"),
                                       QStringLiteral("N_KM_CODE"), loaded.code, lifecycle::RecordChangedMessage);
        },
        QStringLiteral("会计科目,删除科目：%1 %2").arg(loaded.code, loaded.name), QStringLiteral("删除"));
    // Reloads whether or not the write succeeded, so the grid shows the chart as it is stored now.
    reload();
}

// Codes come one per caption of the page. An empty code means the entry inherits from its parent;
// it is logged as 沿用上级 and is not checked.
void TfrmKuaiJiKeMu::saveMapping(MappingPage *page, const QString &key, const QString &name, const QStringList &codes)
{
    const QString kind = page->kind();
    const AccountMapping::Entry loaded = m_mapping.entry(kind, key);
    QStringList shown;
    for (const QString &code : codes)
        shown << (code.isEmpty() ? QStringLiteral("（沿用上级）") : code);
    ClientDataSet &comm = dataModule().ADOQryComm;
    const bool saved = write(
        [&] {
            const AccountChart chart = storedChart();
            for (const QString &code : codes) {
                // Each non-empty code must be one the stored chart allows posting to; the first
                // refusal aborts the whole save.
                if (const QString refusal = code.isEmpty() ? QString() : chart.refusalToPost(code); !refusal.isEmpty())
                    refuse(refusal + QStringLiteral("！"));
            }
            // An entry that existed when loaded is updated against its loaded version. Otherwise a
            // row that has appeared since loading is treated as a concurrent change rather than
            // overwritten.
            if (loaded.exists()) {
                lifecycle::expectOneRow(comm, AccountMapping::updateSql(kind, key, codes, loaded.version),
                                        lifecycle::RecordChangedMessage);
                return;
            }
            OpenSql(comm, AccountMapping::rowSql(kind, key));
            if (!comm.isEmpty())
                refuse(lifecycle::RecordChangedMessage);
            ExecSql(comm, AccountMapping::insertSql(kind, key, codes));
        },
        QStringLiteral("科目对照,%1“%2”：%3").arg(kind, name, shown.join(u'，')), QStringLiteral("修改"));
    if (saved)
        reload();
    // Reselects the item even after a failed save, so the page keeps showing what was being
    // edited.
    page->select(key);
}

bool TfrmKuaiJiKeMu::write(const std::function<void()> &step, const QString &remark, const QString &action)
{
    // The step and its log row run in the same transaction. A step that throws leaves no log row,
    // and the user is told action followed by 失败.
    return writeInTransaction(
        this,
        [&] {
            step();
            WriteLog(Module, remark, action);
        },
        action + QStringLiteral("失败！"));
}

void TfrmKuaiJiKeMu::reject()
{
    // Reached from 关闭 and from the standard Esc handling; confirmation is asked only while an edit
    // is open.
    if (m_editing && !askYesNo(this, QStringLiteral("当前信息未保存，确定要关闭吗?")))
        return;
    QDialog::reject();
}

void TfrmKuaiJiKeMu::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        ToolBtnHelp->click();
        return;
    }
    // While editing, Enter saves the account instead of reaching the dialog's default handling.
    if (m_editing && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        saveAccount();
        return;
    }
    QDialog::keyPressEvent(event);
}
