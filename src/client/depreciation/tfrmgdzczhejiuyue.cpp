/*
 * A dialog for one month of fixed-asset depreciation: it shows the month's run, a grouped summary,
 * one asset's ledger and a forecast, and runs, closes and reopens months through m_book. DateMonth
 * selects the month. loadMonth rebuilds the month grid, the summary and the filter boxes, and run,
 * close and reopen end by reloading through showMonth. Work typed into units-of-work rows is kept
 * per month in m_typedWork until a run succeeds, is laid back over each reload, and blocks
 * closing. start() must follow construction to choose the first month. showState sets
 * m_runVersion, which run and close hand to the book.
 */
#include "tfrmgdzczhejiuyue.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "clientdataset.h"
#include "datagrid.h"
#include "depreciation.h"
#include "excelexport.h"
#include "help.h"
#include "loginvalues.h"
#include "monthlydepreciation.h"
#include "operationlog.h"
#include "pickers.h"
#include "printmenu.h"
#include "prompt.h"
#include "remoteerror.h"
#include "rights.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "themeicons.h"
#include "toolbuttons.h"

namespace {

// The method's stored name, used by workDone to select only the units-of-work rows of the month
// table.
const QString WorkloadMethod = QString::fromStdString(depreciationMethodName(DepreciationMethod::UnitsOfWork));
const QString HelpPage = QStringLiteral("固定资产\\zctj\\月度折旧.html");
const QString Layout = QStringLiteral("GDZCZheJiu.html");

// A money column 100 wide with two decimals, summed in the footer unless footer is false; the
// print menu builds its totals line from the Sum footers, so summed columns also appear there.
GridColumn amountColumn(const QString &field, const QString &caption, bool footer = true)
{
    GridColumn column{field, caption, 100, true, QStringLiteral("0.00")};
    return footer ? column.withFooter(GridFooter::Sum) : column;
}

// workEditable is true only for a month not yet closed (see loadMonth), and F_WORK is the only
// column it can make editable. Edits reach noteTypedWork through valueChanged and are keyed by the
// hidden N_ZC_ID.
QList<GridColumn> monthColumns(bool workEditable)
{
    GridColumn work{QStringLiteral("F_WORK"), QStringLiteral("本月工作量"), 80, true, QStringLiteral("0.##")};
    if (workEditable)
        work = work.asEditable();
    return {
        GridColumn{QStringLiteral("N_M_ID"), QStringLiteral("资产编码"), 120}.withFooter(GridFooter::Count),
        {QStringLiteral("N_LB_ID"), QStringLiteral("类别"), 100},
        {QStringLiteral("N_ZL_ID"), QStringLiteral("子类"), 100},
        {QStringLiteral("N_BUMEN"), QStringLiteral("部门"), 100},
        {QStringLiteral("N_ZJ_TYPE"), QStringLiteral("折旧方式"), 100},
        work,
        amountColumn(QStringLiteral("F_ZJ_QC_MONEY"), QStringLiteral("期初累计折旧")),
        amountColumn(QStringLiteral("F_ZJ_MONEY"), QStringLiteral("本月折旧额")),
        amountColumn(QStringLiteral("F_ZJ_A_MONEY"), QStringLiteral("累计折旧")),
        amountColumn(QStringLiteral("F_ZJ_Y_MONEY"), QStringLiteral("净值")),
        GridColumn{QStringLiteral("N_ZC_ID"), QStringLiteral("资产编号")}.hidden(),
        GridColumn{QStringLiteral("N_PERIOD"), QStringLiteral("月份")}.hidden(),
    };
}

// Shared by the month summary and the forecast summary, so a change here alters both grids.
QList<GridColumn> summaryColumns()
{
    return {
        {QStringLiteral("N_BUMEN"), QStringLiteral("部门"), 140},
        {QStringLiteral("N_LB_ID"), QStringLiteral("类别"), 140},
        {QStringLiteral("I_COUNT"), QStringLiteral("资产数"), 80, true, QStringLiteral("0")},
        amountColumn(QStringLiteral("F_ZJ_MONEY"), QStringLiteral("折旧额"), false),
    };
}

// Only the month's amount is summed; price, opening, accumulated and net are balances held per
// row.
QList<GridColumn> ledgerColumns()
{
    return {
        GridColumn{QStringLiteral("N_PERIOD"), QStringLiteral("月份"), 80}.withFooter(GridFooter::Count),
        {QStringLiteral("N_BUMEN"), QStringLiteral("部门"), 100},
        {QStringLiteral("N_ZJ_TYPE"), QStringLiteral("折旧方式"), 100},
        {QStringLiteral("F_WORK"), QStringLiteral("本月工作量"), 80, true, QStringLiteral("0.##")},
        amountColumn(QStringLiteral("F_PRICE"), QStringLiteral("原值"), false),
        amountColumn(QStringLiteral("F_ZJ_QC_MONEY"), QStringLiteral("期初累计折旧"), false),
        amountColumn(QStringLiteral("F_ZJ_MONEY"), QStringLiteral("本月折旧额")),
        amountColumn(QStringLiteral("F_ZJ_A_MONEY"), QStringLiteral("累计折旧"), false),
        amountColumn(QStringLiteral("F_ZJ_Y_MONEY"), QStringLiteral("净值"), false),
    };
}

QList<GridColumn> forecastColumns()
{
    return {
        GridColumn{QStringLiteral("N_M_ID"), QStringLiteral("资产编码"), 120}.withFooter(GridFooter::Count),
        {QStringLiteral("N_LB_ID"), QStringLiteral("类别"), 100},
        {QStringLiteral("N_BUMEN"), QStringLiteral("部门"), 100},
        {QStringLiteral("N_ZJ_TYPE"), QStringLiteral("折旧方式"), 100},
        amountColumn(QStringLiteral("F_ZJ_MONEY"), QStringLiteral("预计折旧额")),
        amountColumn(QStringLiteral("F_ZJ_A_MONEY"), QStringLiteral("期末累计折旧")),
        amountColumn(QStringLiteral("F_ZJ_Y_MONEY"), QStringLiteral("期末净值")),
    };
}

// The display shows only year and month; the month number is read back through monthIn.
QDateEdit *monthEdit(QWidget *parent, const QString &name)
{
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM"));
    edit->setCalendarPopup(true);
    return edit;
}

int monthIn(const QDateEdit *edit)
{
    return DepreciationLedger::monthOf(edit->date());
}

// The inverse of the month number, e.g. 24290 gives 24290 / 12 = 2024 and 24290 % 12 + 1 = 3, so 1
// March 2024; showMonth compares this date with the edit's date.
QDate firstDay(int month)
{
    return QDate(yearOfMonth(month), monthOfYear(month), 1);
}

QComboBox *filterBox(QWidget *parent, const QString &name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setMinimumContentsLength(8);
    return box;
}

// Distinct values of a column, sorted, after an empty "every value".
void fillBox(QComboBox *box, const QStringList &values)
{
    // The current choice is kept across the refill; if it is gone, findText gives -1 and index 0,
    // the empty entry, is chosen.
    const QString kept = box->currentText();
    // Without blocking, clear and addItem would emit currentIndexChanged, which is wired to
    // loadMonth, and fillFilters runs inside loadMonth.
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItem(QString());
    box->addItems(values);
    box->setCurrentIndex(std::max(0, box->findText(kept)));
}

} // namespace

