#pragma once

#include "tfrmpattern_gdzc_qry.h"

class PickerEdit;
class QComboBox;

// The returns query: returns by return date, asset number and whether the
// asset came back late.
class TfrmGDZCGuiHuan_Qry : public TfrmPattern_GDZC_Qry
{
    Q_OBJECT

public:
    explicit TfrmGDZCGuiHuan_Qry(QWidget *parent = nullptr);

    PickerEdit *EditZCBH;      // 资产编号
    QComboBox *ComboBoxYuQi;    // 是否逾期

    QString querySql() const;

protected:
    void ToolBtnQryClick() override;
    void ToolBtnClearClick() override;
    int helpTopic() const override { return 1120; }
    Tfrmpattern_GDZC_Add *createDocumentScreen() override;
    QString documentKeyColumn() const override { return QStringLiteral("N_JC_ID"); }
};
