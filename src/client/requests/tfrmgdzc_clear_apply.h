#pragma once

#include "assetrequestdocument.h"

class AmountEdit;
class DateBox;
class PickerEdit;
class PrintMenu;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

// A disposal request: one asset to be scrapped, sold or given away; it is
// 清理中 while pending and 清理完成 once approved.
class TfrmGdZc_clear_Apply : public AssetRequestDocument
{
    Q_OBJECT

public:
    explicit TfrmGdZc_clear_Apply(QWidget *parent = nullptr);
    ~TfrmGdZc_clear_Apply() override;

    QLineEdit *LabeledEditTXM;        // 条形码
    QLineEdit *Edit1;                 // 资产编号
    QToolButton *Button1;             // asset picker
    QLineEdit *Edit2;                 // 类别名称
    QLineEdit *Edit3;                 // 子类名
    QLineEdit *Edit4;                 // 小类名
    DateBox *DBDateTimeEditEh1;       // 申请日期
    AmountEdit *Edit7;                // 成本
    QComboBox *ComboBox1;             // 报废方式
    AmountEdit *Edit8;                // 已提折旧
    QLabel *LabelZJBasis = nullptr;   // where 已提折旧 comes from
    PickerEdit *Edit5;                // 经手人
    AmountEdit *Edit9;                // 评估价值
    QPlainTextEdit *Memo1;            // 报废原因
    QPlainTextEdit *Memo2;            // 处理建议
    PrintMenu *printMenu() const { return m_print; }

protected:
    QString browseSql() const override;
    int helpTopic() const override { return 1111; }
    void takeAsset(const QVariantMap &asset) override;
    void ShowRecord() override;
    void ClearRecord() override;
    lifecycle::Assignments requestValues() const override;

    void ToolBtnNewClick() override;
    void ToolBtnModClick() override;
    void ToolBtnDelClick() override;
    void ToolBtnSaveClick() override;

    void printPreview() override;
    void modifyPrintFormat() override;
    void restorePrintFormat() override;

private:
    void buildFields();

    PrintMenu *m_print;
};
