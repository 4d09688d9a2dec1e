/*
 * Edits one fixed-asset stock-take. Its header is paged through the shared
 * dataModule().ADOQryScan. Its lines sit in ADOQueryPDM and are kept by StockTakeLines, and its
 * scans sit in m_scanSet, where ScanCounter counts them into those lines. The form has a browse
 * state and an edit state, and isEditing is simply whether Save is enabled. In edit state, a
 * change of scope (the type chain or the department) rebuilds the lines through buildLines. Saves
 * and deletes go through writeStockTake in one transaction, guarded by m_loaded. After each write
 * the headers are reopened and relocated, and showStockTake refills the fields under m_suppress so
 * that their change signals do not rebuild the lines.
 */
#include "tfrmgdzcpandian.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "clientdataset.h"
#include "datagrid.h"
#include "docnumber.h"
#include "fieldgrid.h"
#include "help.h"
#include "lifecycle.h"
#include "linedelegate.h"
#include "loginvalues.h"
#include "operationlog.h"
#include "pickeredit.h"
#include "phonepage.h"
#include "pickers.h"
#include "printmenu.h"
#include "prompt.h"
#include "reportdata.h"
#include "rowhistory.h"
#include "scancounter.h"
#include "sqlroutines.h"
#include "stocktakelines.h"
#include "stocktakesql.h"
#include "tfrmdatamodule.h"
#include "toolbuttons.h"
#include "transaction.h"
#include "typechain.h"

namespace {

// Values of m_mode: saveClick writes "insert" for Add and "update" for anything else, and
// cancelClick relocates the header only for Mod.
const QString Add = QStringLiteral("ADD");
const QString Mod = QStringLiteral("MOD");
// Header key, used to locate rows in ADOQryScan and to tie lines and scans to the header through
// m_key.
const QString KeyColumn = QStringLiteral("N_PD_ID");
// Used both as the transaction's failure text and as expectOneRow's message on update, so both
// paths show the same wording.
const QString SaveFailedOnUpdate = QStringLiteral("修改数据，保存失败！");

// Indices into lineColumns(): 6 is I_SJ_NUM and 8 is N_PD_REMARK, the two asEditable columns.
// Reordering lineColumns moves the delegates onto other columns unless these are changed too.
constexpr int ActualColumn = 6;
constexpr int RemarkColumn = 8;

// Column order fixes the delegate indices above. The hidden columns stay in the grid's column list
// but are left out of print by printed().
QList<GridColumn> lineColumns()
{
    const auto col = [](const char *field, const char *caption, int width = 90) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(caption), width};
    };
    const auto hidden = [](const char *field) { return GridColumn{QString::fromLatin1(field), QString()}.hidden(); };
    return {
        col("D_PD_DATE", "盘点日期").withFormat(QStringLiteral("YYYY-MM-DD")).withFooter(GridFooter::Text, QStringLiteral(" 合计：")),
        col("N_TYPE_ID", "类别名称").withFooter(GridFooter::Count),
        col("N_TYPE_ID2", "子 类 名"),
        col("N_TYPE_ID3", "小 类 名"),
        col("N_BUMEN", "部门名称"),
        col("I_ZM_NUM", "账面数量", 70).withFormat(QStringLiteral("0")).withFooter(GridFooter::Sum),
        col("I_SJ_NUM", "实际数量", 70).withFormat(QStringLiteral("0")).withFooter(GridFooter::Sum).asEditable(),
        col("Num", "盈亏数量", 70).withFormat(QStringLiteral("0")).withFooter(GridFooter::Sum),
        col("N_PD_REMARK", "备注", 160).asEditable(),
        hidden("N_PD_DATA_ID"), hidden("N_PD_ID_FK"), hidden("N_PD_SHUOM"), hidden("F_Y_MONEY"), hidden("F_X_MONEY"),
        hidden("F_YK_MONEY"), hidden("N_REMARK"),
    };
}

