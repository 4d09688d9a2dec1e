/*
 * Runs the asset return screen over T_ZC_JC rows keyed by N_JC_ID; a return is written onto the
 * lending row itself. The lending is found by bar code through AssetLookup or picked from the open
 * lendings. takeLending fills the shown lending fields and records the number, asset and planned
 * return date. ShowRecord loads the same values from a saved return and also keeps them as the
 * previous number and asset. WriteRecord compares the current lending number with the previous
 * one. A new or switched lending reopens the old lending, closes the new one with the return
 * values and releases its asset. When the lending is unchanged, only the return values are
 * rewritten. Lateness is counted from the planned date to the return date.
 */
#include "tfrmgdzcguihuan.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "amount.h"
#include "amountedit.h"
#include "assetlookup.h"
#include "assetstates.h"
#include "clientdataset.h"
#include "custodypickers.h"
#include "datebox.h"
#include "environment.h"
#include "lateness.h"
#include "lendingform.h"
#include "lendingsql.h"
#include "lendingtransitions.h"
#include "loginvalues.h"
#include "operationlog.h"
#include "pickeredit.h"
#include "pickers.h"
#include "printmenu.h"
#include "reportdata.h"
#include "rowhistory.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"

namespace {

const QString KeyColumn = QStringLiteral("N_JC_ID");

} // namespace

TfrmGDZCGuiHuan::TfrmGDZCGuiHuan(QWidget *parent)
    : Tfrmpattern_GDZC_Add(parent)
{
    setWindowTitle(QStringLiteral("资产归还"));
    // The stored row is the lending row in T_ZC_JC, so a return has no table of its own.
    setStoredRow(QStringLiteral("T_ZC_JC"), KeyColumn);
    setTitle(QStringLiteral("资产归还"));
    hideToolButton(ToolBtnIn);
    buildFields();
    // The change history is placed beside the details and is given the field captions to label
    // what changed.
    m_changes = RowHistory::besideDetails(Panel2(), {ToolBtnNew, ToolBtnMod});
    m_changes->setFieldCaptions(fields());
    // Bar codes are resolved by findLending. The lookup is also given a check on whether Save is
    // enabled, so it can tell editing from browsing.
    m_lookup = new AssetLookup(EditTiaoXingMa, [this](const QString &barcode) { return findLending(barcode); },
                               [this] { return ToolBtnSave->isEnabled(); }, this);
    m_lookup->setNotFoundMessage(QStringLiteral("没有找到该条形码的借出资产！"));
    connect(m_lookup, &AssetLookup::found, this, &TfrmGDZCGuiHuan::takeLending);
    // A code that is not found clears the lending fields picked earlier, so no stale lending can
    // be saved.
    connect(m_lookup, &AssetLookup::notFound, this, &TfrmGDZCGuiHuan::forgetLending);
    m_print = new PrintMenu(QStringLiteral("personnel_GuiHuan.html"), [](ReportData &data) {
        // The printed header record is taken from ADOQryScan at the time of printing.
        data.addRecord(QStringLiteral("header"), dataModule().ADOQryScan);
    }, this);
    m_print->setTexts(lendingform::printTexts());
    resize(820, 520);
}

TfrmGDZCGuiHuan::~TfrmGDZCGuiHuan() = default;

