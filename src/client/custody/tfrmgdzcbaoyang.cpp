/*
 * Runs the maintenance order screen over T_ZC_BY rows keyed by N_BY_ID. It binds its editors to
 * columns, numbers new orders and checks the required fields before saving. WriteRecord writes
 * each insert, update or delete together with the asset moves from upkeep. ToolButton2 completes
 * an order; once N_WC_STATE holds the done state, the button stays disabled and both modify and
 * delete refuse. An insert starts maintenance on the asset. An update that switches the asset ends
 * maintenance on the stored one and starts it on the new one. A delete ends maintenance only after
 * a still-open order row has been removed.
 */
#include "tfrmgdzcbaoyang.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

#include "amountedit.h"
#include "assetfields.h"
#include "assetstates.h"
#include "clientdataset.h"
#include "datebox.h"
#include "docnumber.h"
#include "environment.h"
#include "loginvalues.h"
#include "operationlog.h"
#include "pickeredit.h"
#include "pickers.h"
#include "prompt.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "upkeeptransitions.h"

namespace {

// Key column of T_ZC_BY, used for new rows, the guarded delete, completion and reopening after
// save.
const QString Key = QStringLiteral("N_BY_ID");

} // namespace

TfrmGDZCBaoYang::TfrmGDZCBaoYang(QWidget *parent)
    : UpkeepDocument(QStringLiteral("资产保养"), QStringLiteral("personnel_BaoYang.html"), true, parent),
      EditMoney(new AmountEdit(QStringLiteral("保养费用"), Panel2())),
      EditFZRen(new PickerEdit(pickers::Contact, QStringLiteral("MC"), Panel2())),
      DateTimePickerQY(new DateBox(Panel2())),
      DateTimePickerBY(new DateBox(Panel2())),
      MemoShuoMing(new QPlainTextEdit(Panel2()))
{
    // Tells the base the table and key column under which the shown order is stored.
    setStoredRow(QStringLiteral("T_ZC_BY"), Key);
    showToolButton(ToolButton2);
    // ToolButton2 is enabled only while a not-done order is shown outside editing; ShowRecord,
    // EnterBrowseMode and enterEditState keep that rule.
    connect(ToolButton2, &QToolButton::clicked, this, &TfrmGDZCBaoYang::completeOrder);
    setNumber(QString(), false); // the number is not shown on this screen
    MemoShuoMing->setMaximumHeight(80);
    layOut(QStringLiteral("*资产编号："), {
        {QStringLiteral("保养费用："), EditMoney},
        {QStringLiteral("*保养负责人："), EditFZRen},
        {QStringLiteral("启用日期："), DateTimePickerQY},
        {QStringLiteral("终止日期："), DateTimePickerBY},
        {QStringLiteral("    保养说明："), MemoShuoMing},
    });
    FieldBindings &f = fields();
    f.bind(QStringLiteral("F_BY_MONEY"), EditMoney);
    f.bind(QStringLiteral("N_BY_FZ_REN"), EditFZRen->edit());
    // The picker's button has no column of its own, so it is only added as a control alongside the
    // bound fields.
    f.addControl(EditFZRen->button());
    f.bind(QStringLiteral("D_QY_DATE"), DateTimePickerQY);
    f.bind(QStringLiteral("D_BY_DATE"), DateTimePickerBY);
    // Ties the start date to the end date, so an end date earlier than the start date is refused
    // with this message.
    DateTimePickerQY->setRangeEnd(DateTimePickerBY, QStringLiteral("终止日期不能早于启用日期！"));
    // Today when the screen opens; a new order starts with the dates last shown.
    for (DateBox *date : {DateTimePickerQY, DateTimePickerBY}) {
        f.keepOnClear(date);
        date->setValue(environment::today());
    }
    f.bind(QStringLiteral("N_BY_SHUOMING"), MemoShuoMing);
}

QString TfrmGDZCBaoYang::browseSqlText()
{
    // The inner select adds the asset's number, classes, bar code and supplier id through N_ZC_ID.
    // The outer join adds the supplier's name, and its state as N_GYS_STATE, with rows ordered by
    // order number.
    return QStringLiteral("select A.*, T_ZC_GONGYINGS.N_STATE as N_GYS_STATE , N_GYS_NAME from( select T_ZC_BY.*, N_M_ID, "
                          "N_LB_ID, N_ZL_ID, N_XL_ID,  N_TX_NUM, N_TONGYSHANG from T_ZC_BY left join T_ENTERPRISE on "
                          "T_ENTERPRISE.N_ID = T_ZC_BY.N_ZC_ID)A left join T_ZC_GONGYINGS on T_ZC_GONGYINGS.N_GYS_ID = "
                          "A.N_TONGYSHANG order by A.N_BY_ID");
}

bool TfrmGDZCBaoYang::shownIsDone() const
{
    // An order counts as done only when N_WC_STATE equals orderstate::Done exactly; an empty or
    // any other value means it is still open.
    return browseSet().text(QStringLiteral("N_WC_STATE")) == orderstate::Done;
}

void TfrmGDZCBaoYang::ShowRecord()
{
    // With no rows there is no order to complete, so the fields are cleared and the button is
    // turned off before the base is reached.
    if (browseSet().isEmpty()) {
        ClearRecord();
        ToolButton2->setEnabled(false);
        return;
    }
    UpkeepDocument::ShowRecord();
    // Hands the key and asset column names to the base, which keeps the shown order's number and
    // asset for later writes.
    showStored(Key, QStringLiteral("N_ZC_ID"));
    ToolButton2->setEnabled(!shownIsDone());
}

