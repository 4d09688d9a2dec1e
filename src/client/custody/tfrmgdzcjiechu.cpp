/*
 * Edits one lending row of T_ZC_JC and moves its asset's state with it. buildFields creates the
 * fields and binds each to a stored column. An AssetLookup on the bar code field resolves a code
 * through findAsset and feeds takeAsset or forgetAsset, which fill or empty the asset display
 * fields and m_assetKey. ShowRecord copies the row's number, state, asset key and bar code into
 * members; the New, Mod and Del buttons check that state. WriteRecord turns the action it is given
 * into SQL, using m_previousAssetKey to release an asset that was swapped out during a modify.
 */
#include "tfrmgdzcjiechu.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include "amount.h"
#include "amountedit.h"
#include "assetlookup.h"
#include "assetstates.h"
#include "clientdataset.h"
#include "custodypickers.h"
#include "datebox.h"
#include "docnumber.h"
#include "lendingform.h"
#include "lendingsql.h"
#include "lendingtransitions.h"
#include "loginvalues.h"
#include "operationlog.h"
#include "pickeredit.h"
#include "pickers.h"
#include "printmenu.h"
#include "prompt.h"
#include "reportdata.h"
#include "rowhistory.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"

namespace {

// The stored row's key: the first column of an insert, and the column reopenAt finds the saved row
// by.
const QString KeyColumn = QStringLiteral("N_JC_ID");

// The asset columns a lending shows, with the field that shows each.
QList<QPair<QString, QLineEdit *>> assetFields(const TfrmGDZCJieChu &screen)
{
    // The column names must match those in both the stored row and the rows the lookup and picker
    // return, since takeAsset reads each value by the same name.
    return {{QStringLiteral("N_TX_NUM"), screen.EditTiaoXingMa}, {QStringLiteral("N_M_ID"), screen.EditZCBH},
            {QStringLiteral("N_LB_ID"), screen.EditLB},          {QStringLiteral("N_ZL_ID"), screen.EditZL},
            {QStringLiteral("N_XL_ID"), screen.EditXL},          {QStringLiteral("N_PEIZHIE"), screen.EditPeiZhi}};
}

} // namespace

TfrmGDZCJieChu::TfrmGDZCJieChu(QWidget *parent)
    : Tfrmpattern_GDZC_Add(parent)
{
    setWindowTitle(QStringLiteral("资产借出"));
    setStoredRow(QStringLiteral("T_ZC_JC"), KeyColumn);
    setTitle(QStringLiteral("资产借出"));
    hideToolButton(ToolBtnIn);
    buildFields();
    m_changes = RowHistory::besideDetails(Panel2(), {ToolBtnNew, ToolBtnMod});
    m_changes->setFieldCaptions(fields());
    // The lookup resolves codes through findAsset; its second callback reports whether Save is
    // enabled.
    m_lookup = new AssetLookup(EditTiaoXingMa, [this](const QString &barcode) { return findAsset(barcode); },
                               [this] { return ToolBtnSave->isEnabled(); }, this);
    // A resolved code fills the asset fields; an unresolved one clears them and the asset key.
    connect(m_lookup, &AssetLookup::found, this, &TfrmGDZCJieChu::takeAsset);
    connect(m_lookup, &AssetLookup::notFound, this, &TfrmGDZCJieChu::forgetAsset);
    // The print layout's "header" record is whatever ADOQryScan currently holds.
    m_print = new PrintMenu(QStringLiteral("personnel_JieChu.html"), [](ReportData &data) {
        data.addRecord(QStringLiteral("header"), dataModule().ADOQryScan);
    }, this);
    m_print->setTexts(lendingform::printTexts());
    resize(820, 520);
}

TfrmGDZCJieChu::~TfrmGDZCJieChu() = default;

