/*
 * Implements the overhaul document on top of UpkeepDocument. Each row of T_ZC_JX is keyed by
 * N_JX_ID and names an asset and, optionally, a repair request. A new overhaul starts either from
 * an asset chosen in the asset block or from a request picked with "...". The request also fills
 * the asset and some fields. On save, insert moves the asset, and any request, through upkeep
 * transitions before writing the row. Update rewrites only the order's own columns, and delete
 * removes an unfinished order and backs the asset out. ToolButton2 completes a stored order.
 * m_requestKey follows the request on screen, while m_storedRequest keeps the request stored with
 * the shown row for delete.
 */
#include "tfrmgdzc_jianxiu.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

#include "amountedit.h"
#include "assetfields.h"
#include "assetstates.h"
#include "clientdataset.h"
#include "datebox.h"
#include "datetext.h"
#include "docnumber.h"
#include "loginvalues.h"
#include "operationlog.h"
#include "pickeredit.h"
#include "pickers.h"
#include "prompt.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "tfrmselect_qingxiu.h"
#include "upkeeptransitions.h"

namespace {

const QString Key = QStringLiteral("N_JX_ID");

} // namespace

TfrmGdZc_JianXiu::TfrmGdZc_JianXiu(QWidget *parent)
    : UpkeepDocument(QStringLiteral("资产检修"), QStringLiteral("personnel_JianXiu.html"), false, parent),
      EditQXNo(new QLineEdit(Panel2())),
      BtnQX(new QToolButton(Panel2())),
      EditQXBuMen(new QLineEdit(Panel2())),
      EditSH(new QLineEdit(Panel2())),
      EditWXDanWei(new QLineEdit(Panel2())),
      DateTimePickerPG(new DateBox(Panel2())),
      DateTimePickerFS(new DateBox(Panel2())),
      DateTimePickerWX(new DateBox(Panel2())),
      EditJXDanWei(new QLineEdit(Panel2())),
      ComboBoxState(new QComboBox(Panel2())),
      EditMoney(new AmountEdit(QStringLiteral("维修费用"), Panel2())),
      EditGHPart(new QLineEdit(Panel2())),
      EditFZRen(new PickerEdit(pickers::Contact, QStringLiteral("MC"), Panel2())),
      EditZRRen(new PickerEdit(pickers::Contact, QStringLiteral("MC"), Panel2())),
      EditGZ(new QLineEdit(Panel2())),
      EditFZChuLi(new QLineEdit(Panel2())),
      EditWXShuoMing(new QLineEdit(Panel2())),
      MemoRemark(new QPlainTextEdit(Panel2()))
{
    // Names the table and key column of the stored document for the base class.
    setStoredRow(QStringLiteral("T_ZC_JX"), Key);
    // ToolButton2 is shown here and serves as the button that completes the shown order.
    showToolButton(ToolButton2);
    connect(ToolButton2, &QToolButton::clicked, this, &TfrmGdZc_JianXiu::completeOrder);
    BtnQX->setText(QStringLiteral("..."));
    // The request fields cannot be typed into; they are filled from the stored row or from a
    // picked request.
    for (QLineEdit *display : {EditQXNo, EditQXBuMen, EditSH})
        display->setReadOnly(true);
    resetStateList();
    MemoRemark->setMaximumHeight(60);
    auto *request = new QWidget(Panel2());
    auto *requestLayout = new QHBoxLayout(request);
    requestLayout->setContentsMargins(0, 0, 0, 0);
    requestLayout->setSpacing(2);
    requestLayout->addWidget(EditQXNo, 1);
    requestLayout->addWidget(BtnQX);
    layOut(QStringLiteral("*资产编号："), {
        {QStringLiteral("请修单号："), request},
        {QStringLiteral("请修部门："), EditQXBuMen},
        {QStringLiteral("审核时效："), EditSH},
        {QStringLiteral("*维修承办单位："), EditWXDanWei},
        {QStringLiteral("*报告日期："), DateTimePickerPG},
        {QStringLiteral("*维修开始日期："), DateTimePickerFS},
        {QStringLiteral("*维修结束日期："), DateTimePickerWX},
        {QStringLiteral("*检修部位："), EditJXDanWei},
        {QStringLiteral("维修后状态："), ComboBoxState},
        {QStringLiteral("维修费用："), EditMoney},
        {QStringLiteral("更换部件："), EditGHPart},
        {QStringLiteral("*负 责 人："), EditFZRen},
        {QStringLiteral("检修人员："), EditZRRen},
        {QStringLiteral("故障说明："), EditGZ},
        {QStringLiteral("责任处理："), EditFZChuLi},
        {QStringLiteral("维修说明："), EditWXShuoMing},
        {QStringLiteral("备  注："), MemoRemark},
    });
    // The request fields are not bound; ShowRecord and takeRequest fill them by hand.
    FieldBindings &f = fields();
    f.bind(QStringLiteral("N_WX_DANWEI"), EditWXDanWei);
    f.bind(QStringLiteral("D_PG_DATE"), DateTimePickerPG);
    f.bind(QStringLiteral("D_FS_DATE"), DateTimePickerFS);
    f.bind(QStringLiteral("D_WX_DATE"), DateTimePickerWX);
    f.bind(QStringLiteral("N_JX_DANWEI"), EditJXDanWei);
    f.bind(QStringLiteral("N_WXH_STATE"), ComboBoxState);
    f.bind(QStringLiteral("F_WX_MONEY"), EditMoney);
    f.bind(QStringLiteral("N_GH_PART"), EditGHPart);
    f.bind(QStringLiteral("N_FZ_REN"), EditFZRen->edit());
    // The picker buttons and BtnQX have no column, so they are only added as controls next to the
    // bound fields.
    f.addControl(EditFZRen->button());
    f.bind(QStringLiteral("N_ZR_REN"), EditZRRen->edit());
    f.addControl(EditZRRen->button());
    f.bind(QStringLiteral("N_GZ_SHOMING"), EditGZ);
    f.bind(QStringLiteral("N_FZ_CHULI"), EditFZChuLi);
    f.bind(QStringLiteral("N_WX_SHOMING"), EditWXShuoMing);
    f.bind(QStringLiteral("N_REMARK"), MemoRemark);
    f.addControl(BtnQX);
    connect(BtnQX, &QToolButton::clicked, this, &TfrmGdZc_JianXiu::pickRequest);
    // An asset chosen by itself brings no request.
    connect(assets(), &AssetFields::chosen, this, &TfrmGdZc_JianXiu::forgetRequest);
    // A bar code the lookup cannot find clears the asset and drops the request as well.
    connect(assets(), &AssetFields::cleared, this, &TfrmGdZc_JianXiu::forgetRequest);
}

