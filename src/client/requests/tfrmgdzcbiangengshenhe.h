#pragma once

#include "tfrmpattern_gdzc_shenhe.h"

class PickerEdit;
class QComboBox;
class QLineEdit;

// The change requests waiting for a verdict, by asset key, the asset's
// department and its three type levels.
class TFrmGDZCBianGengShenHe : public TfrmPattern_GDZC_ShenHe
{
    Q_OBJECT

public:
    explicit TFrmGDZCBianGengShenHe(QWidget *parent = nullptr);

    QLineEdit *LabeledEditBH;     // 资产编码: compared with the request's asset key
    PickerEdit *LabeledEditOldBM; // 原部门: the asset's department
    QComboBox *ComboBoxZCLB;
    QComboBox *ComboBoxZiLB;
    QComboBox *ComboBoxXiaoLB;
    QToolButton *ToolBtnExcel; // "通过"
    QToolButton *ToolButton2;  // "未通过"

    QString listSql() const override;

protected:
    void clearFilters() override;
    void fillFilters() override;
    int helpTopic() const override { return 1104; }
    Tfrmpattern_GDZC_Add *createRequestScreen() override;
};
