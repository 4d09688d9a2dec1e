#include "tfrmgdzcbiangeng_qry.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

#include "changesql.h"
#include "clientdataset.h"
#include "datagrid.h"
#include "pickeredit.h"
#include "pickers.h"
#include "requestlists.h"
#include "sqlroutines.h"
#include "tfrmgdzcbiangengdji.h"

namespace {

QList<GridColumn> columns()
{
    const auto col = [](const char *field, const char *caption, int width = 90) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(caption), width};
    };
    const auto hidden = [](const char *field) { return GridColumn{QString::fromLatin1(field), QString()}.hidden(); };
    return {
        col("D_ZR_DATE", "申请日期").withFormat(QStringLiteral("YYYY-MM-DD")).withFooter(GridFooter::Text, QStringLiteral(" 合计：")),
        col("N_SH_DATE", "审核日期").withFormat(QStringLiteral("YYYY-MM-DD")).withFooter(GridFooter::Count),
        col("N_SH_REN", "审核人"), col("N_STATE", "状态", 70), col("N_M_ID", "资产编号", 120), col("N_LB_ID", "资产类别"),
        col("N_ZL_ID", "子类名"), col("N_XL_ID", "小类名"), col("N_PEIZHIE", "配置", 120), col("N_BUMEN_Old", "原部门"),
        col("N_BUMEN", "变更部门"), col("N_ADD_Old", "原地址"), col("N_ADD", "变更地址"), col("N_BGYUAN_Old", "原保管员"),
        col("N_BGYUAN", "变更保管员"), col("N_CZ_REN", "操作人"), col("N_REMARK", "备注", 120), col("N_REG_NAME", "操作人"),
        hidden("N_ZYSQ_ID"), hidden("N_REG_ID_FK"), hidden("N_REG_REMARK"), hidden("N_ZC_ID"),
    };
}

} // namespace

TfrmGDZCBianGeng_Qry::TfrmGDZCBianGeng_Qry(QWidget *parent)
    : TfrmPattern_GDZC_Qry(parent),
      LabeledEdit1(new PickerEdit(pickers::AnyAsset, QStringLiteral("N_M_ID"), this)),
      ComboBox1(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("资产变更查询"));
    setDateLabel(QStringLiteral("申请日期：从"));
    DBGridTotal->setColumns(columns());
    ComboBox1->setEditable(true);
    ComboBox1->setMinimumWidth(90);
    filterRow()->addWidget(new QLabel(QStringLiteral("资产编号："), this));
    filterRow()->addWidget(LabeledEdit1);
    filterRow()->addWidget(new QLabel(QStringLiteral("状态："), this));
    filterRow()->addWidget(ComboBox1);
}

void TfrmGDZCBianGeng_Qry::fillFilters()
{
    fillDictionary(ComboBox1, QStringLiteral("26"));
}

QString TfrmGDZCBianGeng_Qry::querySql() const
{
    return changesql::querySql() + dateConditions(QStringLiteral("D_ZR_DATE")) + u' '
           + likeCondition(QStringLiteral("N_M_ID"), LabeledEdit1->text().trimmed())
           + likeCondition(QStringLiteral("T_ZC_ZYSQ.N_STATE"), ComboBox1->currentText().trimmed());
}

void TfrmGDZCBianGeng_Qry::ToolBtnQryClick()
{
    OpenSql(*ADOQryTotal, querySql());
}

void TfrmGDZCBianGeng_Qry::ToolBtnClearClick()
{
    TfrmPattern_GDZC_Qry::ToolBtnClearClick();
    LabeledEdit1->clear();
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QString());
}

Tfrmpattern_GDZC_Add *TfrmGDZCBianGeng_Qry::createDocumentScreen()
{
    return new TfrmGDZCBianGengDJi(this);
}