void TfrmGDZCGuiHuan::buildFields()
{
    QWidget *panel = Panel2();
    LabelYQ = new QLabel(panel);
    QFont lateFont = LabelYQ->font();
    // A bold font makes the lateness note stand out above the grid.
    lateFont.setBold(true);
    LabelYQ->setFont(lateFont);
    EditTiaoXingMa = new QLineEdit(panel);
    EditZCBH = lendingform::displayField(panel);
    BtnZCBH = new QToolButton(panel);
    BtnZCBH->setText(QStringLiteral("..."));
    EditLB = lendingform::displayField(panel);
    EditZL = lendingform::displayField(panel);
    EditXL = lendingform::displayField(panel);
    EditPeiZhi = lendingform::displayField(panel);
    EditJingShou = new PickerEdit(pickers::Contact, QStringLiteral("MC"), panel);
    EditShenHe = new PickerEdit(pickers::Contact, QStringLiteral("MC"), panel);
    EditJieGei = new PickerEdit(pickers::Contact, QStringLiteral("MC"), panel);
    EditMoney = new AmountEdit(QStringLiteral("支付费用"), panel);
    DateTimePickerJieC = new DateBox(panel);
    DateTimePickerGH = new DateBox(panel);
    MemoBeiZhu = new QPlainTextEdit(panel);
    MemoBeiZhu->setMaximumHeight(80);

    auto *asset = new QWidget(panel);
    auto *assetLayout = new QHBoxLayout(asset);
    assetLayout->setContentsMargins(0, 0, 0, 0);
    assetLayout->addWidget(EditZCBH, 1);
    assetLayout->addWidget(BtnZCBH);

    auto *header = new QHBoxLayout;
    header->addStretch();
    header->addWidget(LabelYQ);
    // The pairs are laid out two per row, so the memo row after them has its label at column 0 and
    // spans columns 1 to 3.
    QGridLayout *grid = lendingform::fieldGrid(panel, {
        {QStringLiteral("条形码："), EditTiaoXingMa}, {QStringLiteral("*资产编号："), asset},
        {QStringLiteral("资产类别："), EditLB},       {QStringLiteral("子类名称："), EditZL},
        {QStringLiteral("小类名称："), EditXL},       {QStringLiteral("资产配置："), EditPeiZhi},
        {QStringLiteral("经手人："), EditJingShou},   {QStringLiteral("审核人："), EditShenHe},
        {QStringLiteral("借给人："), EditJieGei},     {QStringLiteral("支付费用："), EditMoney},
        {QStringLiteral("借出日期："), DateTimePickerJieC}, {QStringLiteral("*归还日期："), DateTimePickerGH},
    }, 2);
    const int memoRow = grid->rowCount();
    grid->addWidget(new QLabel(QStringLiteral("    备注："), panel), memoRow, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(MemoBeiZhu, memoRow, 1, 1, 3);
    auto *layout = new QVBoxLayout(panel);
    layout->addLayout(header);
    layout->addLayout(grid);
    layout->addStretch();

    FieldBindings &f = fields();
    f.bind(QStringLiteral("N_TX_NUM"), EditTiaoXingMa);
    f.bind(QStringLiteral("N_M_ID"), EditZCBH);
    f.bind(QStringLiteral("N_LB_ID"), EditLB);
    f.bind(QStringLiteral("N_ZL_ID"), EditZL);
    f.bind(QStringLiteral("N_XL_ID"), EditXL);
    f.bind(QStringLiteral("N_PEIZHIE"), EditPeiZhi);
    f.bind(QStringLiteral("N_JS_REN_ID"), EditJingShou->edit());
    f.bind(QStringLiteral("N_SH_REN_ID"), EditShenHe->edit());
    f.bind(QStringLiteral("N_JG_REN"), EditJieGei->edit());
    f.bind(QStringLiteral("N_JC_Z_MONEY"), EditMoney);
    f.bind(QStringLiteral("D_JC_DATE"), DateTimePickerJieC);
    f.bind(QStringLiteral("D_GH_Z_DATE"), DateTimePickerGH);
    // A return date earlier than the lending date is refused with this message.
    DateTimePickerJieC->setRangeEnd(DateTimePickerGH, QStringLiteral("归还日期不能早于借出日期！"));
    // Today when the screen opens; it keeps its value from one return to the next.
    f.keepOnClear(DateTimePickerGH);
    DateTimePickerGH->setValue(environment::today());
    f.bind(QStringLiteral("N_GH_REMARK"), MemoBeiZhu);
    for (QToolButton *button : {BtnZCBH, EditJingShou->button(), EditShenHe->button(), EditJieGei->button()})
        f.addControl(button);

    connect(BtnZCBH, &QToolButton::clicked, this, &TfrmGDZCGuiHuan::pickLending);
}

QString TfrmGDZCGuiHuan::browseSql() const
{
    return lendingsql::returnBrowseSql();
}

void TfrmGDZCGuiHuan::EnterBrowseMode()
{
    Tfrmpattern_GDZC_Add::EnterBrowseMode();
    m_lookup->markSettled();
}

void TfrmGDZCGuiHuan::enterEditState()
{
    // The base enterEditState is not called. Edit buttons and editable fields are set here, and
    // then the lending's display fields and lending date are locked. That leaves the bar code,
    // fee, return date and memo open.
    SetEditButtons();
    fields().setEditable(true);
    // The lending's own values are shown, not written by a return.
    for (QLineEdit *display : {EditZCBH, EditLB, EditZL, EditXL, EditPeiZhi, EditJingShou->edit(), EditShenHe->edit(),
                               EditJieGei->edit()})
        display->setReadOnly(true);
    DateTimePickerJieC->setEnabled(false);
    m_lookup->markSettled();
}

void TfrmGDZCGuiHuan::ShowRecord()
{
    ClientDataSet &row = browseSet();
    if (row.isEmpty()) {
        ClearRecord();
        return;
    }
    Tfrmpattern_GDZC_Add::ShowRecord();
    // When B_YQ is set, an I_YQ_DATE of 3 gives 逾期3天; otherwise the note is cleared.
    const bool late = row.boolean(QStringLiteral("B_YQ"));
    LabelYQ->setText(late ? QStringLiteral("逾期") + row.text(QStringLiteral("I_YQ_DATE")) + QStringLiteral("天") : QString());
    m_plannedDate = row.text(QStringLiteral("D_GH_DATE"));
    m_number = row.text(KeyColumn);
    // The number and asset are copied to the previous fields so WriteRecord can tell whether
    // another lending was chosen.
    m_previousNumber = m_number;
    m_assetKey = row.text(QStringLiteral("N_ZC_ID"));
    m_previousAssetKey = m_assetKey;
    // The shown bar code is kept trimmed so findLending can recognise it when it is entered again.
    m_shownBarcode = row.text(QStringLiteral("N_TX_NUM")).trimmed();
    setStatusText(1, QStringLiteral("制单人:") + row.text(QStringLiteral("N_REG_NAME")));
    setStatusText(2, QStringLiteral("制单日期:") + row.text(QStringLiteral("D_REG_DATE")));
    m_changes->showRow(loadedRow());
}

void TfrmGDZCGuiHuan::ClearRecord()
{
    Tfrmpattern_GDZC_Add::ClearRecord();
    m_changes->showRow(loadedRow());
    DateTimePickerJieC->clearValue();
    LabelYQ->clear();
    // All lending state is reset, including the previous number and asset, so a following insert
    // has nothing to reopen.
    m_number.clear();
    m_assetKey.clear();
    m_plannedDate.clear();
    m_previousNumber.clear();
    m_previousAssetKey.clear();
    m_shownBarcode.clear();
}

void TfrmGDZCGuiHuan::ToolBtnNewClick()
{
    Tfrmpattern_GDZC_Add::ToolBtnNewClick();
    enterEditState();
}

void TfrmGDZCGuiHuan::ToolBtnModClick()
{
    Tfrmpattern_GDZC_Add::ToolBtnModClick();
    enterEditState();
}

void TfrmGDZCGuiHuan::ToolBtnDelClick()
{
    // The delete branch of WriteRecord reopens the lending through the previous number and asset.
    loginValues().LogRemark = QStringLiteral("删除资产借出") + m_number;
    DeleteRecord();
}

void TfrmGDZCGuiHuan::ToolBtnSaveClick()
{
    if (!require(EditZCBH, QStringLiteral("资产编号不能为空！"))
        || !require(DateTimePickerGH, QStringLiteral("归还日期不能为空！")))
        return;
    // The number is copied before saving, so reopenAt uses the number that was written.
    const QString number = m_number;
    if (SaveRecord())
        reopenAt(KeyColumn, number);
}

void TfrmGDZCGuiHuan::pickLending()
{
    // A cancelled pick leaves the current fields unchanged.
    if (const auto row = pickers::pick(custodypickers::OpenLending, this))
        takeLending(*row);
}

void TfrmGDZCGuiHuan::takeLending(const QVariantMap &row)
{
    // In both picked and found rows the asset key arrives as N_ID.
    m_assetKey = row.value(QStringLiteral("N_ID")).toString();
    m_number = row.value(KeyColumn).toString();
    // A new lending brings its own plan, even an empty one.
    m_plannedDate = row.value(QStringLiteral("D_GH_DATE")).toString();
    const QList<QPair<QString, QLineEdit *>> shown = {
        {QStringLiteral("N_TX_NUM"), EditTiaoXingMa},  {QStringLiteral("N_M_ID"), EditZCBH},
        {QStringLiteral("N_LB_ID"), EditLB},           {QStringLiteral("N_ZL_ID"), EditZL},
        {QStringLiteral("N_XL_ID"), EditXL},           {QStringLiteral("N_PEIZHIE"), EditPeiZhi},
        {QStringLiteral("N_JS_REN_ID"), EditJingShou->edit()}, {QStringLiteral("N_SH_REN_ID"), EditShenHe->edit()},
        {QStringLiteral("N_JG_REN"), EditJieGei->edit()},
    };
    for (const auto &[column, field] : shown)
        field->setText(row.value(column).toString());
    // The lending date is set through the bindings, because its field is a DateBox and not a line
    // edit.
    fields().setText(QStringLiteral("D_JC_DATE"), row.value(QStringLiteral("D_JC_DATE")).toString());
    m_lookup->markSettled();
}

void TfrmGDZCGuiHuan::forgetLending()
{
    m_assetKey.clear();
    m_number.clear();
    m_plannedDate.clear();
    // Only the lending's own fields are cleared; the bar code, fee, return date and memo keep what
    // was entered.
    for (QLineEdit *field : {EditZCBH, EditLB, EditZL, EditXL, EditPeiZhi, EditJingShou->edit(), EditShenHe->edit(),
                             EditJieGei->edit()})
        field->clear();
    DateTimePickerJieC->clearValue();
}

std::optional<QVariantMap> TfrmGDZCGuiHuan::findLending(const QString &barcode) const
{
    // The return being modified keeps its own lending when its bar code is
    // entered again, whatever other lendings that asset has had.
    if (EditMode == 0 && !m_shownBarcode.isEmpty() && barcode == m_shownBarcode) {
        QVariantMap own = browseSet().rowMap();
        // The browse row holds the asset under N_ZC_ID, while takeLending reads N_ID, so the
        // previous asset is added under that name.
        own.insert(QStringLiteral("N_ID"), m_previousAssetKey);
        return own;
    }
    ClientDataSet &query = dataModule().ADOQryComm;
    // Any other code looks up open lendings by bar code, and only the first row is used. No row
    // gives nullopt, which the lookup reports as not found.
    OpenSql(query, lendingsql::openLendingByBarcodeSql(barcode));
    if (query.isEmpty())
        return std::nullopt;
    return query.rowMap();
}

lifecycle::Assignments TfrmGDZCGuiHuan::returnValues() const
{
    const LoginValues &login = loginValues();
    // B_YQ is 1 only when days is above zero; the count itself is stored in I_YQ_DATE as computed.
    // A fee that amount::clean cannot read is stored empty.
    const int days = lateness::daysLate(m_plannedDate, DateTimePickerGH->value());
    return {
        {QStringLiteral("D_GH_Z_DATE"), DateTimePickerGH->text()},
        {QStringLiteral("N_GH_REMARK"), MemoBeiZhu->toPlainText()},
        {QStringLiteral("N_JC_Z_MONEY"), amount::clean(EditMoney->text()).value_or(QString())},
        {QStringLiteral("B_YQ"), days > 0 ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("I_YQ_DATE"), QString::number(days)},
        {QStringLiteral("D_REG_DATE"), ServerDate(QStringLiteral("Date"))},
        {QStringLiteral("N_REG_ID_FK"), login.CurUserCode},
        {QStringLiteral("N_REG_NAME"), login.CurUserName},
    };
}

void TfrmGDZCGuiHuan::WriteRecord(const QString &action)
{
    ClientDataSet &comm = dataModule().ADOQryComm;
    if (action == u"delete") {
        // Deleting a return reopens the lending it closed and does nothing else.
        lendingtransitions::reopenLending(comm, m_previousNumber, m_previousAssetKey);
        return;
    }
    // Either a new return or a return moved to another lending: the old lending is reopened first,
    // then the new one is closed and its asset released.
    if (action == u"insert" || m_number != m_previousNumber) {
        loginValues().LogRemark = action == u"insert" ? QStringLiteral("新增资产归还") + m_number
                                                       : QStringLiteral("修改资产归还") + m_previousNumber;
        if (action != u"insert")
            lendingtransitions::reopenLending(comm, m_previousNumber, m_previousAssetKey);
        lifecycle::apply(comm, lendingtransitions::closeLending(returnValues()), m_number);
        lifecycle::apply(comm, lendingtransitions::releaseAsset(), m_assetKey);
        return;
    }
    loginValues().LogRemark = QStringLiteral("修改资产归还") + m_previousNumber;
    // With the same lending, only the return columns are rewritten and the asset's state is left
    // alone.
    lifecycle::apply(comm, lendingtransitions::modifyReturn(returnValues()), m_number);
}

void TfrmGDZCGuiHuan::printPreview()
{
    // The print actions pass straight to the print menu built in the constructor.
    m_print->preview();
}

void TfrmGDZCGuiHuan::modifyPrintFormat()
{
    m_print->editLayout();
}

void TfrmGDZCGuiHuan::restorePrintFormat()
{
    m_print->restoreDefault();
}
