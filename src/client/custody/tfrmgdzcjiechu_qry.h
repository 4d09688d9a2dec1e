#pragma once

#include "tfrmpattern_gdzc_qry.h"

class PickerEdit;
class QComboBox;

// The lending query: lendings by lending date, asset number and whether
// they have been returned.
class TfrmGDZCJieChu_Qry : public TfrmPattern_GDZC_Qry
{
    Q_OBJECT

public:
    explicit TfrmGDZCJieChu_Qry(QWidget *parent = nullptr);

    PickerEdit *EditZCBH;      // 资产编号
    QComboBox *ComboBoxGuiHuan; // 是否归还

    QString querySql() const;

protected:
    void ToolBtnQryClick() override;
    void ToolBtnClearClick() override;
    int helpTopic() const override { return 1122; }
    Tfrmpattern_GDZC_Add *createDocumentScreen() override;
    QString documentKeyColumn() const override { return QStringLiteral("N_JC_ID"); }
};