// Only builds the widgets and wiring; nothing is loaded until start(). The five datasets share the
// socket connection and current provider. m_book is built over dataModule().ADOQryComm, the same
// dataset that loadMonth, workDone and showLedger reopen for their own queries.
TfrmGDZCZheJiuYue::TfrmGDZCZheJiuYue(QWidget *parent)
    : QDialog(parent),
      DateMonth(monthEdit(this, QStringLiteral("DateMonth"))),
      LabelState(new QLabel(this)),
      ComboBumen(filterBox(this, QStringLiteral("ComboBumen"))),
      ComboLeiBie(filterBox(this, QStringLiteral("ComboLeiBie"))),
      ComboZJType(filterBox(this, QStringLiteral("ComboZJType"))),
      PageControl(new QTabWidget(this)),
      GridMonth(new DataGrid(this)),
      GridSummary(new DataGrid(this)),
      EditAsset(new QLineEdit(this)),
      BtnAsset(new QPushButton(QStringLiteral("选择资产"), this)),
      GridLedger(new DataGrid(this)),
      DateFrom(monthEdit(this, QStringLiteral("DateFrom"))),
      DateTo(monthEdit(this, QStringLiteral("DateTo"))),
      BtnForecast(new QPushButton(QStringLiteral("预测"), this)),
      GridForecast(new DataGrid(this)),
      GridForecastSummary(new DataGrid(this)),
      m_book(dataModule().ADOQryComm),
      m_monthRows(new ClientDataSet(&dataModule().SocketConnection1, loginValues().CurProvider, this)),
      m_summary(new ClientDataSet(&dataModule().SocketConnection1, loginValues().CurProvider, this)),
      m_ledger(new ClientDataSet(&dataModule().SocketConnection1, loginValues().CurProvider, this)),
      m_forecast(new ClientDataSet(&dataModule().SocketConnection1, loginValues().CurProvider, this)),
      m_forecastSummary(new ClientDataSet(&dataModule().SocketConnection1, loginValues().CurProvider, this)),
      m_print(nullptr)
{
    setWindowTitle(QStringLiteral("月度折旧"));
    setObjectName(QStringLiteral("TfrmGDZCZheJiuYue"));
    auto *toolbar = new QToolBar(this);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const auto add = [toolbar](const char *name, const QString &caption, QStyle::StandardPixmap icon) {
        return addToolButton(toolbar, QLatin1String(name), caption, icon);
    };
    ToolBtnQry = add("ToolBtnQry", QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    ToolBtnRun = add("ToolBtnRun", QStringLiteral("计提"), QStyle::SP_MediaPlay);
    ToolBtnClose = add("ToolBtnClose", QStringLiteral("结账"), QStyle::SP_DialogApplyButton);
    ToolBtnReopen = add("ToolBtnReopen", QStringLiteral("反结账"), QStyle::SP_ArrowBack);
    ToolBtnBill = add("ToolBtnBill", QStringLiteral("打印"), QStyle::SP_FileDialogContentsView);
    ToolBtnExcel = add("ToolBtnExcel", QStringLiteral("导到Excel"), QStyle::SP_DialogSaveButton);
    ToolButton1 = add("ToolButton1", QStringLiteral("帮助"), QStyle::SP_DialogHelpButton);
    ToolBtnExit = add("ToolBtnExit", QStringLiteral("关闭"), QStyle::SP_DialogCloseButton);
    decorateToolBar(toolbar);

    // Puts the empty "every method" entry first; the method names follow, with any name that maps
    // to None left out.
    fillBox(ComboZJType, {});
    for (const std::string &name : depreciationMethodNames()) {
        if (depreciationMethodFromName(name) != DepreciationMethod::None)
            ComboZJType->addItem(QString::fromStdString(name));
    }

    GridMonth->setObjectName(QStringLiteral("GridMonth"));
    GridMonth->setColumns(monthColumns(false));
    GridMonth->setDataSet(m_monthRows);
    // Records work typed into the month grid so it survives reloads until a run stores it.
    connect(m_monthRows, &ClientDataSet::valueChanged, this, &TfrmGDZCZheJiuYue::noteTypedWork);
    GridSummary->setObjectName(QStringLiteral("GridSummary"));
    GridSummary->setColumns(summaryColumns());
    GridSummary->setDataSet(m_summary);
    GridLedger->setObjectName(QStringLiteral("GridLedger"));
    GridLedger->setColumns(ledgerColumns());
    GridLedger->setDataSet(m_ledger);
    GridForecast->setObjectName(QStringLiteral("GridForecast"));
    GridForecast->setColumns(forecastColumns());
    GridForecast->setDataSet(m_forecast);
    GridForecastSummary->setObjectName(QStringLiteral("GridForecastSummary"));
    GridForecastSummary->setColumns(summaryColumns());
    GridForecastSummary->setDataSet(m_forecastSummary);

    // The tab order has to match SummaryPage, LedgerPage and ForecastPage, which currentGrid,
    // currentTitle and setCurrentIndex use.
    PageControl->addTab(monthPage(), QStringLiteral("折旧计提表"));
    PageControl->addTab(GridSummary, QStringLiteral("折旧汇总表"));
    PageControl->addTab(ledgerPage(), QStringLiteral("折旧明细账"));
    PageControl->addTab(forecastPage(), QStringLiteral("折旧预测"));

    auto *choices = new QHBoxLayout;
    choices->addWidget(new QLabel(QStringLiteral("月份："), this));
    choices->addWidget(DateMonth);
    choices->addWidget(LabelState);
    choices->addSpacing(16);
    choices->addWidget(new QLabel(QStringLiteral("部门："), this));
    choices->addWidget(ComboBumen);
    choices->addWidget(new QLabel(QStringLiteral("类别："), this));
    choices->addWidget(ComboLeiBie);
    choices->addWidget(new QLabel(QStringLiteral("折旧方式："), this));
    choices->addWidget(ComboZJType);
    choices->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(toolbar);
    layout->addLayout(choices);
    layout->addWidget(PageControl, 1);
    resize(1000, 640);

    // Prints whichever grid is on the current tab, with its visible columns and the title from
    // currentTitle.
    m_print = new PrintMenu(Layout, [this](ReportData &data) {
        DataGrid *grid = currentGrid();
        QList<ReportData::ListColumn> columns;
        for (const GridColumn &column : grid->visibleColumns())
            columns << ReportData::ListColumn{column.field, column.caption};
        data.setValue(QStringLiteral("title"), currentTitle());
        data.addRows(QStringLiteral("rows"), *grid->dataSet(), columns);
        // The month's totals the voucher is made from, as the footer shows them.
        const QList<GridColumn> &declared = grid->columns();
        // Totals are joined with a full-width space, one per Sum footer, in column order.
        QStringList totals;
        for (int i = 0; i < declared.size(); ++i) {
            if (declared[i].footer == GridFooter::Sum)
                totals << declared[i].caption + QStringLiteral("：") + grid->footerText(i);
        }
        if (!totals.isEmpty())
            data.setValue(QStringLiteral("totals"), totals.join(QStringLiteral("　")));
    }, this);
    m_print->attach(ToolBtnBill);

    connect(ToolBtnQry, &QToolButton::clicked, this, &TfrmGDZCZheJiuYue::loadMonth);
    connect(ToolBtnRun, &QToolButton::clicked, this, &TfrmGDZCZheJiuYue::runMonth);
    connect(ToolBtnClose, &QToolButton::clicked, this, &TfrmGDZCZheJiuYue::closeMonth);
    connect(ToolBtnReopen, &QToolButton::clicked, this, &TfrmGDZCZheJiuYue::reopenMonth);
    connect(ToolBtnExcel, &QToolButton::clicked, this, [this] {
        DataGrid *grid = currentGrid();
        if (!grid->dataSet()->isEmpty())
            ExportGridToExcel(*grid, currentTitle(), this);
    });
    connect(ToolButton1, &QToolButton::clicked, this, [this] { ShowHelpFile(HelpPage, this); });
    connect(ToolBtnExit, &QToolButton::clicked, this, &QDialog::reject);
    // showMonth depends on this signal to load a month whose date differs from the one shown.
    connect(DateMonth, &QDateEdit::dateChanged, this, &TfrmGDZCZheJiuYue::loadMonth);
    // Any filter change reloads the month; fillBox blocks these signals while refilling.
    for (QComboBox *box : {ComboBumen, ComboLeiBie, ComboZJType})
        connect(box, &QComboBox::currentIndexChanged, this, &TfrmGDZCZheJiuYue::loadMonth);
    connect(BtnAsset, &QPushButton::clicked, this, &TfrmGDZCZheJiuYue::pickAsset);
    // Both forecast months are read at the moment of the click, not when the dates change.
    connect(BtnForecast, &QPushButton::clicked, this, [this] { runForecast(monthIn(DateFrom), monthIn(DateTo)); });
}

QWidget *TfrmGDZCZheJiuYue::monthPage()
{
    return GridMonth;
}

QWidget *TfrmGDZCZheJiuYue::ledgerPage()
{
    auto *page = new QWidget(this);
    EditAsset->setObjectName(QStringLiteral("EditAsset"));
    // Read-only, so the ledger asset changes only through BtnAsset and pickAsset.
    EditAsset->setReadOnly(true);
    BtnAsset->setObjectName(QStringLiteral("BtnAsset"));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("资产："), page));
    row->addWidget(EditAsset);
    row->addWidget(BtnAsset);
    row->addStretch();
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(row);
    layout->addWidget(GridLedger, 1);
    return page;
}

