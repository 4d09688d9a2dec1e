/*
 * Builds the disposal request screen on AssetRequestDocument. The constructor lays out the fields,
 * fills the disposal-method list from a dictionary and sets up printing of the browse set. Picking
 * an asset copies its price as the cost and fills the depreciation taken from what is posted, with
 * its basis beside it. Showing a stored request keeps the stored figure and puts the posted amount
 * in the basis label. Save checks required fields only outside approval. Modify and delete refuse
 * any request that is not pending.
 */
#include "tfrmgdzc_clear_apply.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "amount.h"
#include "amountedit.h"
#include "clientdataset.h"
#include "datebox.h"
#include "depreciationtaken.h"
#include "disposalsql.h"
#include "docnumber.h"
#include "environment.h"
#include "fieldgrid.h"
#include "loginvalues.h"
#include "pickeredit.h"
#include "pickers.h"
#include "printmenu.h"
#include "reportdata.h"
#include "requestlists.h"
#include "rightcheckbox.h"
#include "tfrmdatamodule.h"

namespace {

// The right handed to the approval tick; only its holders can tick approval on this screen.
constexpr int DisposalApprovalRight = 76;

} // namespace

TfrmGdZc_clear_Apply::TfrmGdZc_clear_Apply(QWidget *parent)
    : AssetRequestDocument(disposalsql::table(), AssetRequestTransitions::disposal(), DisposalApprovalRight,
                           QStringLiteral("清理状态"), parent)
{
    setWindowTitle(QStringLiteral("资产清理申请"));
    setTitle(QStringLiteral("资产清理申请"));
    hideToolButton(ToolBtnIn);
    buildFields();
    // Filled once at construction; the list is not reloaded while the screen stays open.
    fillDictionary(ComboBox1, QStringLiteral("25"));
    // The whole browse set, one request a page; the shown one also as header.
    m_print = new PrintMenu(QStringLiteral("personnel_clear.html"), [](ReportData &data) {
        data.addRecord(QStringLiteral("header"), dataModule().ADOQryScan);
        data.addRows(QStringLiteral("rows"), dataModule().ADOQryScan);
    }, this);
    // Six texts in pairs of message and title: confirming the restore, its success, and its
    // failure when no backup layout is found.
    m_print->setTexts({QStringLiteral("确定要恢复默认打印格式吗?"), QStringLiteral("提示"), QStringLiteral("成功恢复了默认打印格式！"),
                       QStringLiteral("提示"), QStringLiteral("恢复失败，找不到打印格式备份文件！"), QStringLiteral("提示")});
    resize(820, 600);
}

TfrmGdZc_clear_Apply::~TfrmGdZc_clear_Apply() = default;