QString TfrmGdZc_JianXiu::browseSqlText()
{
    // The outer join adds the request's N_SQXL_SH so that ShowRecord can show it; an overhaul
    // without a request gets null there.
    return QStringLiteral("select A.*,N_SQXL_SH from( select T_ZC_JX.*, N_M_ID, N_LB_ID, N_ZL_ID, N_XL_ID, N_TX_NUM from "
                          "T_ZC_JX  left join T_ENTERPRISE on T_ENTERPRISE.N_ID = T_ZC_JX.N_JX_SB_ID)A left join T_ZC_SQXL "
                          "on A.N_JX_D_ID = T_ZC_SQXL.N_SQXL_ID order by A.N_JX_ID");
}

void TfrmGdZc_JianXiu::resetStateList()
{
    // Only the two states an asset may have after its repair; a stored
    // odd value is added by the binding when shown.
    ComboBoxState->clear();
    ComboBoxState->addItems(assetstate::Available);
}

bool TfrmGdZc_JianXiu::shownIsDone() const
{
    // Read from the browse row, so it reflects the order's state as of the last time the browse
    // set was opened.
    return browseSet().text(QStringLiteral("N_WC_STATE")) == orderstate::Done;
}

void TfrmGdZc_JianXiu::ShowRecord()
{
    const ClientDataSet &row = browseSet();
    // With an empty set the form is cleared and completion is switched off.
    if (row.isEmpty()) {
        ClearRecord();
        ToolButton2->setEnabled(false);
        return;
    }
    // The list is reset before the base fills the combo, so an odd value added for a previous row
    // does not stay in it.
    resetStateList();
    UpkeepDocument::ShowRecord();
    showStored(Key, QStringLiteral("N_JX_SB_ID"));
    // Both keys start from the stored request: m_requestKey may change while editing, and
    // m_storedRequest keeps what delete needs.
    m_requestKey = m_storedRequest = row.text(QStringLiteral("N_JX_D_ID"));
    EditQXNo->setText(m_requestKey);
    EditQXBuMen->setText(row.text(QStringLiteral("N_JX_BUMEN")));
    EditSH->setText(row.text(QStringLiteral("N_SQXL_SH")));
    ToolButton2->setEnabled(!shownIsDone());
}

