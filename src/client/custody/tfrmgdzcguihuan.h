#pragma once

#include "lifecycle.h"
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

// Returns: closes an open lending by writing the return into its row, with
// how many days late the asset came back; deleting a return reopens the
// lending while its asset is still free.
class TfrmGDZCGuiHuan : public Tfrmpattern_GDZC_Add
{
    Q_OBJECT

public:
    explicit TfrmGDZCGuiHuan(QWidget *parent = nullptr);
    ~TfrmGDZCGuiHuan() override;

    QString lendingNumber() const { return m_number; }
    QString assetKey() const { return m_assetKey; }
    QString plannedDate() const { return m_plannedDate; }
    AssetLookup *lookup() const { return m_lookup; }
    PrintMenu *printMenu() const { return m_print; }
    RowHistory *changes() const { return m_changes; } // 变动记录

    QLabel *LabelYQ; // "逾期" + days + "天" for a late return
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
    DateBox *DateTimePickerJieC; // the lending's date, shown only
    DateBox *DateTimePickerGH;   // the return date
    QPlainTextEdit *MemoBeiZhu;

protected:
    QString browseSql() const override;
    int helpTopic() const override { return 1106; }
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
    void pickLending();
    void takeLending(const QVariantMap &row);
    void forgetLending();
    std::optional<QVariantMap> findLending(const QString &barcode) const;
    lifecycle::Assignments returnValues() const;

    QString m_number;          // the chosen lending
    QString m_assetKey;
    QString m_plannedDate;     // of the chosen lending, as stored
    QString m_previousNumber;  // the lending of the return as last shown
    QString m_previousAssetKey;
    QString m_shownBarcode;
    AssetLookup *m_lookup;
    PrintMenu *m_print;
    RowHistory *m_changes;
};
