/*
 * Query screen for repair requests, built from a Definition that sets the caption, the date filter
 * on D_SJ_DATE, the base SQL, the key column and the grid columns. It adds an editable 审核时效 combo,
 * filled from dictionary list 28, whose text extraCondition turns into a like condition. "单据"
 * opens the selected request on a TfrmGDZCWeiXiu screen and then runs the query again.
 */
#include "tfrmgdzcweixiu_qry.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

#include "clientdataset.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "tfrmgdzcweixiu.h"

namespace {

UpkeepQuery::Definition definition()
{
    const auto col = [](const char *field, const char *caption, int width = 90) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(caption), width};
    };
    const auto hidden = [](const char *field) { return GridColumn{QString::fromLatin1(field), QString()}.hidden(); };
    const QString money = QStringLiteral("#,##0.00");
    const QString date = QStringLiteral("YYYY-MM-DD");
    // The base SQL already has a where clause, so the date and filter conditions UpkeepQuery
    // appends follow it.
    return {
        QStringLiteral("资产请修查询"), QStringLiteral("请修日期：从"), QStringLiteral("D_SJ_DATE"),
        QStringLiteral("select T_ZC_SQXL.*, N_M_ID, N_LB_ID, N_ZL_ID, N_XL_ID, F_PRICE from T_ZC_SQXL left join T_ENTERPRISE "
                       "on T_ENTERPRISE.N_ID = T_ZC_SQXL.N_ZC_ID_FK where N_SQXL_ID is not null "),
        QStringLiteral("N_SQXL_ID"), 1125,
        {
            col("N_SQXL_ID", "资产请修单号", 110).withFooter(GridFooter::Text, QStringLiteral(" 合计：")),
            col("D_SJ_DATE", "请修日期").withFormat(date).withFooter(GridFooter::Count),
            col("D_WC_DATE", "预定完成日").withFormat(date), col("N_M_ID", "资产编号", 120), col("N_LB_ID", "资产类别"),
            col("N_ZL_ID", "子类名"), col("N_XL_ID", "小类名"), col("N_SQXL_DANWEI", "请修单位"),
            col("N_SQXL_BUMEN", "请修部门"), col("N_SQXL_FZ_REN", "负责人"),
            // The request's own cost, not the asset's price.
            col("F_CHENGBEN", "成本").withFormat(money).withFooter(GridFooter::Sum), col("N_SQXL_TYPE", "请修类型"),
            col("N_SQXL_BUMEN_ZC", "请修部门验收"), col("N_SQXL_SH", "审核时效"),
            col("F_MONEY", "预估费用").withFormat(money).withFooter(GridFooter::Sum), col("N_CPCS", "承办厂商", 120),
            col("N_REMARK", "备注", 120), hidden("N_REG_ID_FK"), col("N_REG_NAME", "操作人"), hidden("N_REG_REMARK"),
            hidden("N_ZC_ID_FK"), hidden("F_PRICE"),
        },
    };
}

} // namespace

TfrmGDZCWeiXiu_Qry::TfrmGDZCWeiXiu_Qry(QWidget *parent)
    : UpkeepQuery(definition(), parent), ComboBoxSH(new QComboBox(this))
{
    // Editable, so a typed fragment can be matched as well as a listed value.
    ComboBoxSH->setEditable(true);
    ComboBoxSH->setMinimumWidth(100);
    filterRow()->addWidget(new QLabel(QStringLiteral("审核时效："), this));
    filterRow()->addWidget(ComboBoxSH);
}

void TfrmGDZCWeiXiu_Qry::fillFilters()
{
    ClientDataSet &query = dataModule().ADOQryComm;
    OpenSql(query, QStringLiteral("select * from T_DIC_M where N_KEY_FK = '28' "));
    for (query.first(); !query.eof(); query.next())
        ComboBoxSH->addItem(query.text(QStringLiteral("N_DIC_INFO")));
    // No item is selected and the edit text is emptied, so the filter starts blank;
    // ToolBtnClearClick resets it the same way.
    ComboBoxSH->setCurrentIndex(-1);
    ComboBoxSH->setEditText(QString());
}

QString TfrmGDZCWeiXiu_Qry::extraCondition() const
{
    return likeCondition(QStringLiteral("N_SQXL_SH"), ComboBoxSH->currentText().trimmed());
}

void TfrmGDZCWeiXiu_Qry::ToolBtnClearClick()
{
    UpkeepQuery::ToolBtnClearClick();
    ComboBoxSH->setCurrentIndex(-1);
    ComboBoxSH->setEditText(QString());
}

void TfrmGDZCWeiXiu_Qry::ToolBtnBillClick()
{
    // With no rows there is no request to open.
    if (ADOQryTotal->isEmpty())
        return;
    UpkeepQuery::ToolBtnBillClick();
    // The query is run again once the base handling returns, so the grid shows the current rows.
    ToolBtnQryClick();
}

Tfrmpattern_GDZC_Add *TfrmGDZCWeiXiu_Qry::createDocumentScreen()
{
    return new TfrmGDZCWeiXiu(this);
}
