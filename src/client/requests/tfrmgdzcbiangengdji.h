/*
 * Declares the change-request entry screen built on AssetRequestDocument. Its widgets are public
 * members, and the asset-facing hooks are overridden here: the base calls takeAsset with a chosen
 * asset's values and asks for requestValues and approvedAssetValues when it writes. The toolbar
 * and print actions are also overridden, and the print actions go through m_print.
 */
#pragma once

#include "assetrequestdocument.h"

class DateBox;
class PickerEdit;
class PrintMenu;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

// A change request: one asset to another department, location and keeper,
// which it receives only when the request is approved.
class TfrmGDZCBianGengDJi : public AssetRequestDocument
{
    Q_OBJECT

public:
    explicit TfrmGDZCBianGengDJi(QWidget *parent = nullptr);
    ~TfrmGDZCBianGengDJi() override;

    QLineEdit *LabeledEditBH;       // 资产编号
    QToolButton *BitBtnBM;          // asset picker
    QLineEdit *LabeledEditTXM;      // 条形码
    QLineEdit *LabeledEditDaLB;
    QLineEdit *LabeledEditZiLB;
    QLineEdit *LabeledEditXiaoL;
    QLineEdit *LabeledEditPeiZhi;
    QLineEdit *LabeledEditOldBM;
    QLineEdit *LabeledEditOldWZ;
    QLineEdit *LabeledEditOldBaoGY;
    PickerEdit *LabeledEditNewBM;   // 变更部门
    QComboBox *LabeledEditNewWZ;    // 变更位置
    PickerEdit *EditBaoGY;          // 变更后保管员
    PickerEdit *LabeledEditCZR;     // 申请人
    DateBox *DateTimePickerBianG;   // 申请日期
    QPlainTextEdit *MemoBeiZhu;
    PrintMenu *printMenu() const { return m_print; }

protected:
    QString browseSql() const override;
    int helpTopic() const override { return 1103; }
    // Receives the chosen asset as a map of column values, which the screen shows in its read-only
    // asset fields.
    void takeAsset(const QVariantMap &asset) override;
    // Column assignments written to the request row when it is saved.
    lifecycle::Assignments requestValues() const override;
    // Column assignments meant for the asset row itself, kept apart from the request's own values.
    lifecycle::Assignments approvedAssetValues() const override;

    void ToolBtnNewClick() override;
    void ToolBtnModClick() override;
    void ToolBtnDelClick() override;
    void ToolBtnSaveClick() override;

    void printPreview() override;
    void modifyPrintFormat() override;
    void restorePrintFormat() override;

private:
    void buildFields();

    // Owns the print template and its actions, and is exposed through printMenu().
    PrintMenu *m_print;
};
