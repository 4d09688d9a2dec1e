#pragma once

#include "tfrmpattern_gdzc_shenhe.h"

class PickerEdit;
class QComboBox;

// The disposal requests waiting for a verdict, by asset number and type.
class TfrmGdZc_clear_ShenHe : public TfrmPattern_GDZC_ShenHe
{
    Q_OBJECT

public:
    explicit TfrmGdZc_clear_ShenHe(QWidget *parent = nullptr);

    PickerEdit *Edit1; // 资产编号, picked among all assets
    QComboBox *ComboBox1;
    QComboBox *ComboBox2;
    QComboBox *ComboBox3;
    QToolButton *ToolBtnPass;   // "通过"
    QToolButton *ToolBtnNoPass; // "未通过"

    QString listSql() const override;

protected:
    void clearFilters() override;
    void fillFilters() override;
    int helpTopic() const override { return 1112; }
    Tfrmpattern_GDZC_Add *createRequestScreen() override;
};
