/*
 * Runs the asset card for T_ENTERPRISE on top of the shared card base, which drives browse, new,
 * modify and save. buildFields binds each editor to a column. ShowRecord copies the browse row
 * into the editors, the keys and shown state, the histories and the tabs. WriteRecord turns the
 * editors into values for insert, update or delete. An update runs as a lifecycle transition
 * guarded by the state that was shown, so a card changed meanwhile by another workstation is
 * refused. The tabs are disabled while editing and reload the card through reloadAt after they
 * write to it.
 */
#include "tfrmgdzcdengji.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "accessorytab.h"
#include "amount.h"
#include "amountedit.h"
#include "assetstates.h"
#include "assetcardsql.h"
#include "assetlabelentry.h"
#include "assethistories.h"
#include "clientdataset.h"
#include "datagrid.h"
#include "datebox.h"
#include "datetext.h"
#include "depreciationtab.h"
#include "docnumber.h"
#include "environment.h"
#include "fieldgrid.h"
#include "lifecycle.h"
#include "loginvalues.h"
#include "operationlog.h"
#include "picturetab.h"
#include "pickers.h"
#include "printmenu.h"
#include "reportdata.h"
#include "rowhistory.h"
#include "prompt.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"

namespace {

const QStringList Units = {QStringLiteral("个"), QStringLiteral("张"), QStringLiteral("本"), QStringLiteral("台"),
                           QStringLiteral("只"), QStringLiteral("箱"), QStringLiteral("条"), QStringLiteral("册")};

// freeText makes the box editable, so a value outside its list can be typed.
QComboBox *listBox(QWidget *parent, bool freeText)
{
    auto *box = new QComboBox(parent);
    box->setEditable(freeText);
    box->setMinimumWidth(140);
    return box;
}

} // namespace

TfrmGDZCDengJi::TfrmGDZCDengJi(QWidget *parent)
    : Tfrmpattern_GDZC_Add(parent)
{
    setWindowTitle(QStringLiteral("资产登记"));
    // Tells the base which table and key column the card stores, and which message to use when the
    // row has changed since it was shown.
    setStoredRow(QStringLiteral("T_ENTERPRISE"), QStringLiteral("N_ID"), lifecycle::RecordChangedMessage);
    setTitle(QStringLiteral("资产登记"));
    hideToolButton(ToolBtnDel);
    // buildFields creates Tabs, so it must run before buildTabs. fillLists fills boxes that
    // buildFields creates.
    buildFields();
    buildTabs();
    fillLists();
    m_print = new PrintMenu(QStringLiteral("GDZCDengJi.html"), [](ReportData &data) {
        // The print header is whatever row the shared scan query holds when printing runs.
        data.addRecord(QStringLiteral("header"), dataModule().ADOQryScan);
        data.setCaptions(assetPrintCaptions());
    }, this);
    ToolBtnPrint->menu()->addAction(QStringLiteral("打印资产标签"), this, [this] {
        // A true result reloads the card, so a barcode the label dialog wrote shows up.
        if (printAssetLabels({m_key}, this))
            reloadAt(m_key); // the barcode it was given
    });
    m_print->setDocumentNumber([this] { return EditCode->text(); });
    resize(1000, 760);
}

void TfrmGDZCDengJi::printPreview()
{
    m_print->preview();
}

void TfrmGDZCDengJi::modifyPrintFormat()
{
    m_print->editLayout();
}

void TfrmGDZCDengJi::restorePrintFormat()
{
    m_print->restoreDefault();
}

TfrmGDZCDengJi::~TfrmGDZCDengJi() = default;

