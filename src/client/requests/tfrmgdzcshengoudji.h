#pragma once

#include "requestdocument.h"

class AmountEdit;
class PickerEdit;
class PrintMenu;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// A purchase request: a department asks for a quantity of one kind of
// asset; the verdict is kept in the same row.
class TfrmGDZCShenGouDJi : public RequestDocument
{
    Q_OBJECT

public:
    explicit TfrmGDZCShenGouDJi(QWidget *parent = nullptr);
    ~TfrmGDZCShenGouDJi() override;

    QString requestKey() const { return m_key; }

    QLineEdit *LabeledEditBH;       // 申购编码
    QComboBox *ComboBoxWPType;      // 物品类别
    QComboBox *ComboBox1;           // 子类名称
    QComboBox *ComboBox2;           // 小类名称
    QLineEdit *LabeledEditXHGG;     // 资产配置
    AmountEdit *LabeledEditCKJiaG;  // 参考单价
    QLineEdit *LabeledEditNUM;      // 申购数量
    QComboBox *ComboBoxJLDW;        // 计量单位
    PickerEdit *LabeledEditBM;      // 申购部门
    PickerEdit *LabeledEditSGZ;     // 申购人
    QPlainTextEdit *MemoBZ;         // 申请理由
    PrintMenu *printMenu() const { return m_print; }

protected:
    QString browseSql() const override;
    int helpTopic() const override { return 1114; }
    void ShowRecord() override;
    void ClearRecord() override;
    void WriteRecord(const QString &action) override;

    void ToolBtnNewClick() override;
    void ToolBtnModClick() override;
    void ToolBtnDelClick() override;
    void ToolBtnSaveClick() override;

    void printPreview() override;
    void modifyPrintFormat() override;
    void restorePrintFormat() override;

private:
    void buildFields();
    void fillTopTypes();
    void fillList(QComboBox *box, const QString &sql);
    bool quantityIsValid();

    QString m_key;
    QString m_registrant; // N_REG_ID_FK of the shown row
    PrintMenu *m_print;
};
