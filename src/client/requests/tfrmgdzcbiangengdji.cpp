/*
 * Builds the change request screen. When an asset is picked, its configuration and current
 * department, location and keeper are copied into read-only fields. The user enters the new
 * values, the applicant and the date. A request stores both the old and the new values, and
 * approvedAssetValues returns only the new values that are not blank. Modify and delete refuse any
 * request that is not pending, and save checks required fields only outside approval.
 */
#include "tfrmgdzcbiangengdji.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "changesql.h"
#include "clientdataset.h"
#include "datebox.h"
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
constexpr int ChangeApprovalRight = 67;

} // namespace

TfrmGDZCBianGengDJi::TfrmGDZCBianGengDJi(QWidget *parent)
    : AssetRequestDocument(changesql::table(), AssetRequestTransitions::change(), ChangeApprovalRight,
                           QStringLiteral("变更状态"), parent)
{
    setWindowTitle(QStringLiteral("资产变更申请"));
    setTitle(QStringLiteral("资产变更申请"));
    hideToolButton(ToolBtnIn);
    buildFields();
    // The location box is editable, so this list offers choices without limiting what can be
    // typed.
    fillDictionary(LabeledEditNewWZ, QStringLiteral("22"));
    // The whole browse set, one request a page; the shown one also as header.
    m_print = new PrintMenu(QStringLiteral("personnel_BianGeng.html"), [](ReportData &data) {
        data.addRecord(QStringLiteral("header"), dataModule().ADOQryScan);
        data.addRows(QStringLiteral("rows"), dataModule().ADOQryScan);
    }, this);
    m_print->setTexts({QStringLiteral("确定要恢复默认打印格式吗?"), QStringLiteral("提示"), QStringLiteral("成功恢复了默认打印格式！"),
                       QStringLiteral("提示"), QStringLiteral("恢复失败，找不到打印格式备份文件！"), QStringLiteral("提示")});
    resize(860, 600);
}

TfrmGDZCBianGengDJi::~TfrmGDZCBianGengDJi() = default;