void TfrmGDZCDengJi::buildFields()
{
    QWidget *panel = Panel2();
    EditCode = new QLineEdit(panel);
    ComboBoxLB = listBox(panel, true);
    ComboBoxZL = listBox(panel, true);
    ComboBoxXL = listBox(panel, true);
    ComboBoxLaiYuan = listBox(panel, true);
    ComboBoxYongTu = listBox(panel, true);
    EditPeiZhi = new QLineEdit(panel);
    ComboBoxJLDW = listBox(panel, true);
    ComboBoxJLDW->addItems(Units);
    EditBuMen = new QLineEdit(panel);
    BtnBuMen = new QToolButton(panel);
    ComboBoxAdd = listBox(panel, true);
    EditBaoGuanYuan = new QLineEdit(panel);
    BtnBaoGuanYuan = new QToolButton(panel);
    EditPrice = new AmountEdit(QStringLiteral("购买价格"), panel);
    EditBaoXiu = new QLineEdit(panel);
    DateTimePickerQiYong = new DateBox(panel);
    EditSupplier = new QLineEdit(panel);
    BtnSupplier = new QToolButton(panel);
    EditTiaoXingMa = new QLineEdit(panel);
    EditPM = new QLineEdit(panel);
    for (int i = 0; i < 4; ++i)
        EditZiDingYi.append(new QLineEdit(panel));
    ComboBoxState = listBox(panel, false);
    ComboBoxJieChu = listBox(panel, false);
    ComboBoxJieChu->addItems({assetstate::NotLent, assetstate::Lent});
    MemoBeiZhu = new QPlainTextEdit(panel);
    MemoBeiZhu->setMaximumHeight(60);
    EditJCHAN = new AmountEdit(QStringLiteral("预净残"), panel);
    EditSYYear = new QLineEdit(panel);
    EditSYMonth = new QLineEdit(panel);
    // These stay bound while hidden, so their values are shown and saved unchanged through
    // WriteRecord.
    for (QLineEdit *hidden : std::initializer_list<QLineEdit *>{EditJCHAN, EditSYYear, EditSYMonth})
        hidden->hide();
    for (QToolButton *button : {BtnBuMen, BtnBaoGuanYuan, BtnSupplier})
        button->setText(QStringLiteral("..."));

    // Keys other than digits are discarded; amounts check themselves.
    auto *whole = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    EditBaoXiu->setValidator(whole);
    EditSYYear->setValidator(whole);
    EditSYMonth->setValidator(whole);
    // The supplier is only set through its picker, which also records m_supplierKey. The name is
    // never typed.
    EditSupplier->setReadOnly(true);

    const auto withButton = [panel](QLineEdit *edit, QToolButton *button) { return fieldWithButton(panel, edit, button); };
    const QList<QPair<QString, QWidget *>> cells = {
        {QStringLiteral("*资产编码："), EditCode},
        {QStringLiteral("资产类别："), ComboBoxLB},
        {QStringLiteral("  子类名："), ComboBoxZL},
        {QStringLiteral("  小类名："), ComboBoxXL},
        {QStringLiteral("资产来源："), ComboBoxLaiYuan},
        {QStringLiteral("资产用途："), ComboBoxYongTu},
        {QStringLiteral("资产配置："), EditPeiZhi},
        {QStringLiteral("计量单位："), ComboBoxJLDW},
        {QStringLiteral("使用部门："), withButton(EditBuMen, BtnBuMen)},
        {QStringLiteral("部门位置："), ComboBoxAdd},
        {QStringLiteral("*保管员："), withButton(EditBaoGuanYuan, BtnBaoGuanYuan)},
        {QStringLiteral("购买价格："), EditPrice},
        {QStringLiteral("保修期(月)："), EditBaoXiu},
        {QStringLiteral("启用日期："), DateTimePickerQiYong},
        {QStringLiteral("供应商："), withButton(EditSupplier, BtnSupplier)},
        {QStringLiteral("  条形码："), EditTiaoXingMa},
        {QStringLiteral("资产PM编码："), EditPM},
        {QStringLiteral(" 自定义1："), EditZiDingYi[0]},
        {QStringLiteral(" 自定义2："), EditZiDingYi[1]},
        {QStringLiteral(" 自定义3："), EditZiDingYi[2]},
        {QStringLiteral(" 自定义4："), EditZiDingYi[3]},
        {QStringLiteral("资产状态："), ComboBoxState},
        {QStringLiteral("是否借出："), ComboBoxJieChu},
    };
    auto *grid = new QGridLayout;
    constexpr int PerRow = 3;
    // Three label-and-field pairs per row. The returned row is the first one free for the memo.
    const int memoRow = addLabelledCells(grid, panel, cells, PerRow);
    grid->addWidget(new QLabel(QStringLiteral("资产备注："), panel), memoRow, 0, Qt::AlignRight | Qt::AlignTop);
    // The memo spans the five columns after its label, the same width as three pairs.
    grid->addWidget(MemoBeiZhu, memoRow, 1, 1, PerRow * 2 - 1);

    auto *layout = new QVBoxLayout(panel);
    layout->addLayout(grid);
    layout->addWidget(new QLabel(QStringLiteral("↓保存后可添加资产其它信息(附属设备、资产图片、折旧计算)"), panel));
    // Created here, inside the panel under the grid. buildTabs fills it.
    Tabs = new QTabWidget(panel);
    Tabs->setMinimumHeight(220);
    layout->addWidget(Tabs, 1);

    FieldBindings &f = fields();
    f.bind(QStringLiteral("N_M_ID"), EditCode);
    f.bind(QStringLiteral("N_LB_ID"), ComboBoxLB);
    f.bind(QStringLiteral("N_ZL_ID"), ComboBoxZL);
    f.bind(QStringLiteral("N_XL_ID"), ComboBoxXL);
    f.bind(QStringLiteral("N_LAIYUAN"), ComboBoxLaiYuan);
    f.bind(QStringLiteral("N_YONGTU"), ComboBoxYongTu);
    f.bind(QStringLiteral("N_PEIZHIE"), EditPeiZhi);
    f.bind(QStringLiteral("N_DANWEI"), ComboBoxJLDW);
    f.bind(QStringLiteral("N_BUMEN"), EditBuMen);
    f.bind(QStringLiteral("N_ADD"), ComboBoxAdd);
    f.bind(QStringLiteral("N_BAOGUANYUN"), EditBaoGuanYuan);
    f.bind(QStringLiteral("F_PRICE"), EditPrice);
    f.bind(QStringLiteral("F_JCHAN"), EditJCHAN);
    f.bind(QStringLiteral("I_SY_YEAR"), EditSYYear);
    f.bind(QStringLiteral("I_SY_MONTH"), EditSYMonth);
    f.bind(QStringLiteral("D_S_QIYONG"), DateTimePickerQiYong);
    f.bind(QStringLiteral("I_BAOX_MONTH"), EditBaoXiu);
    f.bind(QStringLiteral("N_TX_NUM"), EditTiaoXingMa);
    f.bind(QStringLiteral("N_PM_NUM"), EditPM);
    for (int i = 0; i < 4; ++i)
        f.bind(QStringLiteral("N_MY_Z%1").arg(i + 1), EditZiDingYi[i]);
    f.bind(QStringLiteral("N_STATE"), ComboBoxState);
    f.bind(QStringLiteral("N_JIECHU"), ComboBoxJieChu);
    f.bind(QStringLiteral("N_REMARK"), MemoBeiZhu);
    f.addControl(BtnBuMen);
    f.addControl(BtnBaoGuanYuan);
    f.addControl(BtnSupplier);

    // activated fires only on a user's choice, so setCurrentText in ToolBtnInClick does not reload
    // the sub-lists.
    connect(ComboBoxLB, &QComboBox::activated, this, &TfrmGDZCDengJi::chooseCategory);
    connect(ComboBoxZL, &QComboBox::activated, this, &TfrmGDZCDengJi::chooseSubCategory);
    connect(BtnBuMen, &QToolButton::clicked, this, &TfrmGDZCDengJi::pickDepartment);
    connect(BtnBaoGuanYuan, &QToolButton::clicked, this, &TfrmGDZCDengJi::pickCustodian);
    connect(BtnSupplier, &QToolButton::clicked, this, &TfrmGDZCDengJi::pickSupplier);
}

