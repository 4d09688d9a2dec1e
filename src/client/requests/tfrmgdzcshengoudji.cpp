/*
 * Enters and edits purchase requests stored in T_ZC_SG. The constructor builds the fields, binds
 * each one to a column, loads the top type list and sets up printing. The three type boxes cascade
 * by name through two signal handlers. New assigns a dated key, Modify and Delete are refused once
 * a request has left the pending state, and Save validates the fields before handing off to
 * saveAndShow. WriteRecord then turns the action into an insert, an update or a delete of the
 * pending row. ShowRecord and ClearRecord keep m_key and the status bar matched to the browse set.
 */
#include "tfrmgdzcshengoudji.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include "amountedit.h"
#include "clientdataset.h"
#include "docnumber.h"
#include "fieldgrid.h"
#include "insertstatement.h"
#include "loginvalues.h"
#include "operationlog.h"
#include "pickeredit.h"
#include "pickers.h"
#include "printmenu.h"
#include "prompt.h"
#include "purchasesql.h"
#include "reportdata.h"
#include "rightcheckbox.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"

namespace {

// Right code handed to RequestDocument with the table and the state column's caption.
constexpr int PurchaseApprovalRight = 63;

// Default units. The box is editable, so any other unit can be typed.
const QStringList Units = {QStringLiteral("个"), QStringLiteral("张"), QStringLiteral("本"), QStringLiteral("台"),
                           QStringLiteral("只"), QStringLiteral("箱"), QStringLiteral("条"), QStringLiteral("册")};

} // namespace

TfrmGDZCShenGouDJi::TfrmGDZCShenGouDJi(QWidget *parent)
    : RequestDocument(purchasesql::table(), PurchaseApprovalRight, QStringLiteral("申购状态"), parent)
{
    setWindowTitle(QStringLiteral("资产申购登记"));
    setTitle(QStringLiteral("资产申购登记"));
    hideToolButton(ToolBtnIn);
    buildFields();
    // Runs after buildFields so the boxes exist. Signals are blocked, so loading the top types
    // does not fire the cascade.
    fillTopTypes();
    // The whole browse set, one request a page; the shown one also as header.
    m_print = new PrintMenu(QStringLiteral("GDZCShenGouDJi.html"), [](ReportData &data) {
        data.addRecord(QStringLiteral("header"), dataModule().ADOQryScan);
        data.addRows(QStringLiteral("rows"), dataModule().ADOQryScan);
    }, this);
    resize(820, 560);
}

TfrmGDZCShenGouDJi::~TfrmGDZCShenGouDJi() = default;