QWidget *TfrmGDZCZheJiuYue::forecastPage()
{
    auto *page = new QWidget(this);
    BtnForecast->setObjectName(QStringLiteral("BtnForecast"));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("从："), page));
    row->addWidget(DateFrom);
    row->addWidget(new QLabel(QStringLiteral("到："), page));
    row->addWidget(DateTo);
    row->addWidget(BtnForecast);
    // The label tells the user the forecast is not saved and that units-of-work assets are counted
    // with no work.
    row->addWidget(new QLabel(QStringLiteral("（预测不保存；工作量法资产按无工作量计）"), page));
    row->addStretch();
    auto *split = new QSplitter(Qt::Vertical, page);
    split->addWidget(GridForecast);
    split->addWidget(GridForecastSummary);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(row);
    layout->addWidget(split, 1);
    return page;
}

// The forecast range defaults to the next twelve months: with March 2024 as the server month it
// runs from April 2024 to March 2025. The month shown is the book's open month when it has one
// (negative means none), otherwise the server month.
void TfrmGDZCZheJiuYue::start()
{
    const int now = DepreciationLedger::serverMonth();
    const int open = m_book.openMonth();
    DateFrom->setDate(firstDay(now + 1));
    DateTo->setDate(firstDay(now + 12));
    showMonth(open >= 0 ? open : now);
}