void TfrmGDZCDengJi::buildTabs()
{
    m_accessories = new AccessoryTab(Tabs);
    m_picture = new PictureTab(Tabs);
    m_depreciation = new DepreciationTab(Tabs);
    Tabs->addTab(m_accessories, QStringLiteral("附属设备"));
    Tabs->addTab(m_picture, QStringLiteral("资产图片"));
    Tabs->addTab(m_depreciation, QStringLiteral("折旧计算"));
    // The picture tab passes its asset key, which is the card's key.
    connect(m_picture, &PictureTab::pictureChanged, this, &TfrmGDZCDengJi::reloadAt);
    connect(m_depreciation, &DepreciationTab::parametersSaved, this, [this] { reloadAt(m_key); });
    connect(m_depreciation, &DepreciationTab::cardChanged, this, [this] { reloadAt(m_key); });

    // One data set and one grid per entry of assetHistories(), appended in the same order.
    // showHistories relies on index i matching in all three lists.
    for (const AssetHistory &history : assetHistories()) {
        auto *dataSet = new ClientDataSet(&dataModule().SocketConnection1, loginValues().CurProvider, this);
        auto *grid = new DataGrid(Tabs);
        grid->setColumns(history.columns);
        grid->setDataSet(dataSet);
        m_histories.append(dataSet);
        m_historyGrids.append(grid);
        Tabs->addTab(grid, history.title);
    }
    // What the server recorded of this asset's changes, in the card's own captions.
    m_changes = new RowHistory(Tabs);
    // A column bound to no field gets an empty caption.
    m_changes->setCaptions([this](const QString &column) {
        QWidget *field = fields().control(column);
        return field ? cellCaption(field) : QString();
    });
    Tabs->addTab(m_changes, QStringLiteral("变动记录"));
}

