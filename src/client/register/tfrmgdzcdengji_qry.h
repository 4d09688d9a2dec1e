#pragma once

#include "tfrmpattern_gdzc_qry.h"

class PickerEdit;
class QComboBox;
class QLineEdit;

// The register query: assets by start date, department, supplier, keeper,
// type and bar code, with the sum of their prices; "单据" opens the card.
class TfrmGDZCDengJi_Qry : public TfrmPattern_GDZC_Qry
{
    Q_OBJECT

public:
    explicit TfrmGDZCDengJi_Qry(QWidget *parent = nullptr);

    PickerEdit *EditBuMen;
    PickerEdit *EditGYS;
    PickerEdit *EditBaoGuanYuan;
    QComboBox *ComboBoxLB;
    QComboBox *ComboBoxZL;
    QComboBox *ComboBoxXL;
    QLineEdit *EditTiaoXingMa;

    QString querySql() const;

protected:
    void ToolBtnQryClick() override;
    void ToolBtnClearClick() override;
    void ToolBtnBillClick() override;
    void fillFilters() override;
    int helpTopic() const override { return 1119; }
    Tfrmpattern_GDZC_Add *createDocumentScreen() override;
    QString documentKeyColumn() const override { return QStringLiteral("N_ID"); }

private:
    static QString departmentCondition(const QString &department);
};
