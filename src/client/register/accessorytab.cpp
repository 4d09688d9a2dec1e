/*
 * Lists the T_ZC_FS accessory rows that belong to one asset and lets the user add, modify, delete
 * and print them. showAsset sets the asset key; an empty key closes the list and makes add and
 * modify do nothing. Add and modify open TFrmGDZCDengJiFuShu through askItem and pass it a write
 * callback, so a refused write keeps the typed values in the dialog. Modify and delete go through
 * writeShown, which adds the version condition of the row as loaded. When that check fails, it
 * reports the StaleState and reloads the list. Printing uses the data module's ADOQryScan as a
 * header only while it holds the same asset.
 */
#include "accessorytab.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "clientdataset.h"
#include "datagrid.h"
#include "docnumber.h"
#include "lifecycle.h"
#include "loginvalues.h"
#include "operationlog.h"
#include "printmenu.h"
#include "prompt.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "tfrmgdzcdengjifushu.h"

namespace {

// Builds the text-only, auto-raised tool buttons; the object name lets each one be found by name.
QToolButton *toolButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setObjectName(name);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    return button;
}

} // namespace

AccessoryTab::AccessoryTab(QWidget *parent)
    : QWidget(parent),
      m_items(new ClientDataSet(&dataModule().SocketConnection1, loginValues().CurProvider, this)),
      m_grid(new DataGrid(this)),
      m_new(toolButton(QStringLiteral("新增"), QStringLiteral("ToolBtnNew"), this)),
      m_modify(toolButton(QStringLiteral("修改"), QStringLiteral("ToolBtnModify"), this)),
      m_delete(toolButton(QStringLiteral("删除"), QStringLiteral("ToolBtnDelete"), this)),
      m_print(toolButton(QStringLiteral("打印"), QStringLiteral("ToolBtnPrint"), this)),
      m_help(toolButton(QStringLiteral("帮助"), QStringLiteral("ToolBtnHelp"), this))
{
    m_grid->setObjectName(QStringLiteral("DBGridFuShu"));
    m_grid->setColumns({
        {QStringLiteral("D_REG_DATE"), QStringLiteral("制单日期"), 90, true, QStringLiteral("YYYY-MM-DD")},
        {QStringLiteral("N_NAME"), QStringLiteral("资产名称"), 140},
        {QStringLiteral("N_GUIGE"), QStringLiteral("规格"), 120},
        {QStringLiteral("N_DANWEI"), QStringLiteral("单位"), 50},
        {QStringLiteral("N_NUM"), QStringLiteral("数量"), 60},
        {QStringLiteral("N_REG_REMARK"), QStringLiteral("备注"), 180},
        GridColumn{QStringLiteral("N_ID"), QStringLiteral("N_ID")}.hidden(),
        GridColumn{QStringLiteral("N_F_ID"), QStringLiteral("N_F_ID")}.hidden(),
        GridColumn{QStringLiteral("F_PIRCE"), QStringLiteral("F_PIRCE")}.hidden(),
        GridColumn{QStringLiteral("N_REG_ID_FK"), QStringLiteral("N_REG_ID_FK")}.hidden(),
        GridColumn{QStringLiteral("N_REG_NAME"), QStringLiteral("N_REG_NAME")}.hidden(),
    });
    m_grid->setDataSet(m_items);

    m_printMenu = new PrintMenu(
        QStringLiteral("GDZCDengJiFuShu.html"),
        [this](ReportData &data) {
            // ADOQryScan is shared, so the header record is added only when its N_ID equals the
            // asset shown here. Otherwise the report has rows but no header.
            ClientDataSet &card = dataModule().ADOQryScan;
            if (!m_assetKey.isEmpty() && card.text(QStringLiteral("N_ID")) == m_assetKey)
                data.addRecord(QStringLiteral("header"), card);
            data.addRows(QStringLiteral("rows"), *m_items);
            data.setCaptions({{QStringLiteral("rows"), QStringLiteral("附属设备")},
                              {QStringLiteral("N_NAME"), QStringLiteral("设备名称")},
                              {QStringLiteral("N_GUIGE"), QStringLiteral("规格型号")},
                              {QStringLiteral("N_NUM"), QStringLiteral("数量")},
                              {QStringLiteral("N_REG_REMARK"), QStringLiteral("备注")},
                              {QStringLiteral("ROW_NO"), QStringLiteral("序号")},
                              {QStringLiteral("rows_COUNT"), QStringLiteral("附属设备数")}});
        },
        this);
    m_printMenu->attach(m_print);
    m_printMenu->setDocumentNumber([this] {
        const ClientDataSet &card = dataModule().ADOQryScan;
        // The document number is the card's N_M_ID only for the same asset; otherwise it is empty.
        return card.text(QStringLiteral("N_ID")) == m_assetKey ? card.text(QStringLiteral("N_M_ID")) : QString();
    });

    auto *toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(0, 0, 0, 0);
    for (QToolButton *button : {m_new, m_modify, m_delete, m_print, m_help})
        toolbar->addWidget(button);
    toolbar->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addWidget(m_grid, 1);

    connect(m_new, &QToolButton::clicked, this, &AccessoryTab::addItem);
    connect(m_modify, &QToolButton::clicked, this, &AccessoryTab::modifyItem);
    connect(m_delete, &QToolButton::clicked, this, &AccessoryTab::deleteItem);
}