void TfrmGDZCDengJi::fillLists()
{
    ClientDataSet &query = dataModule().ADOQryComm;
    // The category box's items and m_categoryKeys are filled together, so an item's index is its
    // key's index.
    OpenSql(query, QStringLiteral("select * from T_ZC_TYPE where N_TYPE_F_ID = '0' "));
    for (query.first(); !query.eof(); query.next()) {
        ComboBoxLB->addItem(query.text(QStringLiteral("N_TYPE_CODE")));
        m_categoryKeys.append(query.text(QStringLiteral("N_TYPE_Z_ID")));
    }
    const QList<QPair<QComboBox *, QString>> dictionaries = {
        {ComboBoxLaiYuan, QStringLiteral("23")}, {ComboBoxYongTu, QStringLiteral("24")}, {ComboBoxAdd, QStringLiteral("22")}};
    for (const auto &[box, key] : dictionaries) {
        // Each box lists the entries stored under its dictionary key.
        OpenSql(query, QStringLiteral("select * from T_DIC_M where N_KEY_FK = '") + key + QStringLiteral("' "));
        for (query.first(); !query.eof(); query.next())
            box->addItem(query.text(QStringLiteral("N_DIC_INFO")));
    }
}

QString TfrmGDZCDengJi::browseSql() const
{
    // While viewing, the browse query is limited to the one viewed asset.
    return m_viewedKey.isEmpty() ? assetBrowseSql() : assetViewSql(m_viewedKey);
}

bool TfrmGDZCDengJi::startViewing(const QString &assetKey)
{
    m_viewedKey = assetKey;
    // A viewed card can only be browsed. Its buttons are hidden and its tabs are read-only before
    // the card starts.
    for (QToolButton *button : {ToolBtnNew, ToolBtnMod, ToolBtnDel})
        hideToolButton(button);
    m_accessories->setReadOnly(true);
    m_picture->setReadOnly(true);
    m_depreciation->setReadOnly(true);
    return start(Opening::Browse, QStringLiteral("N_ID"), assetKey);
}

void TfrmGDZCDengJi::chooseCategory(int index)
{
    // A new category invalidates both lower lists and the sub-category keys.
    ComboBoxZL->clear();
    ComboBoxXL->clear();
    m_subCategoryKeys.clear();
    // Typed text can leave an index with no matching key. The lists then stay empty.
    if (index < 0 || index >= m_categoryKeys.size())
        return;
    ClientDataSet &query = dataModule().ADOQryComm;
    OpenSql(query, QStringLiteral("select * from T_ZC_TYPE where N_TYPE_F_ID = '") + sqlEscape(m_categoryKeys[index]) + u'\'');
    for (query.first(); !query.eof(); query.next()) {
        ComboBoxZL->addItem(query.text(QStringLiteral("N_TYPE_CODE")));
        m_subCategoryKeys.append(query.text(QStringLiteral("N_TYPE_Z_ID")));
    }
    // No sub-category is chosen until the user picks one.
    ComboBoxZL->setCurrentIndex(-1);
}

void TfrmGDZCDengJi::chooseSubCategory(int index)
{
    ComboBoxXL->clear();
    if (index < 0 || index >= m_subCategoryKeys.size())
        return;
    ClientDataSet &query = dataModule().ADOQryComm;
    OpenSql(query, QStringLiteral("select * from T_ZC_TYPE where N_TYPE_F_ID = '") + sqlEscape(m_subCategoryKeys[index]) + u'\'');
    for (query.first(); !query.eof(); query.next())
        ComboBoxXL->addItem(query.text(QStringLiteral("N_TYPE_CODE")));
    ComboBoxXL->setCurrentIndex(-1);
}