void TfrmGdZc_JianXiu::ClearRecord()
{
    UpkeepDocument::ClearRecord();
    forgetRequest();
    m_storedRequest.clear();
    resetStateList();
    // A repaired asset usually goes back into use.
    ComboBoxState->setCurrentText(assetstate::InUse);
    // The three dates start empty.
    for (DateBox *date : {DateTimePickerPG, DateTimePickerFS, DateTimePickerWX})
        date->clearValue();
}

void TfrmGdZc_JianXiu::forgetRequest()
{
    m_requestKey.clear();
    EditQXNo->clear();
    EditQXBuMen->clear();
    EditSH->clear();
}

void TfrmGdZc_JianXiu::EnterBrowseMode()
{
    UpkeepDocument::EnterBrowseMode();
    // Completion is possible only when an order is shown and it is not yet done.
    ToolButton2->setEnabled(!browseSet().isEmpty() && !shownIsDone());
}

void TfrmGdZc_JianXiu::enterEditState()
{
    UpkeepDocument::enterEditState();
    // Reapplied after the base call, so the request fields stay read-only in the edit state.
    for (QLineEdit *display : {EditQXNo, EditQXBuMen, EditSH})
        display->setReadOnly(true);
    ToolButton2->setEnabled(false);
    if (EditMode == 0) {
        // A modified overhaul keeps its asset and its request.
        assets()->setEditing(false);
        BtnQX->setEnabled(false);
    }
}

void TfrmGdZc_JianXiu::ToolBtnNewClick()
{
    UpkeepDocument::ToolBtnNewClick();
    // The number is ZCJX followed by the next counter value for T_ZC_JX.
    setNumber(QStringLiteral("ZCJX") + NextDocNo(QStringLiteral("T_ZC_JX"), DocNoMode::Counter), true);
    loginValues().LogRemark = QStringLiteral("新增资产检修") + number();
    enterEditState();
}

QString TfrmGdZc_JianXiu::refusal(bool deleting) const
{
    // A done order is refused before the asset is read.
    if (shownIsDone())
        return deleting ? QStringLiteral("此资产已检修完成, 不允许删除！") : QStringLiteral("此资产已检修完成, 不允许修改！");
    // The asset is read fresh into the shared ADOQryComm. The checks run in order: lent, then
    // disposed, changing and disposing. The first match gives the reason, and an empty string
    // means the change is allowed.
    ClientDataSet &asset = dataModule().ADOQryComm;
    OpenSql(asset, QStringLiteral("select * from T_ENTERPRISE where N_ID = '") + sqlEscape(storedAsset()) + u'\'');
    const QString what = deleting ? QStringLiteral("不允许取消检修！") : QStringLiteral("不允许修改检修资料！");
    const QString state = asset.text(QStringLiteral("N_STATE"));
    if (asset.text(QStringLiteral("N_JIECHU")) == assetstate::Lent)
        return QStringLiteral("此资产已借出, ") + what;
    if (state == assetstate::Disposed)
        return QStringLiteral("此资产已经清理, ") + what;
    if (state == assetstate::Changing)
        return QStringLiteral("此资产正在变更申请中, ") + what;
    if (state == assetstate::Disposing)
        return QStringLiteral("此资产正在清理申请中, ") + what;
    return {};
}

void TfrmGdZc_JianXiu::ToolBtnModClick()
{
    // Only an empty refusal lets the edit go ahead; otherwise the reason is shown and the form
    // stays in browse mode.
    if (const QString refused = refusal(false); !refused.isEmpty()) {
        inform(this, refused);
        return;
    }
    UpkeepDocument::ToolBtnModClick();
    loginValues().LogRemark = QStringLiteral("修改资产检修") + number();
    enterEditState();
}

