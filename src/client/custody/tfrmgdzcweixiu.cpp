/*
 * Edit screen for repair requests, stored in T_ZC_SQXL under N_SQXL_ID and built on
 * UpkeepDocument. The constructor lays out the asset block and the request fields, binds each
 * field to its column, and fills two dictionary combos. ShowRecord reads the browse row from
 * browseSqlText, whose N_JX_ID tells whether an overhaul has taken the request up; while it has,
 * modify and delete are refused. WriteRecord gets an action: "insert", "update", or anything else,
 * which it treats as a delete. Each action writes the row and moves the asset into or out of
 * repair through lifecycle::apply.
 */
#include "tfrmgdzcweixiu.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

#include "amountedit.h"
#include "assetfields.h"
#include "clientdataset.h"
#include "datebox.h"
#include "docnumber.h"
#include "loginvalues.h"
#include "operationlog.h"
#include "pickeredit.h"
#include "pickers.h"
#include "prompt.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "upkeeptransitions.h"

namespace {

// The request table and its key column. Key also names the number column passed to showStored and
// reopenAt.
const QString Table = QStringLiteral("T_ZC_SQXL");
const QString Key = QStringLiteral("N_SQXL_ID");

} // namespace

TfrmGDZCWeiXiu::TfrmGDZCWeiXiu(QWidget *parent)
    : UpkeepDocument(QStringLiteral("资产请修"), QStringLiteral("personnel_WeiXiu.html"), false, parent),
      EditChengBen(new AmountEdit(QStringLiteral("成本"), Panel2())),
      EditFZRen(new PickerEdit(pickers::Contact, QStringLiteral("MC"), Panel2())),
      EditBuMen(new PickerEdit(pickers::Department, QStringLiteral("BMMC"), Panel2())),
      ComboBoxType(new QComboBox(Panel2())),
      ComboBoxSH(new QComboBox(Panel2())),
      EditMoney(new AmountEdit(QStringLiteral("预估费用"), Panel2())),
      DateTimePickerSJ(new DateBox(Panel2())),
      DateTimePickerWC(new DateBox(Panel2())),
      EditCPCS(new QLineEdit(Panel2())),
      MemoRemark(new QPlainTextEdit(Panel2()))
{
    setStoredRow(Table, Key);
    MemoRemark->setMaximumHeight(80);
    // layOut puts the asset block first, then these cells two per row. The starred captions are
    // among the fields ToolBtnSaveClick requires, and it also requires both dates.
    layOut(QStringLiteral("*资产编号："), {
        {QStringLiteral("成    本："), EditChengBen},
        {QStringLiteral("*负 责 人："), EditFZRen},
        {QStringLiteral("*请修部门："), EditBuMen},
        {QStringLiteral("请修类别："), ComboBoxType},
        {QStringLiteral("审核时效："), ComboBoxSH},
        {QStringLiteral("预估费用："), EditMoney},
        {QStringLiteral("请修日期："), DateTimePickerSJ},
        {QStringLiteral("预定完成日："), DateTimePickerWC},
        {QStringLiteral("维修承办单位："), EditCPCS},
        {QStringLiteral("故障原因："), MemoRemark},
    });
    FieldBindings &f = fields();
    f.bind(QStringLiteral("F_CHENGBEN"), EditChengBen);
    // Only the picker's text box is bound to the column; its button joins the same binding set as
    // a plain control.
    f.bind(QStringLiteral("N_SQXL_FZ_REN"), EditFZRen->edit());
    f.addControl(EditFZRen->button());
    f.bind(QStringLiteral("N_SQXL_BUMEN"), EditBuMen->edit());
    f.addControl(EditBuMen->button());
    f.bind(QStringLiteral("N_SQXL_TYPE"), ComboBoxType);
    f.bind(QStringLiteral("N_SQXL_SH"), ComboBoxSH);
    f.bind(QStringLiteral("F_MONEY"), EditMoney);
    f.bind(QStringLiteral("D_SJ_DATE"), DateTimePickerSJ);
    f.bind(QStringLiteral("D_WC_DATE"), DateTimePickerWC);
    f.bind(QStringLiteral("N_CPCS"), EditCPCS);
    f.bind(QStringLiteral("N_REMARK"), MemoRemark);
    // A chosen asset proposes its price as the request's cost.
    connect(assets(), &AssetFields::chosen, this, [this](const QVariantMap &asset) {
        // Every asset choice overwrites any typed cost with the asset's F_PRICE.
        EditChengBen->setText(asset.value(QStringLiteral("F_PRICE")).toString());
    });
    fillLists();
}