void TfrmGDZCZheJiuYue::showMonth(int month)
{
    const QDate day = firstDay(month);
    // Setting an equal date emits no dateChanged, so this case loads directly; either branch
    // reloads exactly once.
    if (DateMonth->date() == day)
        loadMonth();
    else
        DateMonth->setDate(day); // loads through dateChanged
}

int TfrmGDZCZheJiuYue::shownMonth() const
{
    return monthIn(DateMonth);
}

void TfrmGDZCZheJiuYue::loadMonth()
{
    const int month = shownMonth();
    // A month is closed when it is at or before the last closed month, and the work column is
    // editable only if it is not.
    const bool closed = m_book.lastClosed() >= month;
    showState(month, closed);
    GridMonth->setColumns(monthColumns(!closed));
    OpenSql(*m_monthRows, DepreciationLedger::monthSql(month, {ComboBumen->currentText(), ComboLeiBie->currentText(),
                                                               ComboZJType->currentText()}));
    // Typed work goes back over the stored figures after the grid is reopened, before anything
    // reads them.
    showTypedWork(month);
    ClientDataSet &comm = dataModule().ADOQryComm;
    // groupedSql takes only the month, so the summary, and the filter lists built from it, ignore
    // the current filters.
    OpenSql(comm, DepreciationLedger::groupedSql(month));
    m_summary->load(DepreciationLedger::withSubtotals(comm.toResultSet()));
    // fillFilters runs last because it reads the summary just loaded.
    fillFilters();
}