void TfrmGdZc_JianXiu::ToolBtnDelClick()
{
    if (const QString refused = refusal(true); !refused.isEmpty()) {
        inform(this, refused);
        return;
    }
    loginValues().LogRemark = QStringLiteral("删除资产检修") + number();
    DeleteRecord();
}

void TfrmGdZc_JianXiu::ToolBtnSaveClick()
{
    // The || chain stops at the first require that fails, so later fields are not checked in that
    // round.
    if (!require(assets()->EditCode, QStringLiteral("资产编号不能为空！"))
        || !require(EditWXDanWei, QStringLiteral("维修承办单位不能为空！"))
        || !require(DateTimePickerPG, QStringLiteral("报告日期不能为空！"))
        || !require(DateTimePickerFS, QStringLiteral("维修开始日期不能为空！"))
        || !require(DateTimePickerWX, QStringLiteral("维修结束日期不能为空！"))
        || !require(EditJXDanWei, QStringLiteral("检修部位不能为空！"))
        || !require(EditFZRen->edit(), QStringLiteral("负责人不能为空！")))
        return;
    // The combo can still hold a stored odd value (see resetStateList), so the state is checked
    // against Available before saving.
    if (!assetstate::Available.contains(ComboBoxState->currentText())) {
        inform(this, QStringLiteral("维修后状态只能是未使用或使用中！"));
        ComboBoxState->setFocus();
        return;
    }
    // After a successful save the browse set is reopened on this document's number.
    if (SaveRecord())
        reopenAt(Key, number());
}

void TfrmGdZc_JianXiu::pickRequest()
{
    // The key is captured before the picker runs, because the picker's document view reuses the
    // browse set.
    const QString shownKey = browseSet().text(Key);
    TfrmSelect_QingXiu picker(this);
    // "单据" there shows the request through the shared browse set.
    connect(&picker, &TfrmSelect_QingXiu::documentClosed, this, [this, shownKey] { restoreBrowseSet(shownKey); });
    picker.start();
    if (picker.exec() == QDialog::Accepted)
        takeRequest(picker.chosenRow());
}

void TfrmGdZc_JianXiu::restoreBrowseSet(const QString &shownKey)
{
    // The browse set is reopened and relocated after the picker has used it. The form is redrawn
    // only when Save is disabled, that is, while not editing, so input that is not yet saved stays
    // on screen.
    OpenSql(browseSet(), browseSql());
    browseSet().locate(Key, shownKey);
    if (!ToolBtnSave->isEnabled()) {
        ShowRecord();
        EnterBrowseMode();
    }
}

void TfrmGdZc_JianXiu::takeRequest(const QVariantMap &request)
{
    QVariantMap asset = request;
    // The request carries its asset under N_ZC_ID_FK; copying it to N_ID lets take read the key as
    // it would from an asset row.
    asset.insert(QStringLiteral("N_ID"), request.value(QStringLiteral("N_ZC_ID_FK")));
    assets()->take(asset); // empties the request fields first
    // Set only after take, because take's chosen signal runs forgetRequest and would wipe these
    // fields.
    m_requestKey = request.value(QStringLiteral("N_SQXL_ID")).toString();
    EditQXNo->setText(m_requestKey);
    EditQXBuMen->setText(request.value(QStringLiteral("N_SQXL_BUMEN")).toString());
    EditSH->setText(request.value(QStringLiteral("N_SQXL_SH")).toString());
    EditWXDanWei->setText(request.value(QStringLiteral("N_CPCS")).toString());
    // The report date comes from the request's D_SJ_DATE text, parsed into a date.
    DateTimePickerPG->setValue(datetext::parse(request.value(QStringLiteral("D_SJ_DATE")).toString()).date());
}

