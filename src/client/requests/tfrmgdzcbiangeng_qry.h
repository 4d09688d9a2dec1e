#pragma once

#include "tfrmpattern_gdzc_qry.h"

class PickerEdit;
class QComboBox;

// Change requests of every state, by application date, asset and state.
class TfrmGDZCBianGeng_Qry : public TfrmPattern_GDZC_Qry
{
    Q_OBJECT

public:
    explicit TfrmGDZCBianGeng_Qry(QWidget *parent = nullptr);

    PickerEdit *LabeledEdit1; // 资产编号, picked among all assets
    QComboBox *ComboBox1;     // 状态

    QString querySql() const;

protected:
    void ToolBtnQryClick() override;
    void ToolBtnClearClick() override;
    void fillFilters() override;
    int helpTopic() const override { return 1118; }
    Tfrmpattern_GDZC_Add *createDocumentScreen() override;
    QString documentKeyColumn() const override { return QStringLiteral("N_ZYSQ_ID"); }
};
