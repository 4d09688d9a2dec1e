/*
 * Declares the purchase-request query screen. It has type and approver filters and a state radio
 * group, reached both through m_states by id and through RadioGroupState by position.
 */
#pragma once

#include "tfrmpattern_gdzc_qry.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QRadioButton;

// Purchase requests of every state, by date, type, approver and state.
class TfrmGDZCShenGouDJiQry : public TfrmPattern_GDZC_Qry
{
    Q_OBJECT

public:
    explicit TfrmGDZCShenGouDJiQry(QWidget *parent = nullptr);

    QComboBox *ComboBoxWPLB;    // 物品类别
    QLineEdit *LabeledEditPiZR; // 审核人
    // The list order matches the radio ids, so querySql can index this list by the checked id.
    QList<QRadioButton *> RadioGroupState; // 全部, 审核中, 已批准, 未通过

    // Public, so the statement can be built without running it.
    QString querySql() const;

protected:
    void ToolBtnQryClick() override;
    void ToolBtnClearClick() override;
    void ToolBtnBillClick() override;
    void ToolBtnExcelClick() override;
    void fillFilters() override;
    int helpTopic() const override { return 1126; }
    QString title() const override { return QStringLiteral("资产申购"); }
    Tfrmpattern_GDZC_Add *createDocumentScreen() override;
    QString documentKeyColumn() const override { return QStringLiteral("N_SG_ID"); }

private:
    QButtonGroup *m_states;
};