QList<QPair<QString, QString>> TfrmGdZc_JianXiu::values() const
{
    // Shared by insert and update: the editable columns plus a registration stamp from the server
    // date and the current user. The key, asset and request columns are added only on insert.
    const LoginValues &login = loginValues();
    return {
        {QStringLiteral("N_WX_DANWEI"), EditWXDanWei->text()},
        {QStringLiteral("D_PG_DATE"), DateTimePickerPG->text()},
        {QStringLiteral("D_FS_DATE"), DateTimePickerFS->text()},
        {QStringLiteral("D_WX_DATE"), DateTimePickerWX->text()},
        {QStringLiteral("N_JX_DANWEI"), EditJXDanWei->text()},
        {QStringLiteral("N_WXH_STATE"), ComboBoxState->currentText()},
        {QStringLiteral("F_WX_MONEY"), EditMoney->sqlNumber()},
        {QStringLiteral("N_GH_PART"), EditGHPart->text()},
        {QStringLiteral("N_FZ_REN"), EditFZRen->text()},
        {QStringLiteral("N_ZR_REN"), EditZRRen->text()},
        {QStringLiteral("N_GZ_SHOMING"), EditGZ->text()},
        {QStringLiteral("N_FZ_CHULI"), EditFZChuLi->text()},
        {QStringLiteral("N_WX_SHOMING"), EditWXShuoMing->text()},
        {QStringLiteral("N_REMARK"), MemoRemark->toPlainText()},
        {QStringLiteral("D_REG_DATE"), ServerDate(QStringLiteral("Date"))},
        {QStringLiteral("N_REG_ID_FK"), login.CurUserCode},
        {QStringLiteral("N_REG_NAME"), login.CurUserName},
    };
}

void TfrmGdZc_JianXiu::WriteRecord(const QString &action)
{
    // Every statement of the save runs through ADOQryComm. "insert" and "update" are handled
    // first, and any other action falls through to delete.
    ClientDataSet &comm = dataModule().ADOQryComm;
    if (action == u"insert") {
        const QString asset = assets()->key();
        // Without a request, the asset starts its overhaul directly. With a request, the request
        // must first prove free for this asset in exactly one row, and then the asset moves on
        // from its request state.
        if (m_requestKey.isEmpty()) {
            lifecycle::apply(comm, upkeep::overhaulStartsFromAsset(), asset);
        } else {
            lifecycle::expectOneRow(comm, upkeep::requestFreeFor(m_requestKey, asset), lifecycle::DocumentChangedMessage);
            lifecycle::apply(comm, upkeep::overhaulStartsFromRequest(), asset);
        }
        const QList<QPair<QString, QString>> keys = {{Key, number()},
                                                     {QStringLiteral("N_JX_D_ID"), m_requestKey},
                                                     {QStringLiteral("N_JX_BUMEN"), EditQXBuMen->text()},
                                                     {QStringLiteral("N_JX_SB_ID"), asset}};
        // The row is written only after the asset transitions have been applied.
        ExecSql(comm, insertSql(QStringLiteral("T_ZC_JX"), keys + values()));
        return;
    }
    if (action == u"update") {
        // Asset and request stay as stored.
        lifecycle::apply(comm, upkeep::overhaulOrderOpen(), number(), values());
        return;
    }
    // Only an order not yet completed (N_WC_STATE null or empty) can be deleted; otherwise zero
    // rows change and DocumentChangedMessage is raised.
    lifecycle::expectOneRow(comm, QStringLiteral("delete from T_ZC_JX where N_JX_ID = '") + sqlEscape(number())
                                      + QStringLiteral("' and (N_WC_STATE is null or N_WC_STATE = '')"),
                            lifecycle::DocumentChangedMessage);
    // Back to repair when it answered a request, as stored with it.
    lifecycle::apply(comm, upkeep::overhaulBacksOut(!m_storedRequest.isEmpty()), storedAsset());
}

void TfrmGdZc_JianXiu::completeOrder()
{
    // The stored order decides: its asset and its state after the repair.
    const QString asset = storedAsset();
    // The state after the repair is taken from the stored row, not from the combo, so edits that
    // were not saved do not count.
    const QString stateAfter = browseSet().text(QStringLiteral("N_WXH_STATE"));
    if (!assetstate::Available.contains(stateAfter)) {
        inform(this, QStringLiteral("维修后状态只能是未使用或使用中，请先修改检修单！"));
        return;
    }
    // complete runs both statements: first the order is marked done under its number, then the
    // asset moves into stateAfter.
    complete(Key, [this, asset, stateAfter](ClientDataSet &comm) {
        lifecycle::apply(comm, upkeep::overhaulOrderCompletes(), number());
        lifecycle::apply(comm, upkeep::overhaulCompletes(stateAfter), asset);
    });
}