void TfrmGdZc_clear_Apply::buildFields()
{
    QWidget *panel = Panel2();
    // These asset controls are supplied by the base class; this screen only places them and keeps
    // its own member names for them.
    LabeledEditTXM = barcode();
    Edit1 = assetNumber();
    Button1 = assetButton();
    Edit2 = typeName(0);
    Edit3 = typeName(1);
    Edit4 = typeName(2);
    DBDateTimeEditEh1 = new DateBox(panel);
    Edit7 = new AmountEdit(QStringLiteral("成本"), panel);
    ComboBox1 = new QComboBox(panel); // typing blocked: the methods are a fixed list
    Edit8 = new AmountEdit(QStringLiteral("已提折旧"), panel);
    Edit5 = new PickerEdit(pickers::Contact, QStringLiteral("MC"), panel);
    Edit5->button()->setObjectName(QStringLiteral("Button2"));
    Edit9 = new AmountEdit(QStringLiteral("评估价值"), panel);
    Memo1 = new QPlainTextEdit(panel);
    Memo2 = new QPlainTextEdit(panel);
    for (QPlainTextEdit *memo : {Memo1, Memo2})
        memo->setMaximumHeight(70);

    // Where the depreciation figure comes from: the posted months or the schedule.
    LabelZJBasis = new QLabel(panel);
    LabelZJBasis->setObjectName(QStringLiteral("LabelZJBasis"));
    auto *depreciationBox = new QWidget(panel);
    auto *depreciationLayout = new QHBoxLayout(depreciationBox);
    depreciationLayout->setContentsMargins(0, 0, 0, 0);
    depreciationLayout->addWidget(Edit8, 1);
    depreciationLayout->addWidget(LabelZJBasis);

    auto *numberBox = new QWidget(panel);
    auto *numberLayout = new QHBoxLayout(numberBox);
    numberLayout->setContentsMargins(0, 0, 0, 0);
    numberLayout->setSpacing(2);
    numberLayout->addWidget(Edit1, 1);
    numberLayout->addWidget(Button1);

    const QList<QPair<QString, QWidget *>> cells = {
        {QStringLiteral("条形码："), LabeledEditTXM},     {QStringLiteral("*资产编号："), numberBox},
        {QStringLiteral("类别名称："), Edit2},            {QStringLiteral("子 类 名："), Edit3},
        {QStringLiteral("小 类 名："), Edit4},            {QStringLiteral("申请日期："), DBDateTimeEditEh1},
        {QStringLiteral("成　　本："), Edit7},            {QStringLiteral("*报废方式："), ComboBox1},
        {QStringLiteral("已提折旧："), depreciationBox},            {QStringLiteral("*经 手 人："), Edit5},
        {QStringLiteral("评估价值："), Edit9},
    };
    auto *grid = new QGridLayout;
    // Two caption-and-control pairs per row. The row number returned is where the wide memo and
    // approval rows begin.
    int row = addLabelledCells(grid, panel, cells, 2);
    const QList<QPair<QString, QWidget *>> wide = {
        {QStringLiteral("报废原因："), Memo1}, {QStringLiteral("处理建议："), Memo2}, {QString(), CheckBoxSH},
        {QStringLiteral("审核人："), LabeledEditPiZR}, {QStringLiteral("审核回复："), LabeledEditPiZHiuF},
    };
    // Each wide control spans columns 1 to 3 with its caption in column 0, one per row. The tick's
    // empty caption keeps it in line with the other controls.
    for (const auto &[caption, control] : wide) {
        grid->addWidget(new QLabel(caption, panel), row, 0, Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(control, row++, 1, 1, 3);
    }
    // Only the control columns 1 and 3 stretch, so the caption columns stay as narrow as their
    // text.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    auto *layout = new QVBoxLayout(panel);
    layout->addWidget(Label10, 0, Qt::AlignRight);
    layout->addLayout(grid);
    layout->addStretch();

    FieldBindings &f = fields();
    f.bind(QStringLiteral("D_BF_DATE"), DBDateTimeEditEh1);
    // Today when the screen opens; a new request starts with the date last shown.
    f.keepOnClear(DBDateTimeEditEh1);
    DBDateTimeEditEh1->setValue(environment::today());
    // The cost as stored with the request, not the asset's price of today.
    f.bind(QStringLiteral("F_Y_PRICE"), Edit7);
    f.bind(QStringLiteral("N_BF_TYPE"), ComboBox1);
    f.bind(QStringLiteral("F_ZJ_PRICE"), Edit8);
    f.bind(QStringLiteral("N_JS_REN"), Edit5->edit());
    f.bind(QStringLiteral("N_PRICE"), Edit9);
    f.bind(QStringLiteral("N_BF_RES"), Memo1);
    f.bind(QStringLiteral("N_BF_YJ"), Memo2);
    // The picker button is added as a control with no column, beside the bound fields.
    f.addControl(Edit5->button());
}

QString TfrmGdZc_clear_Apply::browseSql() const
{
    return disposalsql::browseSql();
}

void TfrmGdZc_clear_Apply::printPreview()
{
    m_print->preview();
}

void TfrmGdZc_clear_Apply::modifyPrintFormat()
{
    m_print->editLayout();
}

void TfrmGdZc_clear_Apply::restorePrintFormat()
{
    m_print->restoreDefault();
}

void TfrmGdZc_clear_Apply::takeAsset(const QVariantMap &asset)
{
    AssetRequestDocument::takeAsset(asset);
    // The cost always follows the picked asset's F_PRICE, so a cleared pick also empties it.
    Edit7->setText(asset.value(QStringLiteral("F_PRICE")).toString());
    // With no asset, the depreciation and its basis are emptied rather than left over from the
    // previous asset.
    if (currentAsset().isEmpty()) {
        Edit8->clear();
        LabelZJBasis->clear();
        return;
    }
    // What is posted, not a figure the user has to look up elsewhere.
    ClientDataSet comm(&dataModule().SocketConnection1, loginValues().CurProvider);
    const DepreciationTaken taken = depreciationTaken(comm, currentAsset());
    // fieldText formats the amount for the editable field; ShowRecord instead uses display for the
    // label.
    Edit8->setText(amount::fieldText(taken.amount));
    LabelZJBasis->setText(taken.basis);
}

void TfrmGdZc_clear_Apply::ShowRecord()
{
    AssetRequestDocument::ShowRecord();
    // Cleared first so that a request without an asset shows no basis from the previous row.
    LabelZJBasis->clear();
    if (currentAsset().isEmpty())
        return;
    // The stored request beside what is posted by now, for the approver.
    ClientDataSet comm(&dataModule().SocketConnection1, loginValues().CurProvider);
    const DepreciationTaken taken = depreciationTaken(comm, currentAsset());
    // Here the label also carries the posted amount, because Edit8 shows the stored F_ZJ_PRICE
    // rather than today's figure.
    LabelZJBasis->setText(taken.basis + QStringLiteral("：") + amount::display(taken.amount));
}

void TfrmGdZc_clear_Apply::ClearRecord()
{
    AssetRequestDocument::ClearRecord();
    LabelZJBasis->clear();
}

lifecycle::Assignments TfrmGdZc_clear_Apply::requestValues() const
{
    // The columns an insert or pending update writes. Amounts go through sqlNumber and the rest as
    // text; approver, reply and state are not listed here.
    return {
        {QStringLiteral("D_BF_DATE"), DBDateTimeEditEh1->text()},
        {QStringLiteral("F_Y_PRICE"), Edit7->sqlNumber()},
        {QStringLiteral("N_BF_TYPE"), ComboBox1->currentText()},
        {QStringLiteral("F_ZJ_PRICE"), Edit8->sqlNumber()},
        {QStringLiteral("N_JS_REN"), Edit5->text()},
        {QStringLiteral("N_PRICE"), Edit9->sqlNumber()},
        {QStringLiteral("N_BF_RES"), Memo1->toPlainText()},
        {QStringLiteral("N_BF_YJ"), Memo2->toPlainText()},
    };
}

void TfrmGdZc_clear_Apply::ToolBtnNewClick()
{
    AssetRequestDocument::ToolBtnNewClick();
    // The key is a fixed prefix plus the next counter value for T_ZC_BFSQ. It is set before
    // enterEditState, and the log remark below includes it.
    setRequestKey(QStringLiteral("ZCQL") + NextDocNo(QStringLiteral("T_ZC_BFSQ"), DocNoMode::Counter));
    loginValues().LogRemark = QStringLiteral("新增资产清理申请") + requestKey();
    enterEditState();
}

void TfrmGdZc_clear_Apply::ToolBtnModClick()
{
    // Checked before the base modify runs, so a decided request never enters edit state.
    if (refuseUnlessPending(QStringLiteral("已审核的单据不允许修改！")))
        return;
    AssetRequestDocument::ToolBtnModClick();
    loginValues().LogRemark = QStringLiteral("修改资产清理申请") + requestKey();
    enterEditState();
}

void TfrmGdZc_clear_Apply::ToolBtnDelClick()
{
    // The same pending check as modify, so a decided request can never be deleted here.
    if (refuseUnlessPending(QStringLiteral("已审核的单据不允许删除！")))
        return;
    loginValues().LogRemark = QStringLiteral("删除资产清理申请") + requestKey();
    DeleteRecord();
}

void TfrmGdZc_clear_Apply::ToolBtnSaveClick()
{
    // A verdict checks nothing the approver cannot change.
    if (!inApproval() && (!requireAsset(QStringLiteral("资产编号不能为空！"))
        || !require(ComboBox1, QStringLiteral("报废方式不能为空！"))
        || !require(Edit5->edit(), QStringLiteral("经手人不能为空！"))
        || !require(DBDateTimeEditEh1, QStringLiteral("申请日期不能为空！"))))
        return;
    // Saves under the key column and the request key, then shows that row.
    saveAndShow(approvalTable().keyColumn, requestKey());
}
