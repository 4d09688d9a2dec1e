#pragma once

#include "tfrmpattern_gdzc_add.h"

#include <QVariantMap>

class AmountEdit;
class AssetLookup;
class DateBox;
class PickerEdit;
class PrintMenu;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class RowHistory;

// Lending: one asset leaves on loan; its card is marked lent until the
// return is recorded on the same row.
class TfrmGDZCJieChu : public Tfrmpattern_GDZC_Add
{
    Q_OBJECT

public:
    explicit TfrmGDZCJieChu(QWidget *parent = nullptr);
    ~TfrmGDZCJieChu() override;

    QString lendingNumber() const { return m_number; }
    QString assetKey() const { return m_assetKey; }
    AssetLookup *lookup() const { return m_lookup; }
    PrintMenu *printMenu() const { return m_print; }
    RowHistory *changes() const { return m_changes; } // 变动记录

    QLabel *LabelDH;    // "单号：" + number
    QLabel *LabelState; // 未归还 / 已归还
    QLineEdit *EditTiaoXingMa;
    QLineEdit *EditZCBH;
    QToolButton *BtnZCBH;
    QLineEdit *EditLB;
    QLineEdit *EditZL;
    QLineEdit *EditXL;
    QLineEdit *EditPeiZhi;
    PickerEdit *EditJingShou;
    PickerEdit *EditShenHe;
    PickerEdit *EditJieGei;
    AmountEdit *EditMoney;
    QLineEdit *EditAdd;
    DateBox *DateTimePickerJieC;
    DateBox *DateTimePickerGH;
    QPlainTextEdit *MemoBeiZhu;

protected:
    QString browseSql() const override;
    int helpTopic() const override { return 1108; }
    void EnterBrowseMode() override;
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
    void enterEditState();
    void pickAsset();
    void takeAsset(const QVariantMap &row);
    void forgetAsset();
    std::optional<QVariantMap> findAsset(const QString &barcode) const;

    QString m_number;
    QString m_assetKey;
    QString m_previousAssetKey; // the asset of the lending as last shown
    QString m_shownBarcode;
    QString m_status;           // as stored: 借出 / 已归还; empty for a new lending
    AssetLookup *m_lookup;
    PrintMenu *m_print;
    RowHistory *m_changes;
};
