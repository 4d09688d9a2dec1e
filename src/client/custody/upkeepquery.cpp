/*
 * Base for the upkeep query screens, driven by a Definition. The constructor sets the caption,
 * date label and grid columns, and adds an asset-number picker to the filter row. querySql appends
 * the date conditions, then the asset-number like condition, then the subclass's extraCondition.
 */
#include "upkeepquery.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "clientdataset.h"
#include "datagrid.h"
#include "pickeredit.h"
#include "pickers.h"
#include "sqlroutines.h"

UpkeepQuery::UpkeepQuery(const Definition &definition, QWidget *parent)
    : TfrmPattern_GDZC_Qry(parent),
      EditZCBH(new PickerEdit(pickers::AnyAsset, QStringLiteral("N_M_ID"), this)),
      m_definition(definition)
{
    setWindowTitle(definition.caption);
    setDateLabel(definition.dateLabel);
    filterRow()->addWidget(new QLabel(QStringLiteral("资产编号："), this));
    filterRow()->addWidget(EditZCBH);
    DBGridTotal->setColumns(definition.columns);
    resize(1100, 640);
}

QString UpkeepQuery::querySql() const
{
    QString sql = m_definition.baseSql + dateConditions(m_definition.dateColumn);
    // Empty pieces are skipped. A space is inserted only when neither the SQL ends with one nor
    // the piece starts with one, so "…null " plus "and x" needs none.
    for (const QString &piece : {likeCondition(QStringLiteral("N_M_ID"), EditZCBH->text().trimmed()), extraCondition()}) {
        if (piece.isEmpty())
            continue;
        if (!sql.endsWith(u' ') && !piece.startsWith(u' '))
            sql += u' ';
        sql += piece;
    }
    return sql;
}

void UpkeepQuery::ToolBtnQryClick()
{
    OpenSql(*ADOQryTotal, querySql());
}

void UpkeepQuery::ToolBtnClearClick()
{
    TfrmPattern_GDZC_Qry::ToolBtnClearClick();
    EditZCBH->clear();
}