void TfrmGDZCZheJiuYue::showState(int month, bool closed)
{
    // A negative version means the month has no run; runMonth and closeMonth hand this value to
    // the book.
    m_runVersion = m_book.runVersion(month);
    const bool run = m_runVersion >= 0;
    LabelState->setText(closed ? QStringLiteral("已结账") : run ? QStringLiteral("已计提，未结账") : QStringLiteral("未计提"));
}

void TfrmGDZCZheJiuYue::fillFilters()
{
    QStringList departments, categories;
    // The last summary row and every subtotal row are skipped. Departments keep the order they are
    // first met in, while categories are sorted.
    for (int row = 0; row < m_summary->recordCount() - 1; ++row) {
        const QString department = m_summary->valueAt(row, 0).toString();
        const QString category = m_summary->valueAt(row, 1).toString();
        if (category == DepreciationLedger::SubtotalText)
            continue;
        if (!department.isEmpty() && !departments.contains(department))
            departments << department;
        if (!category.isEmpty() && !categories.contains(category))
            categories << category;
    }
    categories.sort();
    fillBox(ComboBumen, departments);
    fillBox(ComboLeiBie, categories);
}

void TfrmGDZCZheJiuYue::noteTypedWork(int row, int column)
{
    // Only edits to F_WORK are kept. A second edit to the same asset in the same month replaces
    // the first.
    if (column != m_monthRows->fieldIndex(QStringLiteral("F_WORK")))
        return;
    const QString key = m_monthRows->valueAt(row, m_monthRows->fieldIndex(QStringLiteral("N_ZC_ID"))).toString();
    m_typedWork[shownMonth()].insert(key, m_monthRows->valueAt(row, column).toDouble());
}

