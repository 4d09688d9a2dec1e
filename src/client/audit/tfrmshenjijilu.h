#pragma once

#include "tfrmpattern_gdzc_qry.h"

class PrintMenu;
class QComboBox;
class QLineEdit;

// 审计记录: the server's record of every committed change, filtered by
// date, user, computer, table and asset number; exported, printed, and its
// hash chain checked (校验).
class TfrmShenJiJiLu : public TfrmPattern_GDZC_Qry
{
    Q_OBJECT

public:
    explicit TfrmShenJiJiLu(QWidget *parent = nullptr);
    ~TfrmShenJiJiLu() override;

    QComboBox *ComboUser;
    QComboBox *ComboComputer;
    QComboBox *ComboTable; // Chinese names; the table's name as item data
    QLineEdit *EditAsset;
    QToolButton *ToolBtnPrint;
    QToolButton *ToolBtnVerify;

    PrintMenu *printMenu() const { return m_print; }

protected:
    void ToolBtnQryClick() override;
    void ToolBtnClearClick() override;
    void ToolBtnExcelClick() override;
    void fillFilters() override;
    QString title() const override { return QStringLiteral("审计记录"); }

private:
    void verifyChain();
    // The row key to ask for: an asset code typed where its key differs.
    QString assetKeyOf(const QString &typed) const;
    void rememberComputers();

    PrintMenu *m_print;
};