void AccessoryTab::showAsset(const QString &assetKey)
{
    // The key is stored before reloading, because reload builds its filter from m_assetKey.
    m_assetKey = assetKey;
    if (assetKey.isEmpty())
        m_items->close();
    else
        reload();
}

void AccessoryTab::setReadOnly(bool readOnly)
{
    // Print and help stay enabled in read-only mode; only the three writing buttons are switched.
    for (QToolButton *button : {m_new, m_modify, m_delete})
        button->setEnabled(!readOnly);
}

void AccessoryTab::reload(const QString &rowKey)
{
    // The provider name is set again on each reload, so a change to CurProvider after construction
    // is picked up.
    m_items->setProviderName(loginValues().CurProvider);
    OpenSql(*m_items, QStringLiteral("select * from T_ZC_FS where N_F_ID = '") + sqlEscape(m_assetKey) + u'\'');
    // After a write, the cursor returns to the row written, when that row is still in the list.
    if (!rowKey.isEmpty())
        m_items->locate(QStringLiteral("N_ID"), rowKey);
}

// True when the user saved the dialog and `write` stored the item; the
// flag is cleared after reading. A refused write keeps the dialog open with
// what was typed.
bool AccessoryTab::askItem(AccessoryItem &item, const std::function<bool(const AccessoryItem &)> &write)
{
    LoginValues &login = loginValues();
    // DialogOK is cleared before the dialog runs and again afterwards. This keeps a true value
    // from an earlier dialog from counting as saved, and keeps this one from leaking into the
    // next.
    login.DialogOK = false;
    TFrmGDZCDengJiFuShu dialog(this);
    dialog.setItem(item);
    dialog.setWriter(write);
    const bool saved = dialog.exec() == QDialog::Accepted && login.DialogOK;
    login.DialogOK = false;
    // `item` is overwritten only on a save; on cancel the caller's copy stays as it was passed in.
    if (saved)
        item = dialog.item();
    return saved;
}

void AccessoryTab::addItem()
{
    if (m_assetKey.isEmpty())
        return;
    AccessoryItem item;
    QString key;
    // The counter number is kept in `key`, which is captured by reference, so reload can locate
    // the new row after the dialog closes. This callback returns true whenever ExecSql does not
    // throw.
    const auto insert = [this, &key](const AccessoryItem &typed) {
        const LoginValues &login = loginValues();
        key = NextDocNo(QStringLiteral("T_ZC_FS"), DocNoMode::Counter);
        const QString date = ServerDate(QStringLiteral("Date"));
        ExecSql(dataModule().ADOQryComm,
                QStringLiteral("insert into T_ZC_FS(N_ID, N_F_ID, N_NAME, N_GUIGE, N_DANWEI, N_NUM, N_REG_REMARK, "
                               "N_REG_NAME, N_REG_ID_FK, D_REG_DATE) values('")
                    + key + QStringLiteral("','") + sqlEscape(m_assetKey) + QStringLiteral("','") + sqlEscape(typed.name)
                    + QStringLiteral("','") + sqlEscape(typed.specification) + QStringLiteral("','") + sqlEscape(typed.unit)
                    + QStringLiteral("','") + sqlEscape(typed.quantity) + QStringLiteral("','") + sqlEscape(typed.remark)
                    + QStringLiteral("','") + sqlEscape(login.CurUserName) + QStringLiteral("','")
                    + sqlEscape(login.CurUserCode) + QStringLiteral("','") + date + QStringLiteral("')"));
        return true;
    };
    if (askItem(item, insert))
        reload(key);
}