// Loads dictionary lists 27 and 28 from T_DIC_M into the type and 审核时效 combos through the shared
// ADOQryComm query. Items are appended without clearing, so it is run once, from the constructor.
void TfrmGDZCWeiXiu::fillLists()
{
    ClientDataSet &query = dataModule().ADOQryComm;
    for (const auto &[box, list] : {std::pair{ComboBoxType, "27"}, std::pair{ComboBoxSH, "28"}}) {
        // Each OpenSql replaces the previous list's rows before the inner loop reads them.
        OpenSql(query, QStringLiteral("select * from T_DIC_M where N_KEY_FK = '") + QLatin1String(list) + QStringLiteral("' "));
        for (query.first(); !query.eof(); query.next())
            box->addItem(query.text(QStringLiteral("N_DIC_INFO")));
        // With index -1 no item is preselected, so an untouched combo gives values() an empty
        // text.
        box->setCurrentIndex(-1);
    }
}

// The correlated subquery yields the largest T_ZC_JX.N_JX_ID pointing at the request, or null when
// no overhaul refers to it. The left join keeps a request even when its asset row is missing.
QString TfrmGDZCWeiXiu::browseSqlText()
{
    // One row per request, with the overhaul that took it up, if any.
    return QStringLiteral("select A.*, (select max(T_ZC_JX.N_JX_ID) from T_ZC_JX where T_ZC_JX.N_JX_D_ID = A.N_SQXL_ID) "
                          "as N_JX_ID from( select T_ZC_SQXL.*, N_M_ID, N_LB_ID, N_ZL_ID, N_XL_ID, F_PRICE, N_TX_NUM "
                          "from T_ZC_SQXL left join T_ENTERPRISE on T_ENTERPRISE.N_ID = T_ZC_SQXL.N_ZC_ID_FK)A "
                          "order by A.N_SQXL_ID");
}

// An empty browse set clears the screen instead. Otherwise showStored takes the number from
// N_SQXL_ID and the stored asset from N_ZC_ID_FK. A non-empty N_JX_ID sets m_overhaulKey, which
// labels the request 已检修 and locks it.
void TfrmGDZCWeiXiu::ShowRecord()
{
    const ClientDataSet &row = browseSet();
    if (row.isEmpty()) {
        ClearRecord();
        return;
    }
    UpkeepDocument::ShowRecord();
    showStored(Key, QStringLiteral("N_ZC_ID_FK"));
    m_overhaulKey = row.text(QStringLiteral("N_JX_ID"));
    LabelState->setText(m_overhaulKey.isEmpty() ? QStringLiteral("未检修") : QStringLiteral("已检修"));
}

// Clearing the overhaul key lifts the modify and delete lock. The base clear handles the number,
// state and asset block, but not these combos.
void TfrmGDZCWeiXiu::ClearRecord()
{
    UpkeepDocument::ClearRecord();
    m_overhaulKey.clear();
    for (QComboBox *box : {ComboBoxType, ComboBoxSH})
        box->setCurrentIndex(-1);
}

void TfrmGDZCWeiXiu::ToolBtnNewClick()
{
    UpkeepDocument::ToolBtnNewClick();
    // The number is "ZCQX" followed by the next counter value: a counter of 000123 gives
    // ZCQX000123. It is shown in the header.
    setNumber(QStringLiteral("ZCQX") + NextDocNo(Table, DocNoMode::Counter), true);
    LabelState->setText(QStringLiteral("请修状态"));
    loginValues().LogRemark = QStringLiteral("新增资产请修") + number();
    enterEditState();
}

void TfrmGDZCWeiXiu::ToolBtnModClick()
{
    // A request an overhaul has taken up stays as stored.
    if (!m_overhaulKey.isEmpty()) {
        inform(this, QStringLiteral("此资产已经检修通过，不允许修改！"));
        return;
    }
    UpkeepDocument::ToolBtnModClick();
    loginValues().LogRemark = QStringLiteral("修改资产请修") + number();
    enterEditState();
}