QList<GridColumn> scanColumns()
{
    return {
        {QStringLiteral("N_SCAN_CODE"), QStringLiteral("条形码"), 110},
        {QStringLiteral("N_M_ID"), QStringLiteral("资产编号"), 110},
        {QStringLiteral("N_ZC_NAME"), QStringLiteral("资产名称"), 110},
        {QStringLiteral("N_BUMEN"), QStringLiteral("部门名称"), 90},
        {QStringLiteral("N_SCAN_RESULT"), QStringLiteral("扫描结果"), 120},
    };
}

// Keeps only visible columns, so hidden fields such as N_PD_DATA_ID never reach the printed lists.
QList<ReportData::ListColumn> printed(const QList<GridColumn> &columns)
{
    QList<ReportData::ListColumn> list;
    for (const GridColumn &column : columns) {
        if (column.visible)
            list.append({column.field, column.caption});
    }
    return list;
}

} // namespace

// Both data sets share the header connection and provider. The fields are built before RowHistory
// because its caption callback resolves columns through headerField on those widgets.
TFrmGDZCPanDian::TFrmGDZCPanDian(QWidget *parent)
    : QDialog(parent),
      ADOQueryPDM(new ClientDataSet(&dataModule().SocketConnection1, loginValues().CurProvider, this)),
      m_scanSet(new ClientDataSet(&dataModule().SocketConnection1, loginValues().CurProvider, this)),
      m_status(new QStatusBar(this))
{
    setWindowTitle(QStringLiteral("固定资产盘点"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    buildToolbar(layout);
    auto *panel = new QWidget(this);
    layout->addWidget(panel, 1);
    buildFields(panel);
    m_changes = RowHistory::besideDetails(panel, {ToolBtnNew, ToolBtnMod});
    m_changes->setCaptions([this](const QString &column) {
        const QWidget *field = headerField(column);
        return field ? cellCaption(field) : QString();
    });
    // Exactly two status panels: 0 holds the maker and 1 holds the date. showStockTake and
    // enterEditState index them directly.
    for (int i = 0; i < 2; ++i) {
        auto *label = new QLabel(this);
        m_status->addWidget(label, 1);
        m_panels.append(label);
    }
    m_status->setSizeGripEnabled(false);
    layout->addWidget(m_status);
    buildPrinting();
    resize(1100, 760);

    // The headers start closed until startNew or openAt reopens them, and the lines load with an
    // empty key, as clearStockTake does, so both grids start empty.
    dataModule().ADOQryScan.close();
    m_types->fill();
    m_lines->load(QString());
    m_scans->clear();
}

TFrmGDZCPanDian::~TFrmGDZCPanDian() = default;

void TFrmGDZCPanDian::buildToolbar(QVBoxLayout *layout)
{
    auto *toolbar = new QToolBar(this);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const auto add = [toolbar](const char *name, const char *caption, QStyle::StandardPixmap icon) {
        return addToolButton(toolbar, QString::fromLatin1(name), QString::fromUtf8(caption), icon);
    };
    ToolBtnFirst = add("ToolBtnFirst", "首张", QStyle::SP_MediaSkipBackward);
    ToolBtnPrior = add("ToolBtnPrior", "上张", QStyle::SP_MediaSeekBackward);
    ToolBtnNext = add("ToolBtnNext", "下张", QStyle::SP_MediaSeekForward);
    ToolBtnLast = add("ToolBtnLast", "末张", QStyle::SP_MediaSkipForward);
    ToolBtnRefresh = add("ToolBtnRefresh", "刷新", QStyle::SP_BrowserReload);
    toolbar->addSeparator();
    ToolBtnNew = add("ToolBtnNew", "新增", QStyle::SP_FileIcon);
    ToolBtnMod = add("ToolBtnMod", "修改", QStyle::SP_FileDialogDetailedView);
    ToolBtnDel = add("ToolBtnDel", "删除", QStyle::SP_TrashIcon);
    toolbar->addSeparator();
    ToolBtnSave = add("ToolBtnSave", "保存", QStyle::SP_DialogSaveButton);
    ToolBtnCancel = add("ToolBtnCancel", "取消", QStyle::SP_DialogCancelButton);
    ToolBtnPrint = add("ToolBtnPrint", "打印", QStyle::SP_FileDialogContentsView);
    toolbar->addSeparator();
    ToolButton1 = add("ToolButton1", "帮助", QStyle::SP_DialogHelpButton);
    ToolBtnClose = add("ToolBtnClose", "关闭", QStyle::SP_DialogCloseButton);
    layout->addWidget(toolbar);

    // Each navigation button steps the shared header set and redisplays; see move.
    connect(ToolBtnFirst, &QToolButton::clicked, this, [this] { move(&ClientDataSet::first); });
    connect(ToolBtnPrior, &QToolButton::clicked, this, [this] { move(&ClientDataSet::prior); });
    connect(ToolBtnNext, &QToolButton::clicked, this, [this] { move(&ClientDataSet::next); });
    connect(ToolBtnLast, &QToolButton::clicked, this, [this] { move(&ClientDataSet::last); });
    connect(ToolBtnNew, &QToolButton::clicked, this, &TFrmGDZCPanDian::newClick);
    connect(ToolBtnMod, &QToolButton::clicked, this, &TFrmGDZCPanDian::modifyClick);
    connect(ToolBtnDel, &QToolButton::clicked, this, &TFrmGDZCPanDian::deleteClick);
    connect(ToolBtnSave, &QToolButton::clicked, this, &TFrmGDZCPanDian::saveClick);
    connect(ToolBtnCancel, &QToolButton::clicked, this, &TFrmGDZCPanDian::cancelClick);
    connect(ToolBtnRefresh, &QToolButton::clicked, this, &TFrmGDZCPanDian::refreshClick);
    // F1 reaches this too, through keyPressEvent clicking ToolButton1.
    connect(ToolButton1, &QToolButton::clicked, this, [this] { ShowHelpTopic(1110, this); });
    connect(ToolBtnClose, &QToolButton::clicked, this, &QWidget::close);
}

void TFrmGDZCPanDian::buildFields(QWidget *panel)
{
    EditBH = new QLineEdit(panel);
    ComboBoxLeiB = new QComboBox(panel);
    ComboBoxZLei = new QComboBox(panel);
    ComboBoxXLei = new QComboBox(panel);
    EditBM = new PickerEdit(pickers::Department, QStringLiteral("BMMC"), panel);
    EditPDR = new PickerEdit(pickers::Contact, QStringLiteral("MC"), panel);
    MemoBZ = new QPlainTextEdit(panel);
    MemoBZ->setMaximumHeight(48);
    // The three combos are driven as one chain; shownScope and the header fields read their texts
    // through it.
    m_types = new TypeChain(ComboBoxLeiB, ComboBoxZLei, ComboBoxXLei, this);

    auto *grid = new QGridLayout;
    const QList<QPair<QString, QWidget *>> cells = {
        {QStringLiteral("盘点单号："), EditBH},      {QStringLiteral("类别名称："), ComboBoxLeiB},
        {QStringLiteral("子 类 名："), ComboBoxZLei}, {QStringLiteral("小 类 名："), ComboBoxXLei},
        {QStringLiteral("部门名称："), EditBM},      {QStringLiteral("盘 点 人："), EditPDR},
    };
    // The remark is placed on row 2, below the two rows of labelled cells, and spans the remaining
    // five grid columns.
    addLabelledCells(grid, panel, cells, 3);
    grid->addWidget(new QLabel(QStringLiteral("备    注："), panel), 2, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(MemoBZ, 2, 1, 1, 5);

    DBGridEhPDM = new DataGrid(panel);
    DBGridEhPDM->setColumns(lineColumns());
    DBGridEhPDM->setDataSet(ADOQueryPDM);
    // Only the actual count and the remark get editors; setFieldsEditable decides whether the grid
    // lets them open at all.
    DBGridEhPDM->view()->setItemDelegateForColumn(ActualColumn, new LineDelegate(LineDelegate::Kind::Count, 9, this));
    DBGridEhPDM->view()->setItemDelegateForColumn(RemarkColumn, new LineDelegate(LineDelegate::Kind::Text, 200, this));
    m_lines = new StockTakeLines(ADOQueryPDM, this);

    auto *scanBox = new QGroupBox(QStringLiteral("扫描盘点"), panel);
    EditScan = new QLineEdit(scanBox);
    EditScan->setPlaceholderText(QStringLiteral("扫描或输入条形码后回车"));
    LabelScan = new QLabel(scanBox);
    LabelScan->setWordWrap(true);
    DBGridScan = new DataGrid(scanBox);
    DBGridScan->setColumns(scanColumns());
    DBGridScan->setDataSet(m_scanSet);
    // The counter is given the lines so that each scan can raise a line's actual count.
    m_scans = new ScanCounter(m_scanSet, m_lines, this);
    auto *scanLayout = new QVBoxLayout(scanBox);
    scanLayout->addWidget(EditScan);
    scanLayout->addWidget(LabelScan);
    scanLayout->addWidget(DBGridScan, 1);

    // The lines over the scans: side by side neither list had room for all
    // its columns (盈亏数量 and 备注, 扫描结果).
    auto *splitter = new QSplitter(Qt::Vertical, panel);
    splitter->addWidget(DBGridEhPDM);
    splitter->addWidget(scanBox);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    auto *layout = new QVBoxLayout(panel);
    layout->addLayout(grid);
    layout->addWidget(splitter, 1);

    // Both scope sources feed buildLines, which ignores them while m_suppress is set or outside
    // edit state.
    connect(m_types, &TypeChain::changed, this, &TFrmGDZCPanDian::buildLines);
    connect(EditBM->edit(), &QLineEdit::textChanged, this, &TFrmGDZCPanDian::buildLines);
    connect(EditScan, &QLineEdit::returnPressed, this, &TFrmGDZCPanDian::scanEntered);
}

void TFrmGDZCPanDian::buildPrinting()
{
    // Runs at print time. The header record is the current row of ADOQryScan, and the footer sums
    // become values named SUM_ plus the field, here SUM_I_ZM_NUM, SUM_I_SJ_NUM and SUM_Num.
    m_print = new PrintMenu(QStringLiteral("GDZCPanDian.html"), [this](ReportData &data) {
        data.addRecord(QStringLiteral("header"), dataModule().ADOQryScan);
        data.addRows(QStringLiteral("lines"), *ADOQueryPDM, printed(lineColumns()));
        data.addRows(QStringLiteral("scans"), *m_scanSet, printed(scanColumns()));
        if (!m_scanSet->isEmpty())
            data.setValue(QStringLiteral("hasScans"), QStringLiteral("1")); // the appendix only when scanned
        // Phones open this stock-take from the sheet.
        if (!m_key.isEmpty()) {
            data.setValue(QStringLiteral("phoneAddress"), phonepage::address(m_key));
            data.setValue(QStringLiteral("phoneQr"), phonepage::qrDataUrl(m_key));
        }
        const QList<GridColumn> &columns = DBGridEhPDM->columns();
        for (int i = 0; i < columns.size(); ++i) {
            if (columns[i].footer == GridFooter::Sum)
                data.setValue(QStringLiteral("SUM_") + columns[i].field, DBGridEhPDM->footerText(i));
        }
    }, this);
    PrintMenu::Texts texts;
    texts.restored = QStringLiteral("成功恢复了默认打印格式！");
    texts.notRestored = QStringLiteral("恢复失败，找不到打印格式备份文件！");
    m_print->setTexts(texts);
    m_print->attach(ToolBtnPrint);
}

QWidget *TFrmGDZCPanDian::headerField(const QString &column) const
{
    // Columns with no entry return nullptr, and the caption callback in the constructor then gives
    // an empty caption.
    const QHash<QString, QWidget *> fields = {
        {QStringLiteral("N_PD_M_ID"), EditBH},     {QStringLiteral("N_TYPE_ID"), ComboBoxLeiB},
        {QStringLiteral("N_TYPE_ID2"), ComboBoxZLei}, {QStringLiteral("N_TYPE_ID3"), ComboBoxXLei},
        {QStringLiteral("N_BUMEN"), EditBM},       {QStringLiteral("N_BD_REN"), EditPDR},
        {QStringLiteral("N_REG_REMARK"), MemoBZ},
    };
    // PostgreSQL names its columns in lower case.
    return fields.value(column.toUpper());
}

QString TFrmGDZCPanDian::statusText(int panel) const
{
    // QList::value gives nullptr for an index outside 0..1, so an unknown panel reads as an empty
    // string instead of crashing.
    return m_panels.value(panel) ? m_panels[panel]->text() : QString();
}

bool TFrmGDZCPanDian::isEditing() const
{
    // Save is enabled only by enterEditState, so its state is the form's mode.
    return ToolBtnSave->isEnabled();
}

void TFrmGDZCPanDian::startNew()
{
    // The headers are opened first so that after save or cancel the navigation has a set to page
    // through; the click then runs newClick.
    OpenSql(dataModule().ADOQryScan, stocktakesql::headersSql());
    ToolBtnNew->click();
}

bool TFrmGDZCPanDian::openAt(const QString &key)
{
    ClientDataSet &headers = dataModule().ADOQryScan;
    OpenSql(headers, stocktakesql::headersSql());
    // Not found: the fields are not filled, and the buttons follow whether any headers exist.
    if (!headers.locate(KeyColumn, key)) {
        enterBrowseState();
        return false;
    }
    showStockTake();
    enterBrowseState();
    return true;
}

void TFrmGDZCPanDian::showStockTake()
{
    const ClientDataSet &header = dataModule().ADOQryScan;
    if (header.isEmpty()) {
        clearStockTake();
        return;
    }
    // The previous flag is restored, not cleared, because newClick calls in here with suppression
    // already on. Without it, setTexts and setText would fire buildLines.
    const bool wasSuppressed = std::exchange(m_suppress, true);
    m_key = header.text(KeyColumn);
    // The row as read is kept, so later updates and deletes can be claimed against it.
    m_loaded = lifecycle::loadedRow(header, QStringLiteral("T_ZC_PD"), KeyColumn);
    EditBH->setText(header.text(QStringLiteral("N_PD_M_ID")));
    m_types->setTexts(header.text(QStringLiteral("N_TYPE_ID")), header.text(QStringLiteral("N_TYPE_ID2")),
                      header.text(QStringLiteral("N_TYPE_ID3")));
    EditBM->setText(header.text(QStringLiteral("N_BUMEN")));
    EditPDR->setText(header.text(QStringLiteral("N_BD_REN")));
    MemoBZ->setPlainText(header.text(QStringLiteral("N_REG_REMARK")));
    m_panels[0]->setText(QStringLiteral("制单人:") + header.text(QStringLiteral("N_REG_NAME")));
    m_panels[1]->setText(QStringLiteral("制单日期:") + header.text(QStringLiteral("D_REG_DATE")));
    m_lines->load(m_key);
    // Taken from the fields just filled, so buildLines sees no change until the user alters the
    // scope.
    m_linesScope = shownScope();
    m_scans->load(m_key);
    LabelScan->clear();
    m_changes->showRow(m_loaded);
    m_suppress = wasSuppressed;
}

void TFrmGDZCPanDian::clearStockTake()
{
    const bool wasSuppressed = std::exchange(m_suppress, true);
    m_key.clear();
    // With no key and no version, the history shows nothing and a later claim has no loaded row.
    m_loaded.key.clear();
    m_loaded.version.clear();
    m_linesScope = {};
    EditBH->clear();
    m_types->clear();
    EditBM->clear();
    EditPDR->clear();
    MemoBZ->clear();
    m_lines->load(QString());
    m_scans->clear();
    LabelScan->clear();
    m_changes->showRow(m_loaded);
    m_suppress = wasSuppressed;
}

void TFrmGDZCPanDian::setFieldsEditable(bool editable)
{
    EditBH->setReadOnly(!editable);
    for (QComboBox *box : {ComboBoxLeiB, ComboBoxZLei, ComboBoxXLei})
        box->setEnabled(editable);
    for (PickerEdit *edit : {EditBM, EditPDR}) {
        edit->edit()->setReadOnly(!editable);
        edit->button()->setEnabled(editable);
    }
    MemoBZ->setReadOnly(!editable);
    // Outside edit state the grid opens no editors and scanning is disabled.
    DBGridEhPDM->view()->setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                                        | QAbstractItemView::AnyKeyPressed
                                                  : QAbstractItemView::NoEditTriggers);
    EditScan->setEnabled(editable);
}

void TFrmGDZCPanDian::enterBrowseState()
{
    // Navigation, modify, delete and print need at least one header; New is always available.
    const bool any = !dataModule().ADOQryScan.isEmpty();
    for (QToolButton *button :
         {ToolBtnFirst, ToolBtnPrior, ToolBtnNext, ToolBtnLast, ToolBtnRefresh, ToolBtnMod, ToolBtnDel, ToolBtnPrint})
        button->setEnabled(any);
    ToolBtnNew->setEnabled(true);
    ToolBtnSave->setEnabled(false);
    ToolBtnCancel->setEnabled(false);
    setFieldsEditable(false);
}

void TFrmGDZCPanDian::enterEditState()
{
    for (QToolButton *button : {ToolBtnFirst, ToolBtnPrior, ToolBtnNext, ToolBtnLast, ToolBtnRefresh, ToolBtnNew, ToolBtnMod,
                                ToolBtnDel, ToolBtnPrint})
        button->setEnabled(false);
    ToolBtnSave->setEnabled(true);
    ToolBtnCancel->setEnabled(true);
    // During editing the panels show the current user and today's server date; showStockTake puts
    // back the stored values.
    m_panels[0]->setText(QStringLiteral("制单人:") + loginValues().CurUserName);
    m_panels[1]->setText(QStringLiteral("制单日期:") + ServerDate(QStringLiteral("Date")));
    setFieldsEditable(true);
}

void TFrmGDZCPanDian::reopenHeaders()
{
    OpenSql(dataModule().ADOQryScan, stocktakesql::headersSql());
}

// Called with a ClientDataSet member pointer, for example move(&ClientDataSet::next), and then
// shows whatever row that lands on.
void TFrmGDZCPanDian::move(void (ClientDataSet::*step)())
{
    (dataModule().ADOQryScan.*step)();
    showStockTake();
}

stocktakesql::Scope TFrmGDZCPanDian::shownScope() const
{
    // The department is trimmed, so trailing spaces do not count as a new scope.
    return {m_types->topText(), m_types->secondText(), m_types->thirdText(), EditBM->text().trimmed()};
}

void TFrmGDZCPanDian::buildLines()
{
    if (m_suppress || !isEditing())
        return;
    const stocktakesql::Scope scope = shownScope();
    // An unchanged scope, such as the department retyped to the same text, keeps the lines and
    // their counts.
    if (scope == m_linesScope)
        return;
    // New lines replace the counts typed or scanned so far: only when the user says so.
    if ((!m_scans->isEmpty() || m_lines->hasCounts())
        && !askYesNo(this, QStringLiteral("更改盘点范围将清除已录入的实际数量和扫描记录，确定吗？"))) {
        // On refusal the fields go back to the scope the lines were built for, under suppression
        // so that this restore does not re-enter.
        const bool wasSuppressed = std::exchange(m_suppress, true);
        m_types->setTexts(m_linesScope.top, m_linesScope.second, m_linesScope.third);
        EditBM->setText(m_linesScope.department);
        m_suppress = wasSuppressed;
        return;
    }
    m_lines->build(scope, ServerDate(QStringLiteral("Date")));
    m_linesScope = scope;
    // The scanned assets counted into the lines just replaced.
    m_scans->clear();
    LabelScan->clear();
}

void TFrmGDZCPanDian::scanEntered()
{
    // The field is cleared before any check, so a code entered outside edit state is simply
    // dropped.
    const QString code = EditScan->text().trimmed();
    EditScan->clear();
    if (!isEditing() || code.isEmpty())
        return;
    // Only the first scan with lines present asks. Once a scan exists, m_scans is no longer empty
    // and later codes skip the question. A refusal drops the code.
    if (m_scans->isEmpty() && m_lines->count() > 0) {
        if (!askYesNo(this, QStringLiteral("扫描盘点将从零开始逐件计数，各行的实际数量先清零，确定开始吗？")))
            return;
        m_lines->zeroActuals();
    }
    // The label shows enter's own text for what the code counted as.
    LabelScan->setText(m_scans->enter(code, ServerDate(QStringLiteral("Date"))));
}

void TFrmGDZCPanDian::newClick()
{
    // Suppression stays on while the form is cleared and the new number is written. The key is set
    // after clearStockTake, because that empties m_key. m_loaded stays empty for a new header.
    m_suppress = true;
    m_mode = Add;
    clearStockTake();
    m_key = QStringLiteral("ZCPD") + NextDocNo(QStringLiteral("T_ZC_PD"), DocNoMode::Dated);
    EditBH->setText(m_key);
    enterEditState();
    // WriteLog in writeStockTake reads this remark, so it must be set before saving.
    loginValues().LogRemark = QStringLiteral("新增资产盘点") + EditBH->text();
    m_suppress = false;
}

void TFrmGDZCPanDian::modifyClick()
{
    // Keeps the shown fields, m_loaded and m_linesScope, so the lines are rebuilt only if the
    // scope is then changed.
    m_mode = Mod;
    enterEditState();
    loginValues().LogRemark = QStringLiteral("修改资产盘点") + EditBH->text();
}

void TFrmGDZCPanDian::deleteClick()
{
    if (!askYesNoDestructive(this, QStringLiteral("确定删除该固定盘点单吗！")))
        return;
    // The headers are reopened and shown after the write, whichever way it ended.
    loginValues().LogRemark = QStringLiteral("删除资产盘点,单号为") + EditBH->text();
    writeStockTake(QStringLiteral("delete"));
    reopenHeaders();
    showStockTake();
    enterBrowseState();
}

void TFrmGDZCPanDian::saveClick()
{
    // The number is the one required field; the save stops before any write.
    if (EditBH->text().trimmed().isEmpty()) {
        inform(this, QStringLiteral("资产盘点单号不能为空!"));
        EditBH->setFocus();
        return;
    }
    // A failed save stays in edit state with every typed count.
    if (!writeStockTake(m_mode == Add ? QStringLiteral("insert") : QStringLiteral("update")))
        return;
    reopenHeaders();
    // The saved key is located case-insensitively; the form enters browse state before showing so
    // that the display ends on the stored row.
    dataModule().ADOQryScan.locate(KeyColumn, m_key, Qt::CaseInsensitive);
    enterBrowseState();
    showStockTake();
}

void TFrmGDZCPanDian::cancelClick()
{
    const QString question = m_mode == Add ? QStringLiteral("确定取消该新增单据吗！") : QStringLiteral("确定取消该单据修改吗！");
    if (!askYesNo(this, question))
        return;
    // For Add the unsaved key is not in the reopened set, so the form shows whatever row the set
    // is on; only Mod relocates.
    const QString key = m_key;
    reopenHeaders();
    if (m_mode == Mod)
        dataModule().ADOQryScan.locate(KeyColumn, key, Qt::CaseInsensitive);
    enterBrowseState();
    showStockTake();
}

void TFrmGDZCPanDian::refreshClick()
{
    // The shown stock-take as stored now, with the scans phones sent; the
    // first one when it was deleted meanwhile.
    const QString key = m_key;
    // The key is captured because showStockTake overwrites m_key. Comparing them afterwards tells
    // whether the stock-take was still found, and the count message appears only then.
    reopenHeaders();
    dataModule().ADOQryScan.locate(KeyColumn, key, Qt::CaseInsensitive);
    showStockTake();
    enterBrowseState();
    if (m_key.compare(key, Qt::CaseInsensitive) == 0)
        LabelScan->setText(QStringLiteral("已刷新：共 %1 条扫描记录").arg(m_scans->count()));
}

// Rows are collected first, then each generated statement runs on the same command set inside the
// caller's transaction.
void TFrmGDZCPanDian::writeLinesAndScans(ClientDataSet &comm, const QString &date)
{
    QList<stocktakesql::Line> lines;
    for (int row = 0; row < m_lines->count(); ++row)
        lines.append(m_lines->line(row));
    QList<stocktakesql::Scan> scans;
    for (int row = 0; row < m_scans->count(); ++row)
        scans.append(m_scans->scan(row));
    for (const QString &statement : stocktakesql::insertLinesSql(m_key, lines, date))
        ExecSql(comm, statement);
    for (const QString &statement : stocktakesql::insertScansSql(m_key, scans, date))
        ExecSql(comm, statement);
}

bool TFrmGDZCPanDian::writeStockTake(const QString &kind)
{
    // One server date stamps the header, every line and every scan of this write.
    const QString date = ServerDate(QStringLiteral("Date"));
    const stocktakesql::Header header{m_key, EditBH->text(),
                                      {m_types->topText(), m_types->secondText(), m_types->thirdText(),
                                       EditBM->text().trimmed()},
                                      EditPDR->text(), MemoBZ->toPlainText(), loginValues().CurUserName, date};
    // Delete texts are the defaults: any kind other than "insert" or "update" is treated as a
    // delete.
    QString failure = QStringLiteral("删除失败！");
    QString logAction = QStringLiteral("删除");
    if (kind == u"insert") {
        failure = QStringLiteral("新增数据，保存失败！");
        logAction = QStringLiteral("新增");
    } else if (kind == u"update") {
        failure = SaveFailedOnUpdate;
        logAction = QStringLiteral("修改");
    }
    // The lambda runs inside one transaction. writeInTransaction returns whether it committed and
    // shows `failure` otherwise.
    const bool written = writeInTransaction(this, [&] {
        ClientDataSet &comm = dataModule().ADOQryComm;
        if (kind == u"insert") {
            ExecSql(comm, stocktakesql::insertHeaderSql(header));
            writeLinesAndScans(comm, date);
        } else if (kind == u"update") {
            // The header as shown, or nothing: changed or deleted meanwhile
            // on another workstation, it is neither overwritten nor orphaned.
            lifecycle::claim(comm, m_loaded);
            lifecycle::expectOneRow(comm, stocktakesql::updateHeaderSql(header), SaveFailedOnUpdate);
            // An update replaces lines and scans wholesale: delete, then insert the current rows
            // again.
            ExecSql(comm, stocktakesql::deleteLinesSql(m_key));
            ExecSql(comm, stocktakesql::deleteScansSql(m_key));
            writeLinesAndScans(comm, date);
        } else {
            lifecycle::claim(comm, m_loaded);
            // Lines and scans are deleted before the header they hang on.
            ExecSql(comm, stocktakesql::deleteLinesSql(m_key));
            ExecSql(comm, stocktakesql::deleteScansSql(m_key));
            lifecycle::expectOneRow(comm, stocktakesql::deleteHeaderSql(m_key), lifecycle::DocumentGoneMessage);
        }
        // Written by the server with the commit: the row only for what was written.
        WriteLog(QStringLiteral("固定资产"), loginValues().LogRemark, logAction);
    }, failure);
    return written;
}

void TFrmGDZCPanDian::closeEvent(QCloseEvent *event)
{
    // The question is asked only in edit state and defaults to No; anything but Yes keeps the form
    // open.
    if (isEditing()
        && prompt().message(this, QString(), QStringLiteral("当前单据信息未保存，确定要关闭吗?"),
                            QMessageBox::Yes | QMessageBox::No, Prompt::Icon::Question, QMessageBox::No)
               != QMessageBox::Yes) {
        event->ignore();
        return;
    }
    event->accept();
}

void TFrmGDZCPanDian::reject()
{
    // Esc runs through close(), so it meets the same unsaved-changes question as the close button.
    close();
}

void TFrmGDZCPanDian::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        ToolButton1->click();
        return;
    }
    // Enter belongs to the scan field and the grid, never to closing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}
