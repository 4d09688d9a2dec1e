#pragma once

#include "upkeepdocument.h"

class AmountEdit;
class DateBox;
class PickerEdit;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TfrmSelect_QingXiu;

// The overhaul: repair work on an asset, started from a repair request or
// from an available asset. The asset is 检修中 until "完成" gives it its
// state after the repair.
class TfrmGdZc_JianXiu : public UpkeepDocument
{
    Q_OBJECT

public:
    explicit TfrmGdZc_JianXiu(QWidget *parent = nullptr);

    QLineEdit *EditQXNo;          // 请修单号
    QToolButton *BtnQX;
    QLineEdit *EditQXBuMen;       // 请修部门
    QLineEdit *EditSH;            // 审核时效
    QLineEdit *EditWXDanWei;      // 维修承办单位
    DateBox *DateTimePickerPG;    // 报告日期
    DateBox *DateTimePickerFS;    // 维修开始日期
    DateBox *DateTimePickerWX;    // 维修结束日期
    QLineEdit *EditJXDanWei;      // 检修部位
    QComboBox *ComboBoxState;     // 维修后状态
    AmountEdit *EditMoney;        // 维修费用
    QLineEdit *EditGHPart;        // 更换部件
    PickerEdit *EditFZRen;        // 负责人
    PickerEdit *EditZRRen;        // 检修人员
    QLineEdit *EditGZ;            // 故障说明
    QLineEdit *EditFZChuLi;       // 责任处理
    QLineEdit *EditWXShuoMing;    // 维修说明
    QPlainTextEdit *MemoRemark;   // 备注

    QString requestKey() const { return m_requestKey; }
    static QString browseSqlText();

    // Opens the request picker as "..." does.
    void pickRequest();

protected:
    QString browseSql() const override { return browseSqlText(); }
    int helpTopic() const override { return 1107; }
    void EnterBrowseMode() override;
    void enterEditState() override;
    void ShowRecord() override;
    void ClearRecord() override;
    void WriteRecord(const QString &action) override;
    void ToolBtnNewClick() override;
    void ToolBtnModClick() override;
    void ToolBtnDelClick() override;
    void ToolBtnSaveClick() override;

private:
    bool shownIsDone() const;
    // The refusal of modify or delete for the shown overhaul, or empty.
    QString refusal(bool deleting) const;
    void takeRequest(const QVariantMap &request);
    void forgetRequest();
    void restoreBrowseSet(const QString &shownKey);
    void completeOrder();
    void resetStateList();
    QList<QPair<QString, QString>> values() const;

    QString m_requestKey;
    QString m_storedRequest;
};
