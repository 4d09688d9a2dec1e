#pragma once

#include "tfrmpattern_gdzc_add.h"

class AccessoryTab;
class AmountEdit;
class ClientDataSet;
class DepreciationTab;
class PictureTab;
class RowHistory;
class PrintMenu;
class DataGrid;
class DateBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;

// The asset card: one asset of the register at a time, with its
// accessory items, picture, depreciation schedule and histories on tabs.
class TfrmGDZCDengJi : public Tfrmpattern_GDZC_Add
{
    Q_OBJECT

public:
    explicit TfrmGDZCDengJi(QWidget *parent = nullptr);
    ~TfrmGDZCDengJi() override;

    // A disposed asset's card, only to be looked at: the browse set is that
    // asset alone and nothing on the card can be entered, changed or
    // deleted. False when no asset has the key.
    bool startViewing(const QString &assetKey);
    bool isViewing() const { return !m_viewedKey.isEmpty(); }

    QString assetKey() const { return m_key; }
    QString supplierKey() const { return m_supplierKey; }

    QLineEdit *EditCode;       // 资产编码
    QComboBox *ComboBoxLB;     // 资产类别
    QComboBox *ComboBoxZL;     // 子类名
    QComboBox *ComboBoxXL;     // 小类名
    QComboBox *ComboBoxLaiYuan;
    QComboBox *ComboBoxYongTu;
    QLineEdit *EditPeiZhi;
    QComboBox *ComboBoxJLDW;
    QLineEdit *EditBuMen;
    QToolButton *BtnBuMen;
    QComboBox *ComboBoxAdd;
    QLineEdit *EditBaoGuanYuan;
    QToolButton *BtnBaoGuanYuan;
    AmountEdit *EditPrice;
    QLineEdit *EditBaoXiu;
    DateBox *DateTimePickerQiYong;
    QLineEdit *EditSupplier;
    QToolButton *BtnSupplier;
    QLineEdit *EditTiaoXingMa;
    QLineEdit *EditPM;
    QList<QLineEdit *> EditZiDingYi; // 自定义1-4
    QComboBox *ComboBoxState;
    QComboBox *ComboBoxJieChu;
    QPlainTextEdit *MemoBeiZhu;
    QTabWidget *Tabs;
    // Values the card keeps but does not show as fields.
    AmountEdit *EditJCHAN;     // salvage value
    QLineEdit *EditSYYear;     // service life
    QLineEdit *EditSYMonth;    // years used

    AccessoryTab *accessories() const { return m_accessories; }
    PictureTab *picture() const { return m_picture; }
    DepreciationTab *depreciation() const { return m_depreciation; }
    DataGrid *gridBaoYang() const { return m_historyGrids.value(0); }
    DataGrid *gridWeiXiu() const { return m_historyGrids.value(1); }
    DataGrid *gridJieChu() const { return m_historyGrids.value(2); }
    RowHistory *changes() const { return m_changes; } // 变动记录

protected:
    QString browseSql() const override;
    int helpTopic() const override { return 1105; }
    void EnterBrowseMode() override;
    void ShowRecord() override;
    void ClearRecord() override;
    void WriteRecord(const QString &action) override;

    void ToolBtnNewClick() override;
    void ToolBtnModClick() override;
    void ToolBtnDelClick() override;
    void ToolBtnSaveClick() override;
    void ToolBtnInClick() override;

    void printPreview() override;
    void modifyPrintFormat() override;
    void restorePrintFormat() override;


private:
    void buildFields();
    void buildTabs();
    void fillLists();
    void enterEditState();
    void chooseCategory(int index);
    void chooseSubCategory(int index);
    void pickDepartment();
    void pickCustodian();
    void pickSupplier();
    void resetStateList();
    void showSupplier();
    void showHistories();
    void showTabs();
    void reloadAt(const QString &key);
    bool shownAssetIsAvailable() const;

    QString m_key;
    QString m_viewedKey; // startViewing()
    QString m_supplierKey;
    QString m_requestKey;
    QString m_shownState;   // N_STATE and N_JIECHU as the card last showed them
    QString m_shownLending;
    QStringList m_categoryKeys;
    QStringList m_subCategoryKeys;
    QList<ClientDataSet *> m_histories;
    QList<DataGrid *> m_historyGrids;
    PrintMenu *m_print;
    AccessoryTab *m_accessories;
    PictureTab *m_picture;
    DepreciationTab *m_depreciation;
    RowHistory *m_changes;
};
