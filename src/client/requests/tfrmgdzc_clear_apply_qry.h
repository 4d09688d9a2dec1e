#pragma once

#include "tfrmpattern_gdzc_qry.h"

class PickerEdit;
class QComboBox;

// Disposal requests of every state, by application date, asset and state.
class TfrmGdZc_clear_Apply_Qry : public TfrmPattern_GDZC_Qry
{
    Q_OBJECT

public:
    explicit TfrmGdZc_clear_Apply_Qry(QWidget *parent = nullptr);

    PickerEdit *LabeledEdit1; // 资产编号, picked among all assets
    QComboBox *ComboBox1;     // 审核状态

    QString querySql() const;

protected:
    void ToolBtnQryClick() override;
    void ToolBtnClearClick() override;
    void fillFilters() override;
    int helpTopic() const override { return 1124; }
    Tfrmpattern_GDZC_Add *createDocumentScreen() override;
    QString documentKeyColumn() const override { return QStringLiteral("N_BFSQ_ID"); }
};
