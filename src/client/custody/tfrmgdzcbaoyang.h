#pragma once

#include "upkeepdocument.h"

class AmountEdit;
class DateBox;
class PickerEdit;
class QPlainTextEdit;

// Maintenance: a maintenance period of an asset, which stays 保养中 until
// "完成" closes the order for good (or the order is deleted).
class TfrmGDZCBaoYang : public UpkeepDocument
{
    Q_OBJECT

public:
    explicit TfrmGDZCBaoYang(QWidget *parent = nullptr);

    AmountEdit *EditMoney;        // 保养费用
    PickerEdit *EditFZRen;        // 保养负责人
    DateBox *DateTimePickerQY;    // 启用日期
    DateBox *DateTimePickerBY;    // 终止日期
    QPlainTextEdit *MemoShuoMing; // 保养说明

    static QString browseSqlText();

protected:
    QString browseSql() const override { return browseSqlText(); }
    int helpTopic() const override { return 1102; }
    void EnterBrowseMode() override;
    void enterEditState() override;
    void ShowRecord() override;
    void WriteRecord(const QString &action) override;
    void ToolBtnNewClick() override;
    void ToolBtnModClick() override;
    void ToolBtnDelClick() override;
    void ToolBtnSaveClick() override;

private:
    bool shownIsDone() const;
    void completeOrder();
    QList<QPair<QString, QString>> values() const;
};
