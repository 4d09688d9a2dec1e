/*
 * Lets the user pick one fixed-asset supplier from a grid bound to the picker's own ClientDataSet,
 * which runs on SocketConnection1 under the current provider. Choosing by row activation or the
 * toolbar sets DialogOK and accepts. The chosen row stays current in m_list, which the caller
 * reads through dataSet().
 */
#include "tfrmselect_gdzcgyshang.h"

#include <QToolBar>
#include <QVBoxLayout>

#include "datagrid.h"
#include "loginvalues.h"
#include "sqlroutines.h"
#include "pickertoolbar.h"
#include "tfrmdatamodule.h"

TFrmselect_GDZCGYShang::TFrmselect_GDZCGYShang(QWidget *parent)
    : QDialog(parent),
      m_list(&dataModule().SocketConnection1, loginValues().CurProvider, this),
      m_grid(new DataGrid(this))
{
    setWindowTitle(QStringLiteral("选择固定资产供应商"));
    QToolBar *toolBar = pickerToolBar(this, [this] { choose(); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addWidget(m_grid, 1);
    resize(600, 400);

    m_grid->setColumns({
        {QStringLiteral("N_GYS_NAME"), QStringLiteral("供应商名称"), 160},
        {QStringLiteral("N_GYS_TEL"), QStringLiteral("电话"), 110},
        {QStringLiteral("N_GYS_LX_REN"), QStringLiteral("联系人"), 90},
        {QStringLiteral("N_REMARK"), QStringLiteral("备注"), 200},
        GridColumn{QStringLiteral("N_GYS_ID"), QStringLiteral("N_GYS_ID")}.hidden(),
    });
    m_grid->setDataSet(&m_list);

    connect(m_grid, &DataGrid::rowActivated, this, &TFrmselect_GDZCGYShang::choose);

    // Only rows whose N_STATE is null are listed.
    OpenSql(m_list, QStringLiteral("select * from T_ZC_GONGYINGS where N_STATE is null"));
    loginValues().DialogOK = false;
}

void TFrmselect_GDZCGYShang::choose()
{
    // On an empty list, choosing does nothing and the dialog stays open with DialogOK still false.
    if (m_list.isEmpty())
        return;
    loginValues().DialogOK = true;
    accept();
}
