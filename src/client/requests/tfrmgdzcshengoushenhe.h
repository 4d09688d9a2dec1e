#pragma once

#include "tfrmpattern_gdzc_shenhe.h"

class DateBox;
class QComboBox;

// The purchase requests waiting for a verdict, by request date and type.
class TFrmGDZCShenGouShenHe : public TfrmPattern_GDZC_ShenHe
{
    Q_OBJECT

public:
    explicit TFrmGDZCShenGouShenHe(QWidget *parent = nullptr);

    DateBox *DateFrom;       // 申购日期：从
    DateBox *DateTo;         // 至
    QComboBox *ComboBoxWPLB; // 资产类别
    QToolButton *ToolBtnExcel; // "通过"
    QToolButton *ToolButton2;  // "未通过"

    QString listSql() const override;

protected:
    void clearFilters() override;
    void fillFilters() override;
    int helpTopic() const override { return 1115; }
    Tfrmpattern_GDZC_Add *createRequestScreen() override;
};
