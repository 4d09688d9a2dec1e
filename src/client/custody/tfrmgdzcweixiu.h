#pragma once

#include "upkeepdocument.h"

class AmountEdit;
class DateBox;
class PickerEdit;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// The repair request: reports a faulty asset, which goes under repair
// (维修中) until an overhaul takes the request up or the request is deleted.
class TfrmGDZCWeiXiu : public UpkeepDocument
{
    Q_OBJECT

public:
    explicit TfrmGDZCWeiXiu(QWidget *parent = nullptr);

    AmountEdit *EditChengBen;   // 成本: the request's own cost
    PickerEdit *EditFZRen;      // 负责人
    PickerEdit *EditBuMen;      // 请修部门
    QComboBox *ComboBoxType;    // 请修类别 (list 27)
    QComboBox *ComboBoxSH;      // 审核时效 (list 28)
    AmountEdit *EditMoney;      // 预估费用
    DateBox *DateTimePickerSJ;  // 请修日期
    DateBox *DateTimePickerWC;  // 预定完成日
    QLineEdit *EditCPCS;        // 维修承办单位
    QPlainTextEdit *MemoRemark; // 故障原因

    // The overhaul that took the shown request up (empty when none).
    QString overhaulKey() const { return m_overhaulKey; }

    static QString browseSqlText();

protected:
    QString browseSql() const override { return browseSqlText(); }
    int helpTopic() const override { return 1113; }
    void ShowRecord() override;
    void ClearRecord() override;
    void WriteRecord(const QString &action) override;
    void ToolBtnNewClick() override;
    void ToolBtnModClick() override;
    void ToolBtnDelClick() override;
    void ToolBtnSaveClick() override;

private:
    void fillLists();
    QList<QPair<QString, QString>> values() const;

    QString m_overhaulKey;
};
