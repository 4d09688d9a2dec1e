#pragma once

#include "gridcolumn.h"
#include "tfrmpattern_gdzc_qry.h"

class PickerEdit;

// What the repair request, maintenance and overhaul queries share: the
// date range on the screen's own date column, the asset number filter
// (any asset), the title of the export, the help topic and the document
// screen "单据" opens.
class UpkeepQuery : public TfrmPattern_GDZC_Qry
{
    Q_OBJECT

public:
    struct Definition
    {
        QString caption;
        QString dateLabel;
        QString dateColumn;
        QString baseSql;      // ends in a where clause
        QString keyColumn;    // of the document
        int helpTopic;
        QList<GridColumn> columns;
    };

    explicit UpkeepQuery(const Definition &definition, QWidget *parent = nullptr);

    PickerEdit *EditZCBH; // 资产编号
    QString querySql() const;

protected:
    // A screen's own filter, appended after the asset number.
    virtual QString extraCondition() const { return {}; }
    void ToolBtnQryClick() override;
    void ToolBtnClearClick() override;
    int helpTopic() const override { return m_definition.helpTopic; }
    QString documentKeyColumn() const override { return m_definition.keyColumn; }
    QString title() const override { return m_definition.caption; }

private:
    Definition m_definition;
};