void TfrmGDZCShenGouDJi::buildFields()
{
    QWidget *panel = Panel2();
    LabeledEditBH = new QLineEdit(panel);
    ComboBoxWPType = new QComboBox(panel);
    ComboBox1 = new QComboBox(panel);
    ComboBox2 = new QComboBox(panel);
    for (QComboBox *box : {ComboBoxWPType, ComboBox1, ComboBox2})
        box->setEditable(true);
    LabeledEditXHGG = new QLineEdit(panel);
    LabeledEditCKJiaG = new AmountEdit(QStringLiteral("参考单价"), panel);
    LabeledEditNUM = new QLineEdit(panel);
    // Accepts only digits, including an empty text. quantityIsValid still has to reject "" and
    // "0".
    LabeledEditNUM->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    ComboBoxJLDW = new QComboBox(panel);
    ComboBoxJLDW->setEditable(true);
    ComboBoxJLDW->addItems(Units);
    LabeledEditBM = new PickerEdit(pickers::Department, QStringLiteral("BMMC"), panel);
    LabeledEditBM->button()->setObjectName(QStringLiteral("ButtonBM"));
    LabeledEditSGZ = new PickerEdit(pickers::Contact, QStringLiteral("MC"), panel);
    LabeledEditSGZ->button()->setObjectName(QStringLiteral("ButtonYG"));
    MemoBZ = new QPlainTextEdit(panel);
    MemoBZ->setMaximumHeight(80);

    const QList<QPair<QString, QWidget *>> cells = {
        {QStringLiteral("*申购编码："), LabeledEditBH},   {QStringLiteral("物品类别："), ComboBoxWPType},
        {QStringLiteral("子类名称："), ComboBox1},        {QStringLiteral("小类名称："), ComboBox2},
        {QStringLiteral("资产配置："), LabeledEditXHGG},  {QStringLiteral("参考单价："), LabeledEditCKJiaG},
        {QStringLiteral("*申购数量："), LabeledEditNUM},  {QStringLiteral("计量单位："), ComboBoxJLDW},
        {QStringLiteral("申购部门："), LabeledEditBM},    {QStringLiteral("*申 购 人："), LabeledEditSGZ},
    };
    auto *grid = new QGridLayout;
    // The ten cells go in label and field pairs, two pairs per row. The row it returns is where
    // the reason, verdict check box, approver and reply go. The verdict widgets are not created
    // here, so they come from RequestDocument.
    int row = addLabelledCells(grid, panel, cells, 2);
    grid->addWidget(new QLabel(QStringLiteral("申请理由："), panel), row, 0, Qt::AlignRight | Qt::AlignTop);
    // Spans columns 1 to 3, the full width of two pairs.
    grid->addWidget(MemoBZ, row++, 1, 1, 3);
    grid->addWidget(CheckBoxSH, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("审核人："), panel), row, 0, Qt::AlignRight);
    grid->addWidget(LabeledEditPiZR, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("审核回复："), panel), row, 0, Qt::AlignRight);
    grid->addWidget(LabeledEditPiZHiuF, row++, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto *layout = new QVBoxLayout(panel);
    layout->addWidget(Label10, 0, Qt::AlignRight);
    layout->addLayout(grid);
    layout->addStretch();

    // Each column is bound to its widget. The pickers are bound through their inner edits, and
    // their buttons are registered as extra controls with no column of their own.
    FieldBindings &f = fields();
    f.bind(QStringLiteral("N_SG_M_ID"), LabeledEditBH);
    f.bind(QStringLiteral("N_LEIB_ID"), ComboBoxWPType);
    f.bind(QStringLiteral("N_ZL_ID"), ComboBox1);
    f.bind(QStringLiteral("N_XL_ID"), ComboBox2);
    f.bind(QStringLiteral("N_GUIG"), LabeledEditXHGG);
    f.bind(QStringLiteral("F_DANJ"), LabeledEditCKJiaG);
    f.bind(QStringLiteral("I_SG_NUM"), LabeledEditNUM);
    f.bind(QStringLiteral("N_SG_DANWEI"), ComboBoxJLDW);
    f.bind(QStringLiteral("N_SGBM"), LabeledEditBM->edit());
    f.bind(QStringLiteral("N_SGZ"), LabeledEditSGZ->edit());
    f.bind(QStringLiteral("N_SG_LIYOU"), MemoBZ);
    f.addControl(LabeledEditBM->button());
    f.addControl(LabeledEditSGZ->button());

    // Types are matched by name: the lists below follow the text above.
    connect(ComboBoxWPType, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        fillList(ComboBox1, purchasesql::secondLevelSql(text));
        ComboBox2->clear();
    });
    connect(ComboBox1, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        fillList(ComboBox2, purchasesql::thirdLevelSql(text));
    });
}

void TfrmGDZCShenGouDJi::fillTopTypes()
{
    // Blocked here as well as inside fillList. The blocker restores the earlier state on exit, so
    // nesting is harmless.
    const QSignalBlocker blocker(ComboBoxWPType);
    fillList(ComboBoxWPType, purchasesql::topTypesSql());
}