void TfrmGDZCJieChu::buildFields()
{
    QWidget *panel = Panel2();
    LabelDH = new QLabel(panel);
    LabelState = new QLabel(panel);
    QFont stateFont = LabelState->font();
    stateFont.setBold(true);
    LabelState->setFont(stateFont);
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
    EditMoney = new AmountEdit(QStringLiteral("预收费用"), panel);
    // The fee agreed in advance is a whole amount.
    EditMoney->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EditMoney));
    // EditMoney's validator accepts only digits, so an empty fee also passes; WriteRecord stores
    // empty text when amount::clean yields nothing.
    EditAdd = new QLineEdit(panel);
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
    header->addWidget(LabelDH);
    header->addStretch();
    header->addWidget(LabelState);
    QGridLayout *grid = lendingform::fieldGrid(panel, {
        {QStringLiteral("条形码："), EditTiaoXingMa}, {QStringLiteral("*资产编码："), asset},
        {QStringLiteral("类别名称："), EditLB},       {QStringLiteral("子类名称："), EditZL},
        {QStringLiteral("小类名称："), EditXL},       {QStringLiteral("资产配置："), EditPeiZhi},
        {QStringLiteral("*经手人："), EditJingShou},  {QStringLiteral("审核人："), EditShenHe},
        {QStringLiteral("*借给人："), EditJieGei},    {QStringLiteral("预收费用："), EditMoney},
        {QStringLiteral("借出地址："), EditAdd},      {QStringLiteral("借出日期："), DateTimePickerJieC},
        {QStringLiteral("预还日期："), DateTimePickerGH},
    }, 2);
    // The memo goes in the row after the field grid, its label in column 0 and the edit spanning
    // columns 1 to 3.
    const int memoRow = grid->rowCount();
    grid->addWidget(new QLabel(QStringLiteral("    备注："), panel), memoRow, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(MemoBeiZhu, memoRow, 1, 1, 3);
    auto *layout = new QVBoxLayout(panel);
    layout->addLayout(header);
    layout->addLayout(grid);
    layout->addStretch();

    // Each bind pairs a stored column with its field; for the pickers it is the inner edit that is
    // bound.
    FieldBindings &f = fields();
    for (const auto &[column, field] : assetFields(*this))
        f.bind(column, field);
    f.bind(QStringLiteral("N_JS_REN_ID"), EditJingShou->edit());
    f.bind(QStringLiteral("N_SH_REN_ID"), EditShenHe->edit());
    f.bind(QStringLiteral("N_JG_REN"), EditJieGei->edit());
    f.bind(QStringLiteral("N_JC_MONEY"), EditMoney);
    f.bind(QStringLiteral("N_JC_ADD"), EditAdd);
    f.bind(QStringLiteral("D_JC_DATE"), DateTimePickerJieC);
    f.bind(QStringLiteral("D_GH_DATE"), DateTimePickerGH);
    // The planned return date becomes the end of a range that starts at the lending date, with the
    // message used for a planned date earlier than the lending.
    DateTimePickerJieC->setRangeEnd(DateTimePickerGH, QStringLiteral("预还日期不能早于借出日期！"));
    f.bind(QStringLiteral("N_REMARK"), MemoBeiZhu);
    for (QToolButton *button : {BtnZCBH, EditJingShou->button(), EditShenHe->button(), EditJieGei->button()})
        f.addControl(button);

    connect(BtnZCBH, &QToolButton::clicked, this, &TfrmGDZCJieChu::pickAsset);
}

QString TfrmGDZCJieChu::browseSql() const
{
    return lendingsql::lendingBrowseSql();
}

void TfrmGDZCJieChu::EnterBrowseMode()
{
    Tfrmpattern_GDZC_Add::EnterBrowseMode();
    // The lookup is marked settled after each mode change and after an asset is taken.
    m_lookup->markSettled();
}

void TfrmGDZCJieChu::enterEditState()
{
    SetEditButtons();
    // Order matters: setEditable(true) makes every bound field writable, so the display fields are
    // locked again afterwards.
    fields().setEditable(true);
    // The asset is chosen, never typed: only the bar code is looked up.
    for (QLineEdit *display : {EditZCBH, EditLB, EditZL, EditXL, EditPeiZhi})
        display->setReadOnly(true);
    m_lookup->markSettled();
}

void TfrmGDZCJieChu::ShowRecord()
{
    ClientDataSet &row = browseSet();
    // An empty browse set clears the form, so the members below are never left holding an earlier
    // row.
    if (row.isEmpty()) {
        ClearRecord();
        return;
    }
    Tfrmpattern_GDZC_Add::ShowRecord();
    m_number = row.text(KeyColumn);
    m_status = row.text(QStringLiteral("N_JC_TYPE"));
    // The keys and the bar code are kept as shown so that a modify can tell whether the asset
    // changed and findAsset can accept the lending's own bar code.
    m_assetKey = row.text(QStringLiteral("N_ZC_ID"));
    m_previousAssetKey = m_assetKey;
    m_shownBarcode = row.text(QStringLiteral("N_TX_NUM")).trimmed();
    LabelDH->setText(QStringLiteral("单号：") + m_number);
    // The stored open state is shown in its display form; any other state is shown as stored.
    LabelState->setText(m_status == lendingstate::Open ? lendingstate::OpenShown : m_status);
    setStatusText(1, QStringLiteral("制单人:") + row.text(QStringLiteral("N_REG_NAME")));
    setStatusText(2, QStringLiteral("制单日期:") + row.text(QStringLiteral("D_REG_DATE")));
    m_changes->showRow(loadedRow());
}

