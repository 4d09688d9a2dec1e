/*
 * Dialog that picks the repair request an overhaul will take up, reusing the generic query screen.
 * The export button is relabeled 选择, and double clicks are rerouted to choose, which accepts only
 * when there are rows. querySql keeps requests whose asset is under repair and not lent and that
 * no T_ZC_JX row references. "单据" opens the request on its own screen and then emits
 * documentClosed.
 */
#include "tfrmselect_qingxiu.h"

#include <QMetaMethod>
#include <QToolBar>
#include <QToolButton>

#include "assetstates.h"
#include "clientdataset.h"
#include "datagrid.h"
#include "sqlroutines.h"
#include "tfrmgdzcweixiu.h"
#include "toolbuttons.h"

namespace {

QList<GridColumn> columns()
{
    const auto col = [](const char *field, const char *caption, int width = 90) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(caption), width};
    };
    return {col("N_SQXL_ID", "请修单号", 110), col("N_M_ID", "资产编号", 120),
            col("D_SJ_DATE", "请修日期").withFormat(QStringLiteral("YYYY-MM-DD")), col("N_SQXL_SH", "审核时效"),
            col("N_LB_ID", "类别名称"), col("N_ZL_ID", "子类名称"), col("N_XL_ID", "小类名称"),
            col("N_SQXL_TYPE", " 请修类型")};
}

} // namespace

TfrmSelect_QingXiu::TfrmSelect_QingXiu(QWidget *parent)
    : TfrmPattern_GDZC_Qry(parent)
{
    setWindowTitle(QStringLiteral("选择请修单"));
    setDateLabel(QStringLiteral("请修日期：从"));
    // The export button becomes "选择"; a double click chooses too.
    ToolBtnChoose = ToolBtnExcel;
    ToolBtnChoose->setText(QStringLiteral("选择"));
    hideToolButton(findChild<QToolBar *>(), ToolButton1);
    // Every connection from rowActivated to this object is dropped first, so a double click only
    // chooses.
    disconnect(DBGridTotal, QMetaMethod::fromSignal(&DataGrid::rowActivated), this, QMetaMethod());
    connect(DBGridTotal, &DataGrid::rowActivated, this, &TfrmSelect_QingXiu::choose);
    DBGridTotal->setColumns(columns());
    resize(860, 520);
}

QString TfrmSelect_QingXiu::querySql() const
{
    // The not-exists subquery drops requests an overhaul already references. The date range
    // applies to D_SJ_DATE, and rows are ordered by request number.
    return QStringLiteral("select T_ZC_SQXL.*, N_LB_ID, N_ZL_ID, N_XL_ID, N_M_ID, N_TX_NUM from T_ZC_SQXL left join "
                          "T_ENTERPRISE on T_ENTERPRISE.N_ID = T_ZC_SQXL.N_ZC_ID_FK where N_SQXL_ID is not null "
                          "and T_ENTERPRISE.N_STATE = '")
           + assetstate::Repairing + QStringLiteral("' and T_ENTERPRISE.N_JIECHU = '") + assetstate::NotLent
           + QStringLiteral("' and not exists (select 1 from T_ZC_JX where T_ZC_JX.N_JX_D_ID = T_ZC_SQXL.N_SQXL_ID)")
           + dateConditions(QStringLiteral("D_SJ_DATE")) + QStringLiteral(" order by N_SQXL_ID");
}

void TfrmSelect_QingXiu::ToolBtnQryClick()
{
    OpenSql(*ADOQryTotal, querySql());
}

QVariantMap TfrmSelect_QingXiu::chosenRow() const
{
    return ADOQryTotal->rowMap();
}

void TfrmSelect_QingXiu::choose()
{
    if (!ADOQryTotal->isEmpty())
        accept();
}

void TfrmSelect_QingXiu::ToolBtnBillClick()
{
    if (ADOQryTotal->isEmpty())
        return;
    TfrmPattern_GDZC_Qry::ToolBtnBillClick();
    // Emitted only after the base "单据" handling returns.
    emit documentClosed();
}

Tfrmpattern_GDZC_Add *TfrmSelect_QingXiu::createDocumentScreen()
{
    return new TfrmGDZCWeiXiu(this);
}