void TfrmGDZCShenGouDJi::fillList(QComboBox *box, const QString &sql)
{
    // Without the blocker, clear and addItem would fire currentTextChanged and run the cascade for
    // each intermediate text.
    const QSignalBlocker blocker(box);
    box->clear();
    // ADOQryComm is the shared command query that WriteRecord also uses.
    ClientDataSet &query = dataModule().ADOQryComm;
    OpenSql(query, sql);
    for (query.first(); !query.eof(); query.next()) {
        const QString name = query.text(QStringLiteral("N_TYPE_CODE"));
        // Empty type codes are skipped, so the list never offers a blank entry.
        if (!name.isEmpty())
            box->addItem(name);
    }
    // Leaves no selection, so the user must pick or type a type.
    box->setCurrentIndex(-1);
    box->setEditText(QString());
}

QString TfrmGDZCShenGouDJi::browseSql() const
{
    return purchasesql::browseSql();
}

void TfrmGDZCShenGouDJi::printPreview()
{
    m_print->preview();
}

void TfrmGDZCShenGouDJi::modifyPrintFormat()
{
    m_print->editLayout();
}

void TfrmGDZCShenGouDJi::restorePrintFormat()
{
    m_print->restoreDefault();
}

void TfrmGDZCShenGouDJi::ShowRecord()
{
    // The base fills the bound widgets first. An empty browse set returns before the key and
    // status are set.
    RequestDocument::ShowRecord();
    const ClientDataSet &row = browseSet();
    if (row.isEmpty())
        return;
    // m_key is the row key that save, delete and WriteRecord use.
    m_key = row.text(QStringLiteral("N_SG_ID"));
    m_registrant = row.text(QStringLiteral("N_REG_ID_FK"));
    setStatusText(1, QStringLiteral("制单人:") + row.text(QStringLiteral("N_REG_NAME")));
    setStatusText(2, QStringLiteral("制单日期:") + row.text(QStringLiteral("D_SG_DATE")));
}

void TfrmGDZCShenGouDJi::ClearRecord()
{
    RequestDocument::ClearRecord();
    m_key.clear();
    m_registrant.clear();
    setStatusText(1, QStringLiteral("制单人:"));
    setStatusText(2, QStringLiteral("制单日期:"));
}

void TfrmGDZCShenGouDJi::ToolBtnNewClick()
{
    RequestDocument::ToolBtnNewClick();
    // Each new request gets the "ZCSG" prefix followed by the next dated number for T_ZC_SG. The
    // applicant defaults to the logged-in user.
    m_key = QStringLiteral("ZCSG") + NextDocNo(QStringLiteral("T_ZC_SG"), DocNoMode::Dated);
    LabeledEditBH->setText(m_key);
    LabeledEditSGZ->setText(loginValues().CurUserName);
    enterEditState();
    // LogRemark names the action and the request code for the operation log.
    loginValues().LogRemark = QStringLiteral("新增资产申购") + LabeledEditBH->text();
}

void TfrmGDZCShenGouDJi::ToolBtnModClick()
{
    // refuseUnlessPending shows the message and returns true when the request is not pending.
    if (refuseUnlessPending(QStringLiteral("已审核的单据不允许修改！")))
        return;
    RequestDocument::ToolBtnModClick();
    enterEditState();
    loginValues().LogRemark = QStringLiteral("修改资产申购") + LabeledEditBH->text();
}

void TfrmGDZCShenGouDJi::ToolBtnDelClick()
{
    if (refuseUnlessPending(QStringLiteral("已审核的单据不允许删除！")))
        return;
    // Set before DeleteRecord so the remark carries the code of the row being deleted.
    loginValues().LogRemark = QStringLiteral("删除资产申购") + LabeledEditBH->text();
    DeleteRecord();
}

bool TfrmGDZCShenGouDJi::quantityIsValid()
{
    // toLongLong gives 0 for empty or unparseable text. So "" and "0" fail, "5" passes, and a
    // digit string too long for 64 bits also yields 0 and is rejected.
    if (LabeledEditNUM->text().trimmed().toLongLong() >= 1)
        return true;
    inform(this, QStringLiteral("申购数量必须大于0!"));
    LabeledEditNUM->setFocus();
    return false;
}