void TfrmGDZCJieChu::ClearRecord()
{
    Tfrmpattern_GDZC_Add::ClearRecord();
    m_changes->showRow(loadedRow());
    // Clearing m_status lets the Mod and Del guards pass when no row is loaded.
    m_number.clear();
    m_status.clear();
    m_assetKey.clear();
    m_previousAssetKey.clear();
    m_shownBarcode.clear();
    LabelDH->clear();
    LabelState->clear();
}

void TfrmGDZCJieChu::ToolBtnNewClick()
{
    Tfrmpattern_GDZC_Add::ToolBtnNewClick();
    // Numbers are "ZCJC" plus the next counter for T_ZC_JC, taken when New is clicked, so a
    // lending abandoned before saving still uses up a number.
    m_number = QStringLiteral("ZCJC") + NextDocNo(QStringLiteral("T_ZC_JC"), DocNoMode::Counter);
    LabelDH->setText(QStringLiteral("单号：") + m_number);
    loginValues().LogRemark = QStringLiteral("新增资产借出") + m_number;
    enterEditState();
}

void TfrmGDZCJieChu::ToolBtnModClick()
{
    // Only a returned lending is refused here; the modify transition in WriteRecord also changes
    // only an open row.
    if (m_status == lendingstate::Returned) {
        inform(this, QStringLiteral("已归还的单据不允许修改！"));
        return;
    }
    Tfrmpattern_GDZC_Add::ToolBtnModClick();
    loginValues().LogRemark = QStringLiteral("修改资产借出") + m_number;
    enterEditState();
}

void TfrmGDZCJieChu::ToolBtnDelClick()
{
    // Only open lendings are refused; a returned one, or an empty status, goes on to DeleteRecord.
    if (m_status == lendingstate::Open) {
        inform(this, QStringLiteral("未归还的单据不允许删除！"));
        return;
    }
    loginValues().LogRemark = QStringLiteral("删除资产借出") + m_number;
    DeleteRecord();
}

void TfrmGDZCJieChu::ToolBtnSaveClick()
{
    // Checks run in order and the first empty field stops the save with its message.
    if (!require(EditZCBH, QStringLiteral("资产编号不能为空！"))
        || !require(EditJingShou->edit(), QStringLiteral("经手人名称不能为空！"))
        || !require(EditJieGei->edit(), QStringLiteral("借给人名称不能为空！"))
        // Without them a lending escapes every date filter and is never late.
        || !require(DateTimePickerJieC, QStringLiteral("借出日期不能为空！"))
        || !require(DateTimePickerGH, QStringLiteral("预还日期不能为空！")))
        return;
    // Copied first so that reopenAt gets the saved number even if the member changes while
    // SaveRecord runs.
    const QString number = m_number;
    if (SaveRecord())
        reopenAt(KeyColumn, number);
}

void TfrmGDZCJieChu::pickAsset()
{
    // A cancelled pick returns nothing and leaves the fields as they were.
    if (const auto row = pickers::pick(custodypickers::LendableAsset, this))
        takeAsset(*row);
}

void TfrmGDZCJieChu::takeAsset(const QVariantMap &row)
{
    // The picked row's N_ID becomes the asset key that WriteRecord stores in N_ZC_ID.
    m_assetKey = row.value(QStringLiteral("N_ID")).toString();
    for (const auto &[column, field] : assetFields(*this))
        field->setText(row.value(column).toString());
    m_lookup->markSettled();
}

void TfrmGDZCJieChu::forgetAsset()
{
    m_assetKey.clear();
    for (const auto &[column, field] : assetFields(*this)) {
        // The bar code field is skipped so the text the user typed stays in place.
        if (field != EditTiaoXingMa)
            field->clear();
    }
}