// A reload shows the stored run: what the user typed goes back over it.
void TfrmGDZCZheJiuYue::showTypedWork(int month)
{
    const QHash<QString, double> typed = m_typedWork.value(month);
    // key is negative when the dataset has no N_ZC_ID column, and then nothing is laid back.
    const int key = m_monthRows->fieldIndex(QStringLiteral("N_ZC_ID"));
    if (typed.isEmpty() || key < 0)
        return;
    for (int row = 0; row < m_monthRows->recordCount(); ++row) {
        const auto found = typed.constFind(m_monthRows->valueAt(row, key).toString());
        if (found == typed.cend())
            continue;
        // Values are set through the current row, so the cursor moves; first() puts it back on the
        // first row.
        m_monthRows->setCurrentRow(row);
        m_monthRows->setValue(QStringLiteral("F_WORK"), found.value());
    }
    m_monthRows->first();
}

// What the month's units-of-work assets did: as stored by the last run,
// with only what the user typed over it (another workstation's run may
// have stored other figures since this grid was filled).
QHash<QString, double> TfrmGDZCZheJiuYue::workDone(int month)
{
    QHash<QString, double> work;
    ClientDataSet &comm = dataModule().ADOQryComm;
    // The query reads every units-of-work asset of the month from the server, whatever the grid's
    // filters hide.
    OpenSql(comm, QStringLiteral("select N_ZC_ID, F_WORK from T_ZC_ZJ_MONTH where N_PERIOD = ")
                      + sqlQuoted(DepreciationLedger::periodText(month)) + QStringLiteral(" and N_ZJ_TYPE = ")
                      + sqlQuoted(WorkloadMethod));
    for (int row = 0; row < comm.recordCount(); ++row)
        work.insert(comm.valueAt(row, 0).toString(), comm.valueAt(row, 1).toDouble());
    const QHash<QString, double> typed = m_typedWork.value(month);
    // A typed value replaces the stored value for the same asset.
    for (auto it = typed.cbegin(); it != typed.cend(); ++it)
        work.insert(it.key(), it.value());
    return work;
}