void TfrmGDZCBianGengDJi::buildFields()
{
    QWidget *panel = Panel2();
    LabeledEditBH = assetNumber();
    BitBtnBM = assetButton();
    LabeledEditTXM = barcode();
    LabeledEditDaLB = typeName(0);
    LabeledEditZiLB = typeName(1);
    LabeledEditXiaoL = typeName(2);
    LabeledEditPeiZhi = new QLineEdit(panel);
    LabeledEditOldBM = new QLineEdit(panel);
    LabeledEditOldWZ = new QLineEdit(panel);
    LabeledEditOldBaoGY = new QLineEdit(panel);
    LabeledEditNewBM = new PickerEdit(pickers::Department, QStringLiteral("BMMC"), panel);
    LabeledEditNewBM->button()->setObjectName(QStringLiteral("BitBtnBuM"));
    LabeledEditNewWZ = new QComboBox(panel);
    // Editable, so a location outside the dictionary can be typed.
    LabeledEditNewWZ->setEditable(true);
    EditBaoGY = new PickerEdit(pickers::Contact, QStringLiteral("MC"), panel);
    EditBaoGY->button()->setObjectName(QStringLiteral("Button3"));
    LabeledEditCZR = new PickerEdit(pickers::Contact, QStringLiteral("MC"), panel);
    LabeledEditCZR->button()->setObjectName(QStringLiteral("Button1"));
    DateTimePickerBianG = new DateBox(panel);
    MemoBeiZhu = new QPlainTextEdit(panel);
    MemoBeiZhu->setMaximumHeight(70);

    auto *assetGrid = new QGridLayout;
    // fieldWithButton puts the asset number and its picker button in one cell.
    addLabelledCells(assetGrid, panel,
             {{QStringLiteral("*资产编号："), fieldWithButton(panel, LabeledEditBH, BitBtnBM)},
              {QStringLiteral("条形码："), LabeledEditTXM},
              {QStringLiteral("资产类别："), LabeledEditDaLB},
              {QStringLiteral("子类名称："), LabeledEditZiLB},
              {QStringLiteral("小类名称："), LabeledEditXiaoL},
              {QStringLiteral("配置："), LabeledEditPeiZhi}},
             2);
    auto *oldBox = new QGroupBox(QStringLiteral("原资料"), panel);
    auto *oldGrid = new QGridLayout(oldBox);
    // One caption-and-control pair per row inside each group box, so old and new values line up
    // across the two boxes.
    addLabelledCells(oldGrid, oldBox,
             {{QStringLiteral("原部门："), LabeledEditOldBM},
              {QStringLiteral("原位置："), LabeledEditOldWZ},
              {QStringLiteral("保管员："), LabeledEditOldBaoGY}},
             1);
    auto *newBox = new QGroupBox(QStringLiteral("变更后"), panel);
    auto *newGrid = new QGridLayout(newBox);
    addLabelledCells(newGrid, newBox,
             {{QStringLiteral("*变更部门："), LabeledEditNewBM},
              {QStringLiteral("变更位置："), LabeledEditNewWZ},
              {QStringLiteral("*保管员："), EditBaoGY}},
             1);
    auto *groups = new QHBoxLayout;
    groups->addWidget(oldBox);
    groups->addWidget(newBox);
    auto *lower = new QGridLayout;
    // The tick's empty caption keeps it in line with approver and reply.
    addLabelledCells(lower, panel,
             {{QStringLiteral("*申请人："), LabeledEditCZR},
              {QStringLiteral("申请日期："), DateTimePickerBianG},
              {QStringLiteral("    备注："), MemoBeiZhu},
              {QString(), CheckBoxSH},
              {QStringLiteral("审核人："), LabeledEditPiZR},
              {QStringLiteral("审核回复："), LabeledEditPiZHiuF}},
             2);

    auto *layout = new QVBoxLayout(panel);
    layout->addWidget(Label10, 0, Qt::AlignRight);
    layout->addLayout(assetGrid);
    layout->addLayout(groups);
    layout->addLayout(lower);
    layout->addStretch();

    FieldBindings &f = fields();
    f.bind(QStringLiteral("N_PEIZHIE"), LabeledEditPeiZhi);
    f.bind(QStringLiteral("N_BUMEN_Old"), LabeledEditOldBM);
    f.bind(QStringLiteral("N_ADD_Old"), LabeledEditOldWZ);
    f.bind(QStringLiteral("N_BGYUAN_Old"), LabeledEditOldBaoGY);
    f.bind(QStringLiteral("N_BUMEN"), LabeledEditNewBM->edit());
    f.bind(QStringLiteral("N_ADD"), LabeledEditNewWZ);
    f.bind(QStringLiteral("N_BGYUAN"), EditBaoGY->edit());
    f.bind(QStringLiteral("N_CZ_REN"), LabeledEditCZR->edit());
    f.bind(QStringLiteral("D_ZR_DATE"), DateTimePickerBianG);
    // Today when the screen opens; a new request starts with the date last shown.
    f.keepOnClear(DateTimePickerBianG);
    DateTimePickerBianG->setValue(environment::today());
    f.bind(QStringLiteral("N_REMARK"), MemoBeiZhu);
    // Each picker button is added as a control with no column, beside its bound edit.
    for (PickerEdit *edit : {LabeledEditNewBM, EditBaoGY, LabeledEditCZR})
        f.addControl(edit->button());
    // The configuration and old values are filled from the asset or the stored row and are
    // registered as read-only.
    for (QWidget *shown : std::initializer_list<QWidget *>{LabeledEditPeiZhi, LabeledEditOldBM, LabeledEditOldWZ, LabeledEditOldBaoGY})
        addReadOnly(shown);
}

QString TfrmGDZCBianGengDJi::browseSql() const
{
    return changesql::browseSql();
}

void TfrmGDZCBianGengDJi::printPreview()
{
    m_print->preview();
}

void TfrmGDZCBianGengDJi::modifyPrintFormat()
{
    m_print->editLayout();
}

void TfrmGDZCBianGengDJi::restorePrintFormat()
{
    m_print->restoreDefault();
}

void TfrmGDZCBianGengDJi::takeAsset(const QVariantMap &asset)
{
    AssetRequestDocument::takeAsset(asset);
    // The asset's keeper column is N_BAOGUANYUN, but the request stores the old keeper as
    // N_BGYUAN_Old; department and address use the same names in both places.
    LabeledEditPeiZhi->setText(asset.value(QStringLiteral("N_PEIZHIE")).toString());
    LabeledEditOldBM->setText(asset.value(QStringLiteral("N_BUMEN")).toString());
    LabeledEditOldWZ->setText(asset.value(QStringLiteral("N_ADD")).toString());
    LabeledEditOldBaoGY->setText(asset.value(QStringLiteral("N_BAOGUANYUN")).toString());
}