void TfrmGDZCBaoYang::EnterBrowseMode()
{
    UpkeepDocument::EnterBrowseMode();
    // The empty check comes first, because an empty set has no N_WC_STATE to test.
    ToolButton2->setEnabled(!browseSet().isEmpty() && !shownIsDone());
}

void TfrmGDZCBaoYang::enterEditState()
{
    UpkeepDocument::enterEditState();
    // Completion is never offered while editing; browse mode turns the button back on.
    ToolButton2->setEnabled(false);
}

void TfrmGDZCBaoYang::ToolBtnNewClick()
{
    UpkeepDocument::ToolBtnNewClick();
    // The number is ZCBY followed by the next counter value for T_ZC_BY. It is set before
    // LogRemark so that the remark carries it.
    setNumber(QStringLiteral("ZCBY") + NextDocNo(QStringLiteral("T_ZC_BY"), DocNoMode::Counter), false);
    loginValues().LogRemark = QStringLiteral("新增资产保养") + number();
    enterEditState();
}

void TfrmGDZCBaoYang::ToolBtnModClick()
{
    // The check runs before the base switches mode, so a done order never enters editing.
    if (shownIsDone()) {
        inform(this, QStringLiteral("此资产已保养完成, 不允许修改！"));
        return;
    }
    UpkeepDocument::ToolBtnModClick();
    loginValues().LogRemark = QStringLiteral("修改资产保养") + number();
    enterEditState();
}

void TfrmGDZCBaoYang::ToolBtnDelClick()
{
    // The delete SQL in WriteRecord repeats this open-order condition on the server side.
    if (shownIsDone()) {
        inform(this, QStringLiteral("此资产已保养完成, 不允许删除！"));
        return;
    }
    loginValues().LogRemark = QStringLiteral("删除资产保养") + number();
    DeleteRecord();
}

void TfrmGDZCBaoYang::ToolBtnSaveClick()
{
    // The checks short-circuit at the first empty field, so only one message is shown and focus
    // handling stays with that field.
    if (!require(assets()->EditCode, QStringLiteral("资产编号不能为空！"))
        || !require(EditFZRen->edit(), QStringLiteral("保养负责人名称不能为空！"))
        || !require(DateTimePickerQY, QStringLiteral("启用日期不能为空！"))
        || !require(DateTimePickerBY, QStringLiteral("终止日期不能为空！")))
        return;
    // Only a successful save reopens the list on this order's number.
    if (SaveRecord())
        reopenAt(Key, number());
}

QList<QPair<QString, QString>> TfrmGDZCBaoYang::values() const
{
    // These are the columns shared by insert and update; insert alone adds the key. The
    // registration date comes from the server, and the operator comes from the login values.
    const LoginValues &login = loginValues();
    return {
        {QStringLiteral("N_ZC_ID"), assets()->key()},
        {QStringLiteral("D_QY_DATE"), DateTimePickerQY->text()},
        {QStringLiteral("D_BY_DATE"), DateTimePickerBY->text()},
        {QStringLiteral("N_BY_SHUOMING"), MemoShuoMing->toPlainText()},
        {QStringLiteral("N_BY_FZ_REN"), EditFZRen->text()},
        {QStringLiteral("F_BY_MONEY"), EditMoney->sqlNumber()},
        {QStringLiteral("D_REG_DATE"), ServerDate(QStringLiteral("Date"))},
        {QStringLiteral("N_REG_ID_FK"), login.CurUserCode},
        {QStringLiteral("N_REG_NAME"), login.CurUserName},
    };
}

void TfrmGDZCBaoYang::WriteRecord(const QString &action)
{
    ClientDataSet &comm = dataModule().ADOQryComm;
    if (action == u"insert") {
        // The asset is moved into maintenance before the order row is inserted, and both steps use
        // the same command dataset.
        lifecycle::apply(comm, upkeep::maintenanceStarts(), assets()->key());
        ExecSql(comm, insertSql(QStringLiteral("T_ZC_BY"), QList<QPair<QString, QString>>{{Key, number()}} + values()));
        return;
    }
    if (action == u"update") {
        // The open order is rewritten first. If the asset was changed, maintenance ends on the
        // stored asset before it starts on the new one.
        lifecycle::apply(comm, upkeep::maintenanceOrderOpen(), number(), values());
        if (storedAsset() != assets()->key()) {
            lifecycle::apply(comm, upkeep::maintenanceEnds(), storedAsset());
            lifecycle::apply(comm, upkeep::maintenanceStarts(), assets()->key());
        }
        return;
    }
    // Only an order whose N_WC_STATE is null or empty is deleted. expectOneRow reports
    // DocumentChangedMessage when no single row matches, and the asset's maintenance is ended only
    // after that.
    lifecycle::expectOneRow(comm, QStringLiteral("delete from T_ZC_BY where N_BY_ID = '") + sqlEscape(number())
                                      + QStringLiteral("' and (N_WC_STATE is null or N_WC_STATE = '')"),
                            lifecycle::DocumentChangedMessage);
    lifecycle::apply(comm, upkeep::maintenanceEnds(), storedAsset());
}

void TfrmGDZCBaoYang::completeOrder()
{
    // The asset as stored with the order: the bar code field may have been
    // passed through and emptied since.
    const QString asset = storedAsset();
    // complete runs the lambda with the command dataset: the order is closed by its number, then
    // maintenance ends on the asset captured above.
    complete(Key, [this, asset](ClientDataSet &comm) {
        lifecycle::apply(comm, upkeep::maintenanceOrderCompletes(), number());
        lifecycle::apply(comm, upkeep::maintenanceEnds(), asset);
    });
}