void AccessoryTab::modifyItem()
{
    // Modify needs an asset and a current row. rowKey and the displayed fields are taken from that
    // row before the dialog opens.
    if (m_assetKey.isEmpty() || m_items->isEmpty())
        return;
    const QString rowKey = m_items->text(QStringLiteral("N_ID"));
    // The item as shown; after a refusal, as read again (when it still exists).
    lifecycle::LoadedRow shown = shownItem();
    AccessoryItem item{m_items->text(QStringLiteral("N_NAME")), m_items->text(QStringLiteral("N_GUIGE")),
                       m_items->text(QStringLiteral("N_DANWEI")), m_items->text(QStringLiteral("N_NUM")),
                       m_items->text(QStringLiteral("N_REG_REMARK"))};
    // versionStep is added to the SET list, and writeShown adds the matching version condition, so
    // the update applies only if the row still has the version in `shown`.
    const auto update = [this, &rowKey, &shown](const AccessoryItem &typed) {
        const LoginValues &login = loginValues();
        const QString date = ServerDate(QStringLiteral("Date"));
        const bool written = writeShown(
            QStringLiteral("update T_ZC_FS set N_F_ID = '") + sqlEscape(m_assetKey) + QStringLiteral("',N_NAME = '")
                + sqlEscape(typed.name) + QStringLiteral("',N_GUIGE = '") + sqlEscape(typed.specification)
                + QStringLiteral("',N_DANWEI = '") + sqlEscape(typed.unit) + QStringLiteral("',N_NUM = '")
                + sqlEscape(typed.quantity) + QStringLiteral("',N_REG_REMARK = '") + sqlEscape(typed.remark)
                + QStringLiteral("',N_REG_NAME =  '") + sqlEscape(login.CurUserName)
                + QStringLiteral("',N_REG_ID_FK = '") + sqlEscape(login.CurUserCode)
                + QStringLiteral("',D_REG_DATE =  '") + date + QStringLiteral("', ") + lifecycle::versionStep()
                + QStringLiteral(" where N_ID = '") + sqlEscape(rowKey) + QStringLiteral("' "),
            shown);
        // A refusal reloads the list and locates shown.key. If that row is current again, `shown`
        // is read anew, so the next save is compared against the refreshed version. Otherwise
        // `shown` stays as it was.
        if (!written && m_items->text(QStringLiteral("N_ID")) == rowKey)
            shown = shownItem();
        return written;
    };
    if (askItem(item, update))
        reload(rowKey);
}

lifecycle::LoadedRow AccessoryTab::shownItem() const
{
    // Describes the current row of m_items as loaded: table T_ZC_FS, key column N_ID, and the
    // record-changed message.
    return lifecycle::loadedRow(*m_items, QStringLiteral("T_ZC_FS"), QStringLiteral("N_ID"), lifecycle::RecordChangedMessage);
}

bool AccessoryTab::writeShown(const QString &sql, const lifecycle::LoadedRow &shown)
{
    try {
        // A stale row arrives as lifecycle::StaleState and is handled here. Any other exception
        // passes to the caller.
        lifecycle::expectLoadedRow(dataModule().ADOQryComm, sql + lifecycle::versionCondition(shown), shown.table,
                                   shown.keyColumn, shown.key, shown.message);
        return true;
    } catch (const lifecycle::StaleState &stale) {
        inform(this, QString::fromStdString(stale.what()));
        // The list is reloaded with the cursor on the row that was meant, so the user sees what is
        // stored now.
        reload(shown.key);
        return false;
    }
}

void AccessoryTab::deleteItem()
{
    // Delete also checks that the list is open, so it does nothing before showAsset has loaded
    // rows.
    if (!m_items->isOpen() || m_items->isEmpty())
        return;
    // The row is captured before the confirmation prompt, so the delete is checked against the
    // version the user saw when asked.
    const lifecycle::LoadedRow shown = shownItem();
    if (!askYesNoDestructive(this, QStringLiteral("确实要删除吗？")))
        return;
    // On success only the local row is removed; the list is not reloaded.
    if (writeShown(QStringLiteral("delete from T_ZC_FS where N_ID = '") + sqlEscape(shown.key) + QStringLiteral("' "), shown))
        m_items->deleteCurrent();
}
