/*
 * Dialog that picks either an asset to lend (Lend) or an open lending to return (Return). The
 * constructor builds a toolbar, filter cells and a grid over m_result, fills the category combos
 * with distinct values, and runs the query at once. querySql takes the mode's base text from
 * lendingsql and appends one condition per filter. choose accepts only when there are rows and
 * sets DialogOK; callers then read the current row through chosenRow.
 */
#include "tfrmselect_gdzcg_jcorgh.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

#include "datagrid.h"
#include "datebox.h"
#include "fieldgrid.h"
#include "lendingsql.h"
#include "loginvalues.h"
#include "pickeredit.h"
#include "pickers.h"
#include "registerlists.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "tfrmpattern_gdzc_qry.h"
#include "themeicons.h"

namespace {

// Lending columns are shown only when lendingColumns is true, which the constructor passes in
// return mode.
QList<GridColumn> columns(bool lendingColumns)
{
    const auto col = [](const char *field, const char *caption, int width = 90) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(caption), width};
    };
    // In lending mode the rows' lending columns belong to earlier lendings.
    const auto lending = [&](const char *field, const char *caption, int width = 90) {
        const GridColumn column = col(field, caption, width);
        return lendingColumns ? column : column.hidden();
    };
    return {
        lending("N_JC_ID", "借出单号", 110), col("N_M_ID", "资产编号", 120), col("N_LB_ID", "资产类别"),
        col("N_ZL_ID", "子类名"), col("N_XL_ID", "小类名"), col("N_PEIZHIE", "配置", 120), col("N_BUMEN", "部门"),
        col("N_BAOGUANYUN", "保管员"), col("F_PRICE", "成本").withFormat(QStringLiteral("0.00")),
        lending("N_SH_REN_ID", "审核人"), lending("N_JS_REN_ID", "经手人"), lending("N_JG_REN", "借给人"),
        lending("D_JC_DATE", "借出日期").withFormat(QStringLiteral("YYYY-MM-DD")),
        lending("D_GH_DATE", "预还日期").withFormat(QStringLiteral("YYYY-MM-DD")), lending("N_JC_MONEY", "预收费用"),
        col("N_GYS_NAME", "供应商", 120),
    };
}

} // namespace

Tfrmselect_GDZCG_JCorGH::Tfrmselect_GDZCG_JCorGH(Mode mode, QWidget *parent)
    : QDialog(parent),
      ComboBoxLB(new QComboBox(this)),
      ComboBoxZL(new QComboBox(this)),
      ComboBoxXL(new QComboBox(this)),
      EditGYS(new PickerEdit(pickers::Supplier, QStringLiteral("N_GYS_NAME"), this)),
      EditBM(new PickerEdit(pickers::Department, QStringLiteral("BMMC"), this)),
      DateFrom(new DateBox(this)),
      DateTo(new DateBox(this)),
      m_mode(mode),
      m_result(&dataModule().SocketConnection1, loginValues().CurProvider, this),
      m_grid(new DataGrid(this))
{
    DateFrom->setRangeEnd(DateTo);
    setWindowTitle(mode == Mode::Lend ? QStringLiteral("选择未借出资产") : QStringLiteral("选择已借出资产"));
    auto *toolBar = new QToolBar(this);
    connect(toolBar->addAction(QStringLiteral("选择")), &QAction::triggered, this, &Tfrmselect_GDZCG_JCorGH::choose);
    connect(toolBar->addAction(QStringLiteral("查询")), &QAction::triggered, this, [this] {
        // The query runs only when DateBox::settleAll succeeds for the dialog's date boxes.
        if (DateBox::settleAll(this))
            query();
    });
    connect(toolBar->addAction(QStringLiteral("清空条件")), &QAction::triggered, this,
            &Tfrmselect_GDZCG_JCorGH::clearFilters);
    // Closing rejects the dialog and leaves DialogOK untouched.
    connect(toolBar->addAction(QStringLiteral("关闭")), &QAction::triggered, this, &QDialog::reject);
    decorateToolBar(toolBar);

    auto *filters = new QGridLayout;
    const QList<QPair<QString, QWidget *>> cells = {
        {QStringLiteral("资产类别："), ComboBoxLB}, {QStringLiteral("子类名称："), ComboBoxZL},
        {QStringLiteral("小类名称："), ComboBoxXL}, {QStringLiteral("供应商："), EditGYS},
        {QStringLiteral("所属部门："), EditBM},
    };
    addLabelledCells(filters, this, cells, 3);
    auto *dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("借出时间：从"), this));
    dates->addWidget(DateFrom);
    dates->addWidget(new QLabel(QStringLiteral("到"), this));
    dates->addWidget(DateTo);
    auto *dateBox = new QWidget(this);
    dateBox->setLayout(dates);
    dates->setContentsMargins(0, 0, 0, 0);
    // The date range sits on row 1, columns 4 and 5, beside the second row of filter cells.
    filters->addWidget(dateBox, 1, 4, 1, 2);
    // The date range is visible only in return mode, and querySql reads it only in that mode.
    dateBox->setVisible(mode == Mode::Return);
    // With both dates empty, hasValue is false and no date condition is added.
    DateFrom->clearValue();
    DateTo->clearValue();
    for (QComboBox *box : {ComboBoxLB, ComboBoxZL, ComboBoxXL})
        box->setEditable(true);

    m_grid->setColumns(columns(mode == Mode::Return));
    m_grid->setDataSet(&m_result);
    connect(m_grid, &DataGrid::rowActivated, this, &Tfrmselect_GDZCG_JCorGH::choose);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addLayout(filters);
    layout->addWidget(m_grid, 1);
    resize(1000, 540);

    // The combos are filled before the first query, so their lists are ready when the dialog
    // opens.
    fillDistinctAssetValues(ComboBoxLB, QStringLiteral("N_LB_ID"));
    fillDistinctAssetValues(ComboBoxZL, QStringLiteral("N_ZL_ID"));
    fillDistinctAssetValues(ComboBoxXL, QStringLiteral("N_XL_ID"));
    // The dialog opens already listing every row the mode's base query returns.
    query();
}