lifecycle::Assignments TfrmGDZCBianGengDJi::requestValues() const
{
    // The old values are saved too, so the request records what the asset had when the request was
    // written.
    return {
        {QStringLiteral("D_ZR_DATE"), DateTimePickerBianG->text()},
        {QStringLiteral("N_REMARK"), MemoBeiZhu->toPlainText()},
        {QStringLiteral("N_BUMEN"), LabeledEditNewBM->text()},
        {QStringLiteral("N_ADD"), LabeledEditNewWZ->currentText()},
        {QStringLiteral("N_BGYUAN"), EditBaoGY->text()},
        {QStringLiteral("N_BUMEN_Old"), LabeledEditOldBM->text()},
        {QStringLiteral("N_ADD_Old"), LabeledEditOldWZ->text()},
        {QStringLiteral("N_BGYUAN_Old"), LabeledEditOldBaoGY->text()},
        {QStringLiteral("N_CZ_REN"), LabeledEditCZR->text()},
    };
}

lifecycle::Assignments TfrmGDZCBianGengDJi::approvedAssetValues() const
{
    // A new value left empty (变更位置 is optional) keeps what the asset has.
    const lifecycle::Assignments requested = {{QStringLiteral("N_BUMEN"), LabeledEditNewBM->text()},
                                              {QStringLiteral("N_ADD"), LabeledEditNewWZ->currentText()},
                                              {QStringLiteral("N_BAOGUANYUN"), EditBaoGY->text()}};
    // For example, with department D, an empty location and keeper K, the result is N_BUMEN = D
    // and N_BAOGUANYUN = K. A location of only spaces is dropped as well.
    lifecycle::Assignments changed;
    for (const auto &[column, value] : requested) {
        if (!value.trimmed().isEmpty())
            changed.append({column, value});
    }
    return changed;
}

void TfrmGDZCBianGengDJi::ToolBtnNewClick()
{
    AssetRequestDocument::ToolBtnNewClick();
    // The key is a fixed prefix plus the next counter value for T_ZC_ZYSQ.
    setRequestKey(QStringLiteral("ZCBG") + NextDocNo(QStringLiteral("T_ZC_ZYSQ"), DocNoMode::Counter));
    // The label shows the no-state text while the new request is unsaved.
    Label10->setText(QStringLiteral("变更状态"));
    enterEditState();
    loginValues().LogRemark = QStringLiteral("新增资产变更申请") + requestKey();
}

void TfrmGDZCBianGengDJi::ToolBtnModClick()
{
    // Checked before the base modify runs, so a decided request never enters edit state.
    if (refuseUnlessPending(QStringLiteral("已审核的单据不允许修改！")))
        return;
    AssetRequestDocument::ToolBtnModClick();
    enterEditState();
    loginValues().LogRemark = QStringLiteral("修改资产变更申请") + requestKey();
}

void TfrmGDZCBianGengDJi::ToolBtnDelClick()
{
    // The same pending check as modify, so a decided request can never be deleted here.
    if (refuseUnlessPending(QStringLiteral("已审核的单据不允许删除！")))
        return;
    loginValues().LogRemark = QStringLiteral("删除资产变更申请") + requestKey();
    DeleteRecord();
}

void TfrmGDZCBianGengDJi::ToolBtnSaveClick()
{
    // A verdict checks nothing the approver cannot change.
    if (!inApproval() && (!requireAsset(QStringLiteral("资产编号不能为空！"))
        || !require(LabeledEditNewBM->edit(), QStringLiteral("变更部门名称不能为空！"))
        || !require(EditBaoGY->edit(), QStringLiteral("变更保管员名称不能为空！"))
        || !require(LabeledEditCZR->edit(), QStringLiteral("申请人名称不能为空！"))
        || !require(DateTimePickerBianG, QStringLiteral("申请日期不能为空！"))))
        return;
    // Saves under the key column and the request key, then shows that row.
    saveAndShow(approvalTable().keyColumn, requestKey());
}
