/*
 * Declares the repair-request query: UpkeepQuery plus an editable 审核时效 combo, with the hooks that
 * feed it into the query and open the request screen.
 */
#pragma once

#include "upkeepquery.h"

class QComboBox;

// The repair-request query, with the urgency filter.
class TfrmGDZCWeiXiu_Qry : public UpkeepQuery
{
    Q_OBJECT

public:
    explicit TfrmGDZCWeiXiu_Qry(QWidget *parent = nullptr);

    QComboBox *ComboBoxSH; // 审核时效

protected:
    QString extraCondition() const override;
    void fillFilters() override;
    void ToolBtnClearClick() override;
    void ToolBtnBillClick() override;
    Tfrmpattern_GDZC_Add *createDocumentScreen() override;
};