std::optional<QVariantMap> TfrmGDZCJieChu::findAsset(const QString &barcode) const
{
    // While modifying, the lending's own asset (lent by it) is still valid.
    if (EditMode == 0 && !m_shownBarcode.isEmpty() && barcode == m_shownBarcode) {
        // The browse row already holds the asset columns under the same names, but it keeps the
        // asset key in N_ZC_ID, so N_ID is filled from m_previousAssetKey.
        QVariantMap own = browseSet().rowMap();
        own.insert(QStringLiteral("N_ID"), m_previousAssetKey);
        return own;
    }
    ClientDataSet &query = dataModule().ADOQryComm;
    OpenSql(query, lendingsql::lendableByBarcodeSql(barcode));
    // No lendable asset with that bar code gives nullopt, which makes the lookup report notFound.
    if (query.isEmpty())
        return std::nullopt;
    return query.rowMap();
}

void TfrmGDZCJieChu::WriteRecord(const QString &action)
{
    ClientDataSet &comm = dataModule().ADOQryComm;
    // A delete writes nothing else: the transition works from the number alone.
    if (action == u"delete") {
        lendingtransitions::deleteReturnedLending(comm, m_number);
        return;
    }
    const LoginValues &login = loginValues();
    const std::optional<QString> fee = amount::clean(EditMoney->text());
    // D_REG_DATE is the server's date, not the client's; a fee that amount::clean rejects is
    // stored as empty text.
    const lifecycle::Assignments values = {
        {QStringLiteral("N_ZC_ID"), m_assetKey},
        {QStringLiteral("D_JC_DATE"), DateTimePickerJieC->text()},
        {QStringLiteral("D_GH_DATE"), DateTimePickerGH->text()},
        {QStringLiteral("N_REMARK"), MemoBeiZhu->toPlainText()},
        {QStringLiteral("N_JS_REN_ID"), EditJingShou->text()},
        {QStringLiteral("N_SH_REN_ID"), EditShenHe->text()},
        {QStringLiteral("N_JG_REN"), EditJieGei->text()},
        {QStringLiteral("N_JC_ADD"), EditAdd->text()},
        {QStringLiteral("N_JC_MONEY"), fee.value_or(QString())},
        {QStringLiteral("D_REG_DATE"), ServerDate(QStringLiteral("Date"))},
        {QStringLiteral("N_REG_ID_FK"), login.CurUserCode},
        {QStringLiteral("N_REG_NAME"), login.CurUserName},
    };
    if (action == u"insert") {
        // The asset is marked lent before the row is inserted. Every value is escaped and quoted,
        // with the key and the open state first, e.g. insert into T_ZC_JC(N_JC_ID, N_JC_TYPE,
        // N_ZC_ID, ...) Values('ZCJC…','…','…').
        lifecycle::apply(comm, lendingtransitions::lendAsset(), m_assetKey);
        QStringList columns = {KeyColumn, QStringLiteral("N_JC_TYPE")};
        QStringList texts = {sqlEscape(m_number), lendingstate::Open};
        for (const auto &[column, value] : values) {
            columns << column;
            texts << sqlEscape(value);
        }
        ExecSql(comm, QStringLiteral("insert into T_ZC_JC(") + columns.join(QStringLiteral(", ")) + QStringLiteral(") Values('")
                          + texts.join(QStringLiteral("','")) + QStringLiteral("')"));
        return;
    }
    // A returned lending is history: the statement changes the row only while it is open.
    lifecycle::apply(comm, lendingtransitions::modifyOpenLending(values), m_number);
    // When the asset is unchanged it only has its lent state kept.
    if (m_assetKey == m_previousAssetKey) {
        lifecycle::apply(comm, lendingtransitions::keepLentAsset(), m_assetKey);
        return;
    }
    // A swapped asset is released before the new one is marked lent, so the old card is freed and
    // the new one taken.
    lifecycle::apply(comm, lendingtransitions::releaseAsset(), m_previousAssetKey);
    lifecycle::apply(comm, lendingtransitions::lendAsset(), m_assetKey);
}

void TfrmGDZCJieChu::printPreview()
{
    // Each print action hands off to the menu built in the constructor with the lending template.
    m_print->preview();
}

void TfrmGDZCJieChu::modifyPrintFormat()
{
    m_print->editLayout();
}

void TfrmGDZCJieChu::restorePrintFormat()
{
    m_print->restoreDefault();
}