void TfrmGDZCDengJi::pickDepartment()
{
    if (const auto row = pickers::pick(pickers::Department, this))
        EditBuMen->setText(row->value(QStringLiteral("BMMC")).toString());
}

void TfrmGDZCDengJi::pickCustodian()
{
    if (const auto row = pickers::pick(pickers::Contact, this))
        EditBaoGuanYuan->setText(row->value(QStringLiteral("MC")).toString());
}

void TfrmGDZCDengJi::pickSupplier()
{
    if (const auto row = pickers::pick(pickers::Supplier, this)) {
        m_supplierKey = row->value(QStringLiteral("N_GYS_ID")).toString();
        EditSupplier->setText(row->value(QStringLiteral("N_GYS_NAME")).toString());
    }
}

void TfrmGDZCDengJi::ClearRecord()
{
    // The base clears the bound fields first. Then the card's own keys and defaults are set.
    Tfrmpattern_GDZC_Add::ClearRecord();
    m_key.clear();
    m_supplierKey.clear();
    m_requestKey.clear();
    m_shownState.clear();
    m_shownLending.clear();
    EditSupplier->clear();
    DateTimePickerQiYong->setValue(environment::today());
    resetStateList();
    // A new card starts in use and not lent, dated today.
    ComboBoxState->setCurrentText(assetstate::InUse);
    ComboBoxJieChu->setCurrentText(assetstate::NotLent);
    setStatusText(1, QStringLiteral("制单人:"));
    setStatusText(2, QStringLiteral("制单日期:"));
    m_depreciation->clear();
    m_accessories->showAsset(QString());
    m_picture->showAsset(QString(), QByteArray());
}

void TfrmGDZCDengJi::showTabs()
{
    const ClientDataSet &row = browseSet();
    m_accessories->showAsset(m_key);
    m_picture->showAsset(m_key, row.bytes(QStringLiteral("I_IMG")));
    // The depreciation tab gets the row version that was loaded, so it can detect another
    // workstation's change before rebuilding.
    m_depreciation->showAsset({m_key, row.real(QStringLiteral("F_PRICE")), row.date(QStringLiteral("D_S_QIYONG")),
                               row.text(QStringLiteral("N_ZJ_TYPE")), row.text(QStringLiteral("F_JCHAN")),
                               row.text(QStringLiteral("I_SY_YEAR")), row.text(QStringLiteral("I_SY_MONTH")),
                               loadedRow().version});
}

void TfrmGDZCDengJi::reloadAt(const QString &key)
{
    OpenSql(browseSet(), browseSql());
    // Reopens the browse query and positions it on the key, so the card shows that asset's current
    // row.
    browseSet().locate(QStringLiteral("N_ID"), key);
    ShowRecord();
}

void TfrmGDZCDengJi::resetStateList()
{
    // Only the two states a user may choose are offered; another stored
    // state is added by the field binding when a card shows it.
    ComboBoxState->clear();
    ComboBoxState->addItems(assetstate::Available);
}

void TfrmGDZCDengJi::showSupplier()
{
    const ClientDataSet &row = browseSet();
    QString name = row.text(QStringLiteral("N_GYS_NAME"));
    // A supplier deleted since it was chosen is still shown, marked (已删除).
    if (row.text(QStringLiteral("N_GYS_STATE")) == assetstate::Deleted)
        name += QStringLiteral("(已删除)");
    EditSupplier->setText(name);
}

void TfrmGDZCDengJi::showHistories()
{
    const QList<AssetHistory> &all = assetHistories();
    for (qsizetype i = 0; i < all.size(); ++i) {
        // With no asset each history closes; otherwise each history's SQL is completed with the
        // escaped key and a closing quote.
        if (m_key.isEmpty())
            m_histories[i]->close();
        else
            OpenSql(*m_histories[i], all[i].sql + sqlEscape(m_key) + u'\'');
    }
    m_changes->showRow(QStringLiteral("T_ENTERPRISE"), m_key);
}