void TfrmGDZCWeiXiu::ToolBtnDelClick()
{
    if (!m_overhaulKey.isEmpty()) {
        inform(this, QStringLiteral("此资产已经检修通过，不允许删除！"));
        return;
    }
    loginValues().LogRemark = QStringLiteral("删除资产请修") + number();
    // Delete does not enter the edit state; DeleteRecord runs directly after the log remark is
    // set.
    DeleteRecord();
}

void TfrmGDZCWeiXiu::ToolBtnSaveClick()
{
    // The checks run in order, and the first empty field stops the save with its own message.
    if (!require(assets()->EditCode, QStringLiteral("资产编号不能为空！"))
        || !require(EditFZRen->edit(), QStringLiteral("负责人名称不能为空！"))
        || !require(EditBuMen->edit(), QStringLiteral("请修部门不能为空！"))
        || !require(DateTimePickerSJ, QStringLiteral("请修日期不能为空！"))
        || !require(DateTimePickerWC, QStringLiteral("预定完成日不能为空！")))
        return;
    // After a successful save the browse set is reopened at this request's number.
    if (SaveRecord())
        reopenAt(Key, number());
}

// The column values shared by insert and update; the key column is added only on insert.
// Registration date and user are taken fresh on every call, so an update re-stamps them with the
// modifying user and the server date.
QList<QPair<QString, QString>> TfrmGDZCWeiXiu::values() const
{
    const LoginValues &login = loginValues();
    return {
        {QStringLiteral("N_ZC_ID_FK"), assets()->key()},
        {QStringLiteral("N_SQXL_BUMEN"), EditBuMen->text()},
        {QStringLiteral("N_SQXL_FZ_REN"), EditFZRen->text()},
        {QStringLiteral("F_CHENGBEN"), EditChengBen->sqlNumber()},
        {QStringLiteral("N_SQXL_TYPE"), ComboBoxType->currentText()},
        {QStringLiteral("N_SQXL_SH"), ComboBoxSH->currentText()},
        {QStringLiteral("F_MONEY"), EditMoney->sqlNumber()},
        {QStringLiteral("D_WC_DATE"), DateTimePickerWC->text()},
        {QStringLiteral("D_SJ_DATE"), DateTimePickerSJ->text()},
        {QStringLiteral("N_CPCS"), EditCPCS->text()},
        {QStringLiteral("N_REMARK"), MemoRemark->toPlainText()},
        {QStringLiteral("D_REG_DATE"), ServerDate(QStringLiteral("Date"))},
        {QStringLiteral("N_REG_ID_FK"), login.CurUserCode},
        {QStringLiteral("N_REG_NAME"), login.CurUserName},
    };
}

void TfrmGDZCWeiXiu::WriteRecord(const QString &action)
{
    ClientDataSet &comm = dataModule().ADOQryComm;
    const lifecycle::Transition row = lifecycle::documentTransition(Table, Key, QString(), {});
    // The asset is put under repair before the request row is inserted, and the insert carries the
    // number as N_SQXL_ID.
    if (action == u"insert") {
        lifecycle::apply(comm, upkeep::repairStarts(), assets()->key());
        ExecSql(comm, insertSql(QStringLiteral("T_ZC_SQXL"), QList<QPair<QString, QString>>{{Key, number()}} + values()));
        return;
    }
    if (action == u"update") {
        // Frozen once an overhaul has taken it up.
        lifecycle::expectOneRow(comm, lifecycle::statement(row, number(), values()) + upkeep::requestNotTakenUp(number()),
                                lifecycle::DocumentChangedMessage);
        // Only a changed asset moves: with stored A1 and chosen A2, A1 leaves repair and A2 enters
        // it. If the asset is unchanged, nothing moves.
        if (storedAsset() != assets()->key()) {
            lifecycle::apply(comm, upkeep::repairEnds(), storedAsset());
            lifecycle::apply(comm, upkeep::repairStarts(), assets()->key());
        }
        return;
    }
    // Any action other than insert or update deletes. The deletion carries the same not-taken-up
    // condition as the update.
    lifecycle::expectOneRow(comm, QStringLiteral("delete from T_ZC_SQXL where N_SQXL_ID = '") + sqlEscape(number()) + u'\''
                                      + upkeep::requestNotTakenUp(number()),
                            lifecycle::DocumentChangedMessage);
    // The stored asset, not the one on screen, is the asset this request put under repair, so it
    // is the one that leaves repair.
    lifecycle::apply(comm, upkeep::repairEnds(), storedAsset());
}
