#pragma once

#include "tfrmpattern_gdzc_qry.h"

class PickerEdit;
class QComboBox;
class TypeChain;

// 资产盘点查询: stored stock-take lines across stock-takes by line date,
// type, department and counter; "单据" opens the line's stock-take.
class TFrmGDZCPanDianQry : public TfrmPattern_GDZC_Qry
{
    Q_OBJECT

public:
    explicit TFrmGDZCPanDianQry(QWidget *parent = nullptr);

    QComboBox *ComboBoxLeiB;
    QComboBox *ComboBoxZLei;
    QComboBox *ComboBoxXLei;
    PickerEdit *EditBM;
    PickerEdit *EditPDR;

    QString querySql() const;

protected:
    void ToolBtnQryClick() override;
    void ToolBtnClearClick() override;
    void ToolBtnBillClick() override;
    void ToolBtnExcelClick() override;
    void fillFilters() override;
    int helpTopic() const override { return 1123; }
    QString title() const override { return QStringLiteral("资产盘点"); }

private:
    TypeChain *m_types;
};
