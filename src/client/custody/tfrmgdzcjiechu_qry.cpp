/*
 * Lists lendings of every state in the base query screen's grid. querySql selects T_ZC_JC joined
 * to T_ENTERPRISE and narrows the rows by the inherited range on the lending date, an asset-number
 * match and an optional return state. The query button runs that text into ADOQryTotal. Clear
 * resets the base filters and then this screen's two. createDocumentScreen opens a row in a
 * lending document keyed by N_JC_ID.
 */
#include "tfrmgdzcjiechu_qry.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

#include "assetstates.h"
#include "clientdataset.h"
#include "datagrid.h"
#include "pickeredit.h"
#include "pickers.h"
#include "sqlroutines.h"
#include "tfrmgdzcjiechu.h"

namespace {

QList<GridColumn> columns()
{
    // Columns default to a width of 90; hidden ones keep their field in the dataset with no
    // caption, so the return columns are loaded but not shown.
    const auto col = [](const char *field, const char *caption, int width = 90) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(caption), width};
    };
    const auto hidden = [](const char *field) { return GridColumn{QString::fromLatin1(field), QString()}.hidden(); };
    const QString date = QStringLiteral("YYYY-MM-DD");
    return {
        hidden("N_JC_ID"),
        col("D_JC_DATE", "借出日期").withFormat(date).withFooter(GridFooter::Text, QStringLiteral(" 合计：")),
        col("D_GH_DATE", "预还日期").withFormat(date).withFooter(GridFooter::Count),
        col("N_M_ID", "资产编号", 120), col("N_LB_ID", "资产类别"), col("N_ZL_ID", "子类名"), col("N_XL_ID", "小类名"),
        col("N_JC_MONEY", "预收费用"), col("N_PEIZHIE", "配置", 120), col("N_SH_REN_ID", "审核人"),
        col("N_JS_REN_ID", "经手人"), col("N_JG_REN", "借给人"), col("N_JC_ADD", "借出地址", 120),
        col("N_REMARK", "备注", 120), col("N_JC_TYPE", "是否归还", 70),
        hidden("N_JC_Z_MONEY"), hidden("D_GH_Z_DATE"), hidden("N_GH_REMARK"), hidden("B_YQ"), hidden("I_YQ_DATE"),
        hidden("N_REG_ID_FK"), col("N_REG_NAME", "操作人"), hidden("N_REG_REMARK"), hidden("N_ZC_ID"),
    };
}

} // namespace

TfrmGDZCJieChu_Qry::TfrmGDZCJieChu_Qry(QWidget *parent)
    : TfrmPattern_GDZC_Qry(parent),
      EditZCBH(new PickerEdit(pickers::AnyAsset, QStringLiteral("N_M_ID"), this)),
      ComboBoxGuiHuan(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("资产借出查询"));
    setDateLabel(QStringLiteral("借出日期：从"));
    DBGridTotal->setColumns(columns());
    // The combo is editable, so any text can be typed as well as chosen.
    ComboBoxGuiHuan->setEditable(true);
    // The open state is listed in its display form; querySql maps it back to the stored value.
    ComboBoxGuiHuan->addItems({lendingstate::Returned, lendingstate::OpenShown});
    ComboBoxGuiHuan->setCurrentIndex(-1);
    ComboBoxGuiHuan->setMinimumWidth(90);
    filterRow()->addWidget(new QLabel(QStringLiteral("资产编号："), this));
    filterRow()->addWidget(EditZCBH);
    filterRow()->addWidget(new QLabel(QStringLiteral("是否归还："), this));
    filterRow()->addWidget(ComboBoxGuiHuan);
}

QString TfrmGDZCJieChu_Qry::querySql() const
{
    QString returned;
    // The shown open text filters on the stored open state; any other non-empty text, typed or
    // chosen, filters on the returned state. For example, typing "x" lists returned lendings.
    const QString choice = ComboBoxGuiHuan->currentText().trimmed();
    if (!choice.isEmpty())
        returned = equalsCondition(QStringLiteral("N_JC_TYPE"),
                                   choice == lendingstate::OpenShown ? lendingstate::Open : lendingstate::Returned);
    // The always-true N_JC_ID test gives the where clause that the date, asset and state
    // conditions are appended to. The left join keeps lendings whose asset row is missing.
    return QStringLiteral("select T_ZC_JC.*, T_ENTERPRISE.N_M_ID, T_ENTERPRISE.N_LB_ID,  T_ENTERPRISE.N_ZL_ID,"
                          "T_ENTERPRISE.N_XL_ID ,T_ENTERPRISE.N_PEIZHIE from T_ZC_JC LEFT JOIN T_ENTERPRISE ON "
                          "T_ENTERPRISE.N_ID = T_ZC_JC.N_ZC_ID  where T_ZC_JC.N_JC_ID is not null ")
           + dateConditions(QStringLiteral("D_JC_DATE")) + u' '
           + likeCondition(QStringLiteral("N_M_ID"), EditZCBH->text().trimmed()) + returned;
}

void TfrmGDZCJieChu_Qry::ToolBtnQryClick()
{
    OpenSql(*ADOQryTotal, querySql());
}

void TfrmGDZCJieChu_Qry::ToolBtnClearClick()
{
    TfrmPattern_GDZC_Qry::ToolBtnClearClick();
    EditZCBH->clear();
    ComboBoxGuiHuan->setCurrentIndex(-1);
    // The typed text is cleared too, so querySql sees an empty choice and adds no state filter.
    ComboBoxGuiHuan->setEditText(QString());
}

Tfrmpattern_GDZC_Add *TfrmGDZCJieChu_Qry::createDocumentScreen()
{
    // Rows open in a lending document, matching the key column this screen declares.
    return new TfrmGDZCJieChu(this);
}
