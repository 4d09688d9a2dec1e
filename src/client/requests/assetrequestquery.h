#pragma once

#include "gridcolumn.h"
#include "tfrmpattern_gdzc_qry.h"

class PickerEdit;
class QComboBox;

// The change and disposal request queries: requests of every state, by
// application date, asset and state.
class AssetRequestQuery : public TfrmPattern_GDZC_Qry
{
    Q_OBJECT

public:
    PickerEdit *LabeledEdit1; // 资产编号, picked among all assets
    QComboBox *ComboBox1;     // the state

    QString querySql() const;

protected:
    struct Query
    {
        QString title;
        QString stateCaption;
        QList<GridColumn> columns;
        QString baseSql;     // ends in a where clause the filters extend
        QString dateColumn;  // the application date
        QString stateColumn; // the request's own state
    };

    AssetRequestQuery(const Query &query, QWidget *parent);

    void ToolBtnQryClick() override;
    void ToolBtnClearClick() override;
    void fillFilters() override;

private:
    QString m_baseSql;
    QString m_dateColumn;
    QString m_stateColumn;
};
