/*
 * Dialog for picking an approved purchase request that still has fewer asset rows in T_ENTERPRISE
 * than the quantity it asked for. The constructor builds the toolbar, the filter row and a grid
 * bound to m_result. It fills the type combo with the top-level types and runs query once, so the
 * dialog opens already listing rows. query rebuilds the statement from the current filters. choose
 * accepts the dialog only when rows exist. The caller then reads the chosen request from result().
 */
#include "tfrmselect_gdzcshengou.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include "assetstates.h"
#include "datagrid.h"
#include "loginvalues.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "themeicons.h"

namespace {

QList<GridColumn> columns()
{
    const auto col = [](const char *field, const char *caption, int width = 90) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(caption), width};
    };
    return {
        col("N_SG_M_ID", "申购编码", 120), col("N_LEIB_ID", "物品类别"), col("N_ZL_ID", "子类名称"),
        col("N_XL_ID", "小类名称"), col("N_GUIG", "资产配置", 120), col("F_DANJ", "参考单价"),
        col("F_S_DANJ", "实际单价"), col("I_SG_NUM", "申购数量"), col("SG_NUM", "已登记数"),
        col("N_SG_DANWEI", "单位", 50), col("N_SG_LIYOU", "申购理由", 140), col("N_PZ_REN", "审核人"),
        col("N_PZ_HUIF", "审核回复", 120), col("N_SG_STATE", "申购状态"), col("N_REG_NAME", "制单人名字"),
        GridColumn{QStringLiteral("D_SG_DATE"), QStringLiteral("制单日期"), 90}.withFormat(QStringLiteral("YYYY-MM-DD")),
        GridColumn{QStringLiteral("N_SG_ID"), QString()}.hidden(),
        GridColumn{QStringLiteral("B_ZC"), QString()}.hidden(),
        GridColumn{QStringLiteral("N_REG_ID_FK"), QString()}.hidden(),
        GridColumn{QStringLiteral("N_REG_REMARK"), QString()}.hidden(),
    };
}

} // namespace

// m_result works over the data module's socket connection for the current provider.
TFrmselect_GDZCShenGou::TFrmselect_GDZCShenGou(QWidget *parent)
    : QDialog(parent),
      ComboBoxWPLB(new QComboBox(this)),
      LabeledEditPiZR(new QLineEdit(this)),
      m_result(&dataModule().SocketConnection1, loginValues().CurProvider, this),
      m_grid(new DataGrid(this))
{
    setWindowTitle(QStringLiteral("选择资产申购"));
    auto *toolBar = new QToolBar(this);
    connect(toolBar->addAction(QStringLiteral("选择")), &QAction::triggered, this, &TFrmselect_GDZCShenGou::choose);
    connect(toolBar->addAction(QStringLiteral("查询")), &QAction::triggered, this, &TFrmselect_GDZCShenGou::query);
    connect(toolBar->addAction(QStringLiteral("清空条件")), &QAction::triggered, this, &TFrmselect_GDZCShenGou::clearFilters);
    connect(toolBar->addAction(QStringLiteral("关闭")), &QAction::triggered, this, &QDialog::reject);
    decorateToolBar(toolBar);

    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("物品类别："), this));
    filters->addWidget(ComboBoxWPLB, 1);
    filters->addWidget(new QLabel(QStringLiteral("批准人："), this));
    filters->addWidget(LabeledEditPiZR, 1);

    m_grid->setColumns(columns());
    m_grid->setDataSet(&m_result);
    // Activating a grid row does the same as the "选择" action.
    connect(m_grid, &DataGrid::rowActivated, this, &TFrmselect_GDZCShenGou::choose);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addLayout(filters);
    layout->addWidget(m_grid, 1);
    resize(900, 480);

    ComboBoxWPLB->setEditable(true);
    ClientDataSet &types = dataModule().ADOQryComm;
    // The combo lists the N_TYPE_CODE of each type whose N_TYPE_F_ID is '0'. The query runs on the
    // shared ADOQryComm data set, so whatever that data set held before is replaced.
    OpenSql(types, QStringLiteral("select * from T_ZC_TYPE where N_TYPE_F_ID = '0' "));
    for (types.first(); !types.eof(); types.next())
        ComboBoxWPLB->addItem(types.text(QStringLiteral("N_TYPE_CODE")));
    // No type is selected at first, so the first query does not filter by type.
    ComboBoxWPLB->setCurrentIndex(-1);
    query();
}

void TFrmselect_GDZCShenGou::query()
{
    // The same subquery appears twice: once as SG_NUM and once in the filter. A request for 5 with
    // 3 asset rows stays listed with SG_NUM 3; one with 5 of 5 drops out.
    QString sql = QStringLiteral("select T_ZC_SG.*,  (select count(1) from T_ENTERPRISE  where T_ENTERPRISE.N_SG_ID = "
                                 "T_ZC_SG.N_SG_ID) as SG_NUM from T_ZC_SG  where N_SG_STATE = '")
                  + requeststate::Approved
                  + QStringLiteral("'  and I_SG_NUM > (select count(1) from T_ENTERPRISE  where T_ENTERPRISE.N_SG_ID = "
                                   "T_ZC_SG.N_SG_ID)");
    // Empty filters add nothing. A filled filter is escaped with sqlEscape and matched exactly
    // against its column.
    if (!ComboBoxWPLB->currentText().isEmpty())
        sql += QStringLiteral(" and N_LEIB_ID = '") + sqlEscape(ComboBoxWPLB->currentText()) + u'\'';
    if (!LabeledEditPiZR->text().isEmpty())
        sql += QStringLiteral(" and N_PZ_REN = '") + sqlEscape(LabeledEditPiZR->text()) + u'\'';
    OpenSql(m_result, sql);
}

void TFrmselect_GDZCShenGou::clearFilters()
{
    // Only the fields are cleared. The grid keeps its rows until the user runs "查询" again.
    ComboBoxWPLB->setCurrentIndex(-1);
    ComboBoxWPLB->setEditText(QString());
    LabeledEditPiZR->clear();
}

void TFrmselect_GDZCShenGou::choose()
{
    // With no rows there is nothing to pick, so the dialog stays open.
    if (m_result.isEmpty())
        return;
    // DialogOK is set before accepting. The chosen request is the row that m_result is positioned
    // on.
    loginValues().DialogOK = true;
    accept();
}