void TfrmGDZCDengJi::ShowRecord()
{
    ClientDataSet &row = browseSet();
    // An empty browse clears the card. m_key is then empty, so the histories close.
    if (row.isEmpty()) {
        ClearRecord();
        showHistories();
        return;
    }
    // The list is reset before the base fills the fields, so a stored state outside it can be
    // added when it is shown.
    resetStateList();
    Tfrmpattern_GDZC_Add::ShowRecord();
    m_key = row.text(QStringLiteral("N_ID"));
    m_supplierKey = row.text(QStringLiteral("N_TONGYSHANG"));
    m_requestKey = row.text(QStringLiteral("N_SG_ID"));
    m_shownState = row.text(QStringLiteral("N_STATE"));
    m_shownLending = row.text(QStringLiteral("N_JIECHU"));
    showSupplier();
    setStatusText(1, QStringLiteral("制单人:") + row.text(QStringLiteral("N_REG_NAME")));
    setStatusText(2, QStringLiteral("制单日期:") + row.text(QStringLiteral("D_REG_DATE")));
    showHistories();
    showTabs();
}

void TfrmGDZCDengJi::EnterBrowseMode()
{
    Tfrmpattern_GDZC_Add::EnterBrowseMode();
    EditSupplier->setReadOnly(true);
    Tabs->setEnabled(true);
}

void TfrmGDZCDengJi::enterEditState()
{
    SetEditButtons();
    fields().setEditable(true);
    // The state can be chosen on a new card, or on an available one.
    ComboBoxState->setEnabled(EditMode == 1 || shownAssetIsAvailable());
    ComboBoxJieChu->setEnabled(false);
    EditSupplier->setReadOnly(true);
    // The tabs stay disabled until the card is saved or the edit is left.
    Tabs->setEnabled(false);
}

bool TfrmGDZCDengJi::shownAssetIsAvailable() const
{
    // Available means one of the selectable states and not lent.
    return assetstate::Available.contains(m_shownState) && m_shownLending == assetstate::NotLent;
}

void TfrmGDZCDengJi::ToolBtnNewClick()
{
    Tfrmpattern_GDZC_Add::ToolBtnNewClick();
    // The new key also becomes the default asset code.
    m_key = QStringLiteral("ZCXX") + NextDocNo(QStringLiteral("T_ENTERPRISE"), DocNoMode::Dated);
    EditCode->setText(m_key);
    enterEditState();
    loginValues().LogRemark = QStringLiteral("新增固定资产") + EditCode->text();
}

void TfrmGDZCDengJi::ToolBtnModClick()
{
    Tfrmpattern_GDZC_Add::ToolBtnModClick();
    enterEditState();
    loginValues().LogRemark = QStringLiteral("修改固定资产") + EditCode->text();
}

void TfrmGDZCDengJi::ToolBtnDelClick()
{
    loginValues().LogRemark = QStringLiteral("删除固定资产") + EditCode->text();
    DeleteRecord();
}

void TfrmGDZCDengJi::ToolBtnInClick()
{
    const auto request = pickers::pick(pickers::PurchaseRequest, this);
    if (!request)
        return;
    // The request key is kept, so the insert in WriteRecord can claim the request.
    m_requestKey = request->value(QStringLiteral("N_SG_ID")).toString();
    ComboBoxLB->setCurrentText(request->value(QStringLiteral("N_LEIB_ID")).toString());
    ComboBoxZL->setCurrentText(request->value(QStringLiteral("N_ZL_ID")).toString());
    ComboBoxXL->setCurrentText(request->value(QStringLiteral("N_XL_ID")).toString());
    EditPeiZhi->setText(request->value(QStringLiteral("N_GUIG")).toString());
    ComboBoxJLDW->setCurrentText(request->value(QStringLiteral("N_SG_DANWEI")).toString());
    EditPrice->setText(amount::fieldText(request->value(QStringLiteral("F_DANJ")).toDouble()));
    EditBuMen->setText(request->value(QStringLiteral("N_SGBM")).toString());
}

void TfrmGDZCDengJi::ToolBtnSaveClick()
{
    if (!require(EditCode, QStringLiteral("资产编码不能为空!"))
        || !require(EditBaoGuanYuan, QStringLiteral("请填入保管员名称!")))
        return;
    // Blank number fields are saved as 0.
    for (QLineEdit *number : {EditSYYear, EditSYMonth, EditBaoXiu}) {
        if (number->text().trimmed().isEmpty())
            number->setText(QStringLiteral("0"));
    }
    // The key is copied before saving, so the card reopens on the asset just saved.
    const QString key = m_key;
    if (SaveRecord())
        reopenAt(QStringLiteral("N_ID"), key);
}

