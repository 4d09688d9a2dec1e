/*
 * A query screen for change or disposal requests. The subclass passes a Query with the title,
 * columns, base SQL and its date and state columns. The constructor adds an asset-number picker
 * and a state combo to the inherited filter row. querySql appends the inherited date conditions
 * and two like conditions to the base SQL, and ToolBtnQryClick opens the result into ADOQryTotal.
 */
#include "assetrequestquery.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

#include "clientdataset.h"
#include "datagrid.h"
#include "pickeredit.h"
#include "pickers.h"
#include "requestlists.h"
#include "sqlroutines.h"

AssetRequestQuery::AssetRequestQuery(const Query &query, QWidget *parent)
    : TfrmPattern_GDZC_Qry(parent),
      LabeledEdit1(new PickerEdit(pickers::AnyAsset, QStringLiteral("N_M_ID"), this)),
      ComboBox1(new QComboBox(this)),
      m_baseSql(query.baseSql),
      m_dateColumn(query.dateColumn),
      m_stateColumn(query.stateColumn)
{
    setWindowTitle(query.title);
    setDateLabel(QStringLiteral("申请日期：从"));
    DBGridTotal->setColumns(query.columns);
    ComboBox1->setEditable(true);
    ComboBox1->setMinimumWidth(90);
    filterRow()->addWidget(new QLabel(QStringLiteral("资产编号："), this));
    filterRow()->addWidget(LabeledEdit1);
    filterRow()->addWidget(new QLabel(query.stateCaption, this));
    filterRow()->addWidget(ComboBox1);
}

void AssetRequestQuery::fillFilters()
{
    fillDictionary(ComboBox1, QStringLiteral("26"));
}

QString AssetRequestQuery::querySql() const
{
    // The base SQL must end in a where clause for these conditions to extend; the space keeps the
    // date conditions apart from the next one.
    return m_baseSql + dateConditions(m_dateColumn) + u' '
           + likeCondition(QStringLiteral("N_M_ID"), LabeledEdit1->text().trimmed())
           + likeCondition(m_stateColumn, ComboBox1->currentText().trimmed());
}

void AssetRequestQuery::ToolBtnQryClick()
{
    OpenSql(*ADOQryTotal, querySql());
}

void AssetRequestQuery::ToolBtnClearClick()
{
    TfrmPattern_GDZC_Qry::ToolBtnClearClick();
    LabeledEdit1->clear();
    // The index and the edit text are both reset, since querySql reads the combo's currentText.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QString());
}