bool TfrmGDZCZheJiuYue::attempt(const std::function<void()> &step, const QString &failure)
{
    try {
        step();
        return true;
    } catch (const ConnectionLost &) {
        throw;
    } catch (const DepreciationRefused &refused) {
        inform(this, QString::fromStdString(refused.what()));
    } catch (const std::exception &) {
        inform(this, failure);
    }
    return false;
}

void TfrmGDZCZheJiuYue::runMonth()
{
    if (NoRight(RunRight, this))
        return;
    const int month = shownMonth();
    const QString period = DepreciationLedger::periodText(month);
    // A closed month is never run again.
    if (m_book.lastClosed() >= month) {
        inform(this, period + QStringLiteral("已结账，不能再计提！"));
        return;
    }
    const int open = m_book.openMonth();
    // When another month holds an open run and no month has been closed yet, running this month
    // deletes that run, so the user confirms it; otherwise a second run of this month confirms the
    // replacement.
    if (open >= 0 && open != month && m_book.lastClosed() < 0) {
        if (!askYesNoDestructive(this, QStringLiteral("已计提%1的折旧，改为计提%2将删除%1的计提数据，是否继续？")
                                .arg(DepreciationLedger::periodText(open), period)))
            return;
    } else if (m_runVersion >= 0) {
        if (!askYesNoDestructive(this, period + QStringLiteral("已计提，重新计提将替换本月的计提数据，是否继续？")))
            return;
    }
    int count = 0;
    // Collected before the run and passed with the known run version and open month.
    const QHash<QString, double> work = workDone(month);
    if (!attempt([&] { count = m_book.run(month, work, m_runVersion, open); },
                 QStringLiteral("计提失败，原有数据没有改变!"))) {
        // What is stored now, with what the user typed over it; a new run asks again.
        loadMonth();
        return;
    }
    // Typed work is dropped only after a successful run, so the reload shows the stored figures.
    m_typedWork.remove(month);
    loadMonth();
    inform(this, QStringLiteral("%1折旧计提完成，共%2项资产。").arg(period).arg(count));
}

void TfrmGDZCZheJiuYue::closeMonth()
{
    if (NoRight(CloseRight, this))
        return;
    const int month = shownMonth();
    const QString period = DepreciationLedger::periodText(month);
    // Closing while typed work is still unrun would freeze figures that leave it out.
    if (!m_typedWork.value(month).isEmpty()) {
        inform(this, QStringLiteral("本月工作量已修改但尚未计提，请先计提后再结账！"));
        return;
    }
    if (!askYesNoDestructive(this, QStringLiteral("确定要结账%1吗？结账后该月折旧不能再修改。").arg(period)))
        return;
    if (!attempt([&] { m_book.close(month, m_runVersion); }, QStringLiteral("结账失败!")))
        return;
    // After a close the screen moves on to the next month, the one now open for running.
    showMonth(month + 1);
    inform(this, period + QStringLiteral("已结账。"));
}

void TfrmGDZCZheJiuYue::reopenMonth()
{
    if (NoRight(CloseRight, this))
        return;
    // Only the last closed month can be reopened, whatever month is on screen.
    const int closed = m_book.lastClosed();
    if (closed < 0) {
        inform(this, QStringLiteral("没有已结账的月份！"));
        return;
    }
    const QString period = DepreciationLedger::periodText(closed);
    QString question = QStringLiteral("确定要反结账%1吗？").arg(period);
    // Counted before asking so that the question can warn that later runs will be deleted; the
    // same count goes to reopen.
    const int laterRuns = m_book.runsAfter(closed);
    if (laterRuns > 0)
        question += QStringLiteral("以后月份的计提数据将被删除。");
    if (!askYesNoDestructive(this, question))
        return;
    if (!attempt([&] { m_book.reopen(closed, laterRuns); }, QStringLiteral("反结账失败!")))
        return;
    showMonth(closed);
    inform(this, period + QStringLiteral("已反结账。"));
}

