/*
 * Queries purchase requests of any state. The constructor sets the grid columns and a state radio
 * group whose button ids are the positions in RadioGroupState, and it adds the type, approver and
 * state filters to the base filter row. querySql builds the SQL from the date range and filters.
 * The query, clear, document and export toolbar actions are overridden here, and opening a
 * document re-runs the query.
 */
#include "tfrmgdzcshengoudjiqry.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

#include "assetstates.h"
#include "clientdataset.h"
#include "datagrid.h"
#include "excelexport.h"
#include "requestlists.h"
#include "sqlroutines.h"
#include "tfrmgdzcshengoudji.h"

namespace {

// Columns of the result grid. The key, registrant and some price fields are loaded but hidden.
QList<GridColumn> columns()
{
    const auto col = [](const char *field, const char *caption, int width = 90) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(caption), width};
    };
    const auto hidden = [](const char *field) { return GridColumn{QString::fromLatin1(field), QString()}.hidden(); };
    return {
        col("N_SG_M_ID", "申购编码", 130), col("N_LEIB_ID", "物品类别"), col("N_GUIG", "型号规格", 120),
        col("F_DANJ", "参考单价"), col("I_SG_NUM", "申购数量"), col("N_SG_DANWEI", "单位", 50),
        col("N_SG_LIYOU", "申购理由", 140), col("N_PZ_REN", "审核人"), col("N_PZ_HUIF", "审核回复", 120),
        col("N_SG_STATE", "申购状态"), col("N_REG_NAME", "制单人名字"),
        col("D_SG_DATE", "制单日期").withFormat(QStringLiteral("YYYY-MM-DD")),
        hidden("N_SG_ID"), hidden("F_S_DANJ"), hidden("B_ZC"), hidden("N_REG_ID_FK"), hidden("N_REG_REMARK"),
    };
}

} // namespace

TfrmGDZCShenGouDJiQry::TfrmGDZCShenGouDJiQry(QWidget *parent)
    : TfrmPattern_GDZC_Qry(parent),
      ComboBoxWPLB(new QComboBox(this)),
      LabeledEditPiZR(new QLineEdit(this)),
      m_states(new QButtonGroup(this))
{
    setWindowTitle(QStringLiteral("资产申购查询"));
    setDateLabel(QStringLiteral("制单日期：从"));
    DBGridTotal->setColumns(columns());
    ComboBoxWPLB->setEditable(true);
    ComboBoxWPLB->setMinimumWidth(120);

    auto *stateBox = new QGroupBox(QStringLiteral("申购状态"), this);
    auto *stateLayout = new QHBoxLayout(stateBox);
    // Id 0 is "全部"; ids 1 to 3 are the three request states, in the same order as RadioGroupState.
    const QStringList items = {QStringLiteral("全部"), requeststate::Pending, requeststate::Approved, requeststate::Rejected};
    for (int i = 0; i < items.size(); ++i) {
        auto *radio = new QRadioButton(items[i], stateBox);
        RadioGroupState.append(radio);
        m_states->addButton(radio, i);
        stateLayout->addWidget(radio);
    }
    RadioGroupState.first()->setChecked(true);
    // Clicking any state reruns the query at once.
    connect(m_states, &QButtonGroup::idClicked, ToolBtnQry, &QToolButton::click);

    QHBoxLayout *row = filterRow();
    row->addWidget(new QLabel(QStringLiteral("物品类别："), this));
    row->addWidget(ComboBoxWPLB);
    row->addWidget(new QLabel(QStringLiteral("审核人："), this));
    row->addWidget(LabeledEditPiZR);
    row->addWidget(stateBox);
}

void TfrmGDZCShenGouDJiQry::fillFilters()
{
    fillTopTypeNames(ComboBoxWPLB);
}

QString TfrmGDZCShenGouDJiQry::querySql() const
{
    // The always-true N_SG_ID condition lets every later part begin with " and".
    QString sql = QStringLiteral("select * from T_ZC_SG where N_SG_ID is not null") + dateConditions(QStringLiteral("D_SG_DATE"))
                  + u' ' + equalsCondition(QStringLiteral("N_LEIB_ID"), ComboBoxWPLB->currentText())
                  + equalsCondition(QStringLiteral("N_PZ_REN"), LabeledEditPiZR->text());
    const int state = m_states->checkedId();
    // Ids at or below zero, meaning "全部" or no button checked, add no state condition. Id 2, for
    // example, compares N_SG_STATE with the escaped text of RadioGroupState[2],
    // requeststate::Approved.
    if (state > 0)
        sql += QStringLiteral(" and N_SG_STATE = '") + sqlEscape(RadioGroupState[state]->text()) + QStringLiteral("' ");
    return sql;
}

void TfrmGDZCShenGouDJiQry::ToolBtnQryClick()
{
    OpenSql(*ADOQryTotal, querySql());
}

void TfrmGDZCShenGouDJiQry::ToolBtnClearClick()
{
    TfrmPattern_GDZC_Qry::ToolBtnClearClick();
    ComboBoxWPLB->setCurrentIndex(-1);
    ComboBoxWPLB->setEditText(QString());
    LabeledEditPiZR->clear();
}

void TfrmGDZCShenGouDJiQry::ToolBtnBillClick()
{
    if (ADOQryTotal->isEmpty())
        return;
    // The key is read before the screen opens, while the current row is still the chosen one.
    const QString key = ADOQryTotal->text(documentKeyColumn());
    TfrmPattern_GDZC_Qry::ToolBtnBillClick();
    // The request may have been changed in its screen: list again, on the same row.
    ToolBtnQryClick();
    // After the query is rerun, the cursor returns to the same request, found by its key.
    ADOQryTotal->locate(documentKeyColumn(), key);
}

void TfrmGDZCShenGouDJiQry::ToolBtnExcelClick()
{
    // Exports what the grid shows, under the screen's title.
    ExportGridToExcel(*DBGridTotal, title(), this);
}

Tfrmpattern_GDZC_Add *TfrmGDZCShenGouDJiQry::createDocumentScreen()
{
    return new TfrmGDZCShenGouDJi(this);
}