void TfrmGDZCShenGouDJi::ToolBtnSaveClick()
{
    // A verdict checks nothing the approver cannot change.
    if (!inApproval()) {
        // The checks short-circuit, so only the first failure is reported. The empty-quantity
        // check comes before quantityIsValid so that an empty field gets its own message.
        if (!require(LabeledEditBH, QStringLiteral("申购编码不能为空!"))
            || !require(LabeledEditNUM, QStringLiteral("申购数量不能为空!")) || !quantityIsValid()
            || !require(LabeledEditSGZ->edit(), QStringLiteral("申购人名称不能为空!")))
            return;
        // A blank reference price is saved as "0.00".
        if (LabeledEditCKJiaG->text().trimmed().isEmpty())
            LabeledEditCKJiaG->setText(QStringLiteral("0.00"));
    }
    // Writes under the N_SG_ID key held in m_key.
    saveAndShow(QStringLiteral("N_SG_ID"), m_key);
}

void TfrmGDZCShenGouDJi::WriteRecord(const QString &action)
{
    ClientDataSet &comm = dataModule().ADOQryComm;
    // Deletion runs deletePendingSql for m_key and expects exactly one affected row. Any other
    // count is reported with DocumentChangedMessage.
    if (action == u"delete") {
        lifecycle::expectOneRow(comm, approvalTable().deletePendingSql(m_key), lifecycle::DocumentChangedMessage);
        return;
    }
    const LoginValues &login = loginValues();
    // Stamped on every insert and update: the current user's code and name and the server's date.
    const lifecycle::Assignments registrant = {
        {QStringLiteral("N_REG_ID_FK"), login.CurUserCode},
        {QStringLiteral("N_REG_NAME"), login.CurUserName},
        {QStringLiteral("D_SG_DATE"), ServerDate(QStringLiteral("Date"))},
    };
    // A verdict leaves the request as stored: its fields are not the approver's.
    if (action == u"update" && inApproval()) {
        // Only the registrant columns pass through updateTransition; the request fields stay as
        // stored.
        lifecycle::apply(comm, updateTransition(), m_key, registrant);
        return;
    }
    const lifecycle::Assignments values = lifecycle::Assignments{
        {QStringLiteral("N_SG_M_ID"), LabeledEditBH->text()},
        {QStringLiteral("N_LEIB_ID"), ComboBoxWPType->currentText()},
        {QStringLiteral("N_GUIG"), LabeledEditXHGG->text()},
        {QStringLiteral("F_DANJ"), LabeledEditCKJiaG->sqlNumber()},
        {QStringLiteral("N_SG_DANWEI"), ComboBoxJLDW->currentText()},
        {QStringLiteral("I_SG_NUM"), QString::number(LabeledEditNUM->text().trimmed().toLongLong())},
        {QStringLiteral("N_SG_LIYOU"), MemoBZ->toPlainText()},
        {QStringLiteral("N_SGZ"), LabeledEditSGZ->text()},
        {QStringLiteral("N_SGBM"), LabeledEditBM->text()},
        {QStringLiteral("N_ZL_ID"), ComboBox1->currentText()},
        {QStringLiteral("N_XL_ID"), ComboBox2->currentText()},
    } + registrant;
    if (action == u"insert") {
        // An insert adds the key, the initial state from newState() and the base's initial
        // approval values in front of the field values.
        const lifecycle::Assignments row = lifecycle::Assignments{{QStringLiteral("N_SG_ID"), m_key},
                                                                  {QStringLiteral("N_SG_STATE"), newState()}}
                                           + approvalValuesOnInsert() + values;
        ExecSql(comm, insertStatement(QStringLiteral("T_ZC_SG"), row));
        return;
    }
    // A plain edit writes the field values and the registrant through updateTransition on m_key.
    lifecycle::apply(comm, updateTransition(), m_key, values);
}