void TfrmGDZCZheJiuYue::pickAsset()
{
    const std::optional<QVariantMap> chosen = pickers::pick(pickers::AnyAsset, this);
    // A cancelled pick leaves the ledger unchanged.
    if (chosen)
        showLedger(chosen->value(QStringLiteral("N_ID")).toString());
}

void TfrmGDZCZheJiuYue::showLedger(const QString &assetKey)
{
    OpenSql(*m_ledger, DepreciationLedger::ledgerSql(assetKey));
    ClientDataSet &comm = dataModule().ADOQryComm;
    // The ledger is keyed by N_ID, while the user sees the asset code N_M_ID, which also titles
    // the printed ledger.
    OpenSql(comm, QStringLiteral("select N_M_ID from T_ENTERPRISE where N_ID = ") + sqlQuoted(assetKey));
    m_ledgerAsset = comm.text(QStringLiteral("N_M_ID"));
    EditAsset->setText(m_ledgerAsset);
    PageControl->setCurrentIndex(LedgerPage);
}

void TfrmGDZCZheJiuYue::runForecast(int from, int to)
{
    // A negative start or an end before the start is refused before the book is asked.
    if (from < 0 || to < from) {
        inform(this, QStringLiteral("预测的起始月份不能晚于结束月份！"));
        return;
    }
    // The range is kept so that currentTitle names the forecast printed, not the one in the date
    // edits.
    m_forecastFrom = from;
    m_forecastTo = to;
    const ResultSet rows = m_book.forecast(from, to);
    m_forecast->load(rows);
    // The summary is grouped from the same rows, so the two grids always agree.
    m_forecastSummary->load(DepreciationLedger::groupForecast(rows));
    PageControl->setCurrentIndex(ForecastPage);
}

DataGrid *TfrmGDZCZheJiuYue::currentGrid() const
{
    switch (PageControl->currentIndex()) {
    case SummaryPage: return GridSummary;
    case LedgerPage: return GridLedger;
    case ForecastPage: return GridForecast;
    // The month page and any unknown index fall back to the month grid.
    default: return GridMonth;
    }
}

QString TfrmGDZCZheJiuYue::currentTitle() const
{
    const QString period = DepreciationLedger::periodText(shownMonth());
    switch (PageControl->currentIndex()) {
    case SummaryPage: return QStringLiteral("折旧汇总表 ") + period;
    case LedgerPage: return QStringLiteral("折旧明细账 ") + m_ledgerAsset;
    case ForecastPage:
        return QStringLiteral("折旧预测 ") + DepreciationLedger::periodText(m_forecastFrom) + QStringLiteral("至")
               + DepreciationLedger::periodText(m_forecastTo);
    default: {
        // A filtered print must not pass for the whole month.
        QStringList filters;
        // With a department filter the title reads like "固定资产折旧计提表 <period>（部门：X）", and further
        // filters are joined with "，".
        for (const auto &[caption, box] : {std::pair{QStringLiteral("部门"), ComboBumen},
                                          std::pair{QStringLiteral("类别"), ComboLeiBie},
                                          std::pair{QStringLiteral("折旧方式"), ComboZJType}}) {
            if (!box->currentText().isEmpty())
                filters << caption + QStringLiteral("：") + box->currentText();
        }
        const QString title = QStringLiteral("固定资产折旧计提表 ") + period;
        return filters.isEmpty() ? title : title + QStringLiteral("（") + filters.join(QStringLiteral("，")) + QStringLiteral("）");
    }
    }
}

void TfrmGDZCZheJiuYue::keyPressEvent(QKeyEvent *event)
{
    // Keys that handleListScreenKey does not take fall through to QDialog's own handling.
    if (!handleListScreenKey(this, event, ToolButton1))
        QDialog::keyPressEvent(event);
}
