/*
 * Lists returned lendings in the base query screen's grid. querySql selects T_ZC_JC rows in the
 * returned state, left-joined to T_ENTERPRISE for the asset columns. It narrows them by the
 * inherited date range on the actual return date, an asset-number match and the late flag. The
 * query button runs that text into ADOQryTotal. Clear resets the base filters first and then the
 * two added here. createDocumentScreen gives the base screen a return document to open rows in,
 * keyed by N_JC_ID.
 */
#include "tfrmgdzcguihuan_qry.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

#include "assetstates.h"
#include "clientdataset.h"
#include "datagrid.h"
#include "pickeredit.h"
#include "pickers.h"
#include "sqlroutines.h"
#include "tfrmgdzcguihuan.h"

namespace {

// Both the combo's first item and the value querySql compares the choice with, so the two always
// match.
const QString Late = QStringLiteral("是");

// Hidden columns stay in the dataset without a caption; the footers put a total label under the
// lending date and a row count under the planned date.
QList<GridColumn> columns()
{
    const auto col = [](const char *field, const char *caption, int width = 90) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(caption), width};
    };
    const auto hidden = [](const char *field) { return GridColumn{QString::fromLatin1(field), QString()}.hidden(); };
    const QString date = QStringLiteral("YYYY-MM-DD");
    return {
        hidden("N_JC_ID"),
        col("D_JC_DATE", "借出日期").withFormat(date).withFooter(GridFooter::Text, QStringLiteral(" 合计：")),
        col("D_GH_DATE", "预还日期").withFormat(date).withFooter(GridFooter::Count),
        col("D_GH_Z_DATE", "归还日期").withFormat(date), col("N_M_ID", "资产编号", 120), col("N_LB_ID", "资产类别"),
        col("N_ZL_ID", "子类名"), col("N_XL_ID", "小类名"), col("N_PEIZHIE", "配置", 120), col("N_SH_REN_ID", "审核人"),
        col("N_JS_REN_ID", "经手人"), col("N_JG_REN", "借给人"), hidden("N_JC_ADD"), hidden("N_REMARK"),
        hidden("N_JC_MONEY"), hidden("N_JC_TYPE"), col("N_JC_Z_MONEY", "支付费用"), col("B_YQ", "逾期", 50),
        col("I_YQ_DATE", "逾期时间", 70), col("N_GH_REMARK", "备注", 120), hidden("N_REG_ID_FK"),
        col("N_REG_NAME", "操作人"), hidden("N_REG_REMARK"), hidden("N_ZC_ID"),
    };
}

} // namespace

TfrmGDZCGuiHuan_Qry::TfrmGDZCGuiHuan_Qry(QWidget *parent)
    : TfrmPattern_GDZC_Qry(parent),
      EditZCBH(new PickerEdit(pickers::AnyAsset, QStringLiteral("N_M_ID"), this)),
      ComboBoxYuQi(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("资产归还查询"));
    setDateLabel(QStringLiteral("归还日期：从"));
    DBGridTotal->setColumns(columns());
    ComboBoxYuQi->addItems({Late, QStringLiteral("否")});
    // With no item chosen, querySql adds no late condition until the user picks one.
    ComboBoxYuQi->setCurrentIndex(-1);
    ComboBoxYuQi->setMinimumWidth(70);
    filterRow()->addWidget(new QLabel(QStringLiteral("资产编号："), this));
    filterRow()->addWidget(EditZCBH);
    filterRow()->addWidget(new QLabel(QStringLiteral("是否逾期："), this));
    filterRow()->addWidget(ComboBoxYuQi);
}

QString TfrmGDZCGuiHuan_Qry::querySql() const
{
    // The combo is not editable, so the choice is empty, Late or "否"; anything other than Late
    // gives B_YQ = 0.
    QString late;
    const QString choice = ComboBoxYuQi->currentText().trimmed();
    if (!choice.isEmpty())
        late = choice == Late ? QStringLiteral("and B_YQ = 1 ") : QStringLiteral("and B_YQ = 0 ");
    // The left join keeps a return whose asset row is missing, with null asset columns. The date
    // range applies to D_GH_Z_DATE, the actual return date, not the planned D_GH_DATE.
    return QStringLiteral("select T_ZC_JC.*, N_M_ID, N_LB_ID, N_ZL_ID, N_XL_ID, N_PEIZHIE from T_ZC_JC left join "
                          "T_ENTERPRISE on T_ENTERPRISE.N_ID = T_ZC_JC.N_ZC_ID where T_ZC_JC.N_JC_TYPE = '") + lendingstate::Returned + QStringLiteral("' ")
           + dateConditions(QStringLiteral("D_GH_Z_DATE")) + u' '
           + likeCondition(QStringLiteral("N_M_ID"), EditZCBH->text().trimmed()) + late;
}

void TfrmGDZCGuiHuan_Qry::ToolBtnQryClick()
{
    OpenSql(*ADOQryTotal, querySql());
}

void TfrmGDZCGuiHuan_Qry::ToolBtnClearClick()
{
    TfrmPattern_GDZC_Qry::ToolBtnClearClick();
    EditZCBH->clear();
    // Clears the late choice so the next query is not filtered by it.
    ComboBoxYuQi->setCurrentIndex(-1);
}

Tfrmpattern_GDZC_Add *TfrmGDZCGuiHuan_Qry::createDocumentScreen()
{
    return new TfrmGDZCGuiHuan(this);
}
