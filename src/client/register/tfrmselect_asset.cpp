/*
 * A modal picker for one fixed asset. The constructor builds the toolbar, six filter cells and a
 * grid bound to m_result, fills the three type combos and runs a first query. querySql joins
 * assets to their suppliers, narrows them by the fixed mode, then appends one equality condition
 * per filter; query reopens m_result with that text. choose accepts only when the result has rows,
 * and it sets the shared DialogOK flag first, so the caller can read chosenRow once the dialog
 * returns.
 */
#include "tfrmselect_asset.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include "assetstates.h"
#include "datagrid.h"
#include "fieldgrid.h"
#include "loginvalues.h"
#include "pickeredit.h"
#include "pickers.h"
#include "registerlists.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "tfrmpattern_gdzc_qry.h"
#include "themeicons.h"

namespace {

// Grid layout for the result: field, caption and width, which is 90 pixels unless given. Cost is
// shown with two decimals.
QList<GridColumn> columns()
{
    const auto col = [](const char *field, const char *caption, int width = 90) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(caption), width};
    };
    return {
        col("N_M_ID", "资产编号", 130), col("N_SB_ID", "所属设备"), col("N_LB_ID", "资产类别"), col("N_ZL_ID", "子类名"),
        col("N_XL_ID", "小类名"), col("N_BUMEN", "所属部门 "), col("N_LAIYUAN", "来源"), col("N_YONGTU", "用途"),
        col("N_PEIZHIE", "配置", 120), col("N_DANWEI", "单位", 50),
        col("F_PRICE", "成本").withFormat(QStringLiteral("0.00")), col("N_GYS_NAME", "供应商", 120),
    };
}

} // namespace

Tfrmselect_Asset::Tfrmselect_Asset(Mode mode, QWidget *parent)
    : QDialog(parent),
      ComboBoxLB(new QComboBox(this)),
      ComboBoxZL(new QComboBox(this)),
      ComboBoxXL(new QComboBox(this)),
      EditSB(new QLineEdit(this)),
      EditBM(new PickerEdit(pickers::Department, QStringLiteral("BMMC"), this)),
      EditGYS(new PickerEdit(pickers::Supplier, QStringLiteral("N_GYS_NAME"), this)),
      m_mode(mode),
      m_result(&dataModule().SocketConnection1, loginValues().CurProvider, this),
      m_grid(new DataGrid(this))
{
    setWindowTitle(QStringLiteral("选择固定资产"));
    auto *toolBar = new QToolBar(this);
    connect(toolBar->addAction(QStringLiteral("选择")), &QAction::triggered, this, &Tfrmselect_Asset::choose);
    connect(toolBar->addAction(QStringLiteral("查询")), &QAction::triggered, this, &Tfrmselect_Asset::query);
    connect(toolBar->addAction(QStringLiteral("清空条件")), &QAction::triggered, this, &Tfrmselect_Asset::clearFilters);
    connect(toolBar->addAction(QStringLiteral("关闭")), &QAction::triggered, this, &QDialog::reject);
    decorateToolBar(toolBar);

    auto *filters = new QGridLayout;
    const QList<QPair<QString, QWidget *>> cells = {
        {QStringLiteral("资产类别："), ComboBoxLB}, {QStringLiteral("子类名："), ComboBoxZL},
        {QStringLiteral("小类名："), ComboBoxXL},   {QStringLiteral("所属设备："), EditSB},
        {QStringLiteral("所属部门："), EditBM},     {QStringLiteral("供应商："), EditGYS},
    };
    // Lays out the six label and editor pairs three to a row, which makes two rows.
    addLabelledCells(filters, this, cells, 3);
    // The combos are editable so a value outside the list can be typed; querySql reads
    // currentText, not the selected index.
    for (QComboBox *box : {ComboBoxLB, ComboBoxZL, ComboBoxXL})
        box->setEditable(true);

    m_grid->setColumns(columns());
    m_grid->setDataSet(&m_result);
    // Activating a row chooses it, the same as the toolbar's 选择.
    connect(m_grid, &DataGrid::rowActivated, this, &Tfrmselect_Asset::choose);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addLayout(filters);
    layout->addWidget(m_grid, 1);
    resize(960, 520);

    // The combos are filled before query() runs, so the first query already sees whatever text
    // they start with.
    fillDistinctAssetValues(ComboBoxLB, QStringLiteral("N_LB_ID"));
    fillDistinctAssetValues(ComboBoxZL, QStringLiteral("N_ZL_ID"));
    fillDistinctAssetValues(ComboBoxXL, QStringLiteral("N_XL_ID"));
    // The picker opens with a list already shown, using the filters as they stand.
    query();
}

QString Tfrmselect_Asset::querySql() const
{
    QString sql = QStringLiteral("select T_ENTERPRISE.*, T_ZC_GONGYINGS.* from  T_ENTERPRISE left join T_ZC_GONGYINGS on "
                                 "T_ENTERPRISE.N_TONGYSHANG = T_ZC_GONGYINGS.N_GYS_ID ");
    // In AllAssets mode, the N_ID test only opens the where clause so the filters can append to
    // it. In AvailableOnly mode, an asset is kept when its state is Unused or InUse and its
    // N_JIECHU is NotLent.
    if (m_mode == Mode::AllAssets)
        sql += QStringLiteral("where N_ID is not null ");
    else
        sql += QStringLiteral("where (T_ENTERPRISE.N_STATE = '") + assetstate::Unused
               + QStringLiteral("' or T_ENTERPRISE.N_STATE = '") + assetstate::InUse + QStringLiteral("') and N_JIECHU = '")
               + assetstate::NotLent + QStringLiteral("' ");
    // Each filter text is trimmed, so stray spaces do not change the condition.
    sql += TfrmPattern_GDZC_Qry::equalsCondition(QStringLiteral("N_LB_ID"), ComboBoxLB->currentText().trimmed());
    sql += TfrmPattern_GDZC_Qry::equalsCondition(QStringLiteral("N_ZL_ID"), ComboBoxZL->currentText().trimmed());
    sql += TfrmPattern_GDZC_Qry::equalsCondition(QStringLiteral("N_XL_ID"), ComboBoxXL->currentText().trimmed());
    // The supplier name is qualified with its table because the join brings in the columns of both
    // tables.
    sql += TfrmPattern_GDZC_Qry::equalsCondition(QStringLiteral("T_ZC_GONGYINGS.N_GYS_NAME"), EditGYS->text().trimmed());
    sql += TfrmPattern_GDZC_Qry::equalsCondition(QStringLiteral("N_SB_ID"), EditSB->text().trimmed());
    sql += TfrmPattern_GDZC_Qry::equalsCondition(QStringLiteral("N_BUMEN"), EditBM->text().trimmed());
    // Registration order (keys carry the date), whatever the engine's own order.
    return sql + QStringLiteral(" order by T_ENTERPRISE.N_ID");
}

void Tfrmselect_Asset::query()
{
    OpenSql(m_result, querySql());
}

void Tfrmselect_Asset::clearFilters()
{
    for (QComboBox *box : {ComboBoxLB, ComboBoxZL, ComboBoxXL}) {
        // Both the index and the edit text are reset, because querySql reads the currentText of an
        // editable box.
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
    EditSB->clear();
    EditBM->clear();
    // Clearing does not run the query again; the grid keeps its rows until 查询 is used.
    EditGYS->clear();
}

void Tfrmselect_Asset::choose()
{
    // With an empty result nothing can be chosen, and the dialog stays open.
    if (m_result.isEmpty())
        return;
    loginValues().DialogOK = true;
    accept();
}