QString Tfrmselect_GDZCG_JCorGH::querySql() const
{
    // The date conditions start with AND, so the base text must end inside a where clause.
    QString sql = m_mode == Mode::Lend ? lendingsql::availableForLendingSql() : lendingsql::openLendingsSql();
    if (m_mode == Mode::Return) {
        // datediff('d', D_JC_DATE, From) <= 0 keeps lendings on or after From: a lending one day
        // earlier gives 1 and is left out. The To condition mirrors this.
        if (DateFrom->hasValue())
            sql += QStringLiteral(" AND datediff('d',D_JC_DATE,'") + DateFrom->text() + QStringLiteral("') <= 0");
        if (DateTo->hasValue())
            sql += QStringLiteral(" AND datediff('d',D_JC_DATE,'") + DateTo->text() + QStringLiteral("') >= 0");
    }
    // Filter texts are trimmed. Supplier names match with like; the other filters need an exact
    // value.
    sql += TfrmPattern_GDZC_Qry::equalsCondition(QStringLiteral("N_LB_ID"), ComboBoxLB->currentText().trimmed());
    sql += TfrmPattern_GDZC_Qry::equalsCondition(QStringLiteral("N_ZL_ID"), ComboBoxZL->currentText().trimmed());
    sql += TfrmPattern_GDZC_Qry::equalsCondition(QStringLiteral("N_XL_ID"), ComboBoxXL->currentText().trimmed());
    sql += TfrmPattern_GDZC_Qry::likeCondition(QStringLiteral("N_GYS_NAME"), EditGYS->text().trimmed());
    sql += TfrmPattern_GDZC_Qry::equalsCondition(QStringLiteral("N_BUMEN"), EditBM->text().trimmed());
    return sql;
}

void Tfrmselect_GDZCG_JCorGH::query()
{
    OpenSql(m_result, querySql());
}

// Clearing does not run the query again; the next 查询 uses the cleared filters.
void Tfrmselect_GDZCG_JCorGH::clearFilters()
{
    for (QComboBox *box : {ComboBoxLB, ComboBoxZL, ComboBoxXL}) {
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
    EditGYS->clear();
    EditBM->clear();
    DateFrom->clearValue();
    DateTo->clearValue();
}

void Tfrmselect_GDZCG_JCorGH::choose()
{
    // An empty result neither accepts nor sets DialogOK.
    if (m_result.isEmpty())
        return;
    loginValues().DialogOK = true;
    accept();
}