void TfrmGDZCDengJi::WriteRecord(const QString &action)
{
    ClientDataSet &comm = dataModule().ADOQryComm;
    if (action == u"delete") {
        ExecSql(comm, deleteAssetSql(m_key));
        return;
    }
    const LoginValues &login = loginValues();
    AssetValues values = {
        {QStringLiteral("N_M_ID"), EditCode->text()},
        {QStringLiteral("N_LB_ID"), ComboBoxLB->currentText()},
        {QStringLiteral("N_ZL_ID"), ComboBoxZL->currentText()},
        {QStringLiteral("N_XL_ID"), ComboBoxXL->currentText()},
        {QStringLiteral("N_LAIYUAN"), ComboBoxLaiYuan->currentText()},
        {QStringLiteral("N_YONGTU"), ComboBoxYongTu->currentText()},
        {QStringLiteral("N_PEIZHIE"), EditPeiZhi->text()},
        {QStringLiteral("N_DANWEI"), ComboBoxJLDW->currentText()},
        {QStringLiteral("N_BUMEN"), EditBuMen->text()},
        {QStringLiteral("N_ADD"), ComboBoxAdd->currentText()},
        {QStringLiteral("N_BAOGUANYUN"), EditBaoGuanYuan->text()},
        {QStringLiteral("F_PRICE"), EditPrice->sqlNumber()},
        {QStringLiteral("F_JCHAN"), EditJCHAN->sqlNumber()},
        {QStringLiteral("I_SY_YEAR"), EditSYYear->text()},
        {QStringLiteral("I_SY_MONTH"), EditSYMonth->text()},
        {QStringLiteral("D_S_QIYONG"), DateTimePickerQiYong->text()},
        {QStringLiteral("I_BAOX_MONTH"), EditBaoXiu->text()},
        {QStringLiteral("N_TONGYSHANG"), m_supplierKey},
        {QStringLiteral("N_TX_NUM"), EditTiaoXingMa->text()},
        {QStringLiteral("N_PM_NUM"), EditPM->text()},
        {QStringLiteral("N_MY_Z1"), EditZiDingYi[0]->text()},
        {QStringLiteral("N_MY_Z2"), EditZiDingYi[1]->text()},
        {QStringLiteral("N_MY_Z3"), EditZiDingYi[2]->text()},
        {QStringLiteral("N_MY_Z4"), EditZiDingYi[3]->text()},
        {QStringLiteral("N_STATE"), ComboBoxState->currentText()},
        {QStringLiteral("N_JIECHU"), assetstate::NotLent},
        {QStringLiteral("N_REMARK"), MemoBeiZhu->toPlainText()},
        {QStringLiteral("N_REG_ID_FK"), login.CurUserCode},
        {QStringLiteral("N_REG_NAME"), login.CurUserName},
        {QStringLiteral("D_REG_DATE"), ServerDate(QStringLiteral("Date"))},
        {QStringLiteral("N_SG_ID"), m_requestKey},
    };
    if (action == u"insert") {
        // The claim must affect exactly one row, otherwise no asset is inserted. This stops two
        // cards from taking the same purchase request.
        if (!m_requestKey.isEmpty())
            lifecycle::expectOneRow(comm, claimPurchaseRequestSql(m_requestKey), lifecycle::DocumentChangedMessage);
        ExecSql(comm, insertAssetSql(m_key, values));
        return;
    }
    // Lending is the custody documents' business; the state only while the
    // asset is free to choose one. Either way the asset must still be as shown.
    values.removeIf([this](const auto &value) {
        // For example, a lent asset keeps both its lending status and its state. Only the other
        // columns change.
        return value.first == u"N_JIECHU" || (value.first == u"N_STATE" && !shownAssetIsAvailable());
    });
    // The update applies only while the row is still in the state that was shown: available, or
    // exactly m_shownState.
    const lifecycle::Guard guard = shownAssetIsAvailable() ? lifecycle::availableAsset() : lifecycle::assetIn(m_shownState);
    lifecycle::apply(comm, lifecycle::assetTransition(guard, values), m_key);
}
