#pragma once

#include <QDialog>

#include "lifecycle.h"
#include "stocktakesql.h"

class ClientDataSet;
class DataGrid;
class PickerEdit;
class PrintMenu;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStatusBar;
class QToolButton;
class RowHistory;
class ScanCounter;
class StockTakeLines;
class TypeChain;

// 固定资产盘点: a scope (type levels and department), one line per group
// of the register with its book count and the counted number, counted by
// hand or by scanning labels. A plain form with its own toolbar and two
// states; headers are paged through ADOQryScan. The header's 变动记录 is a
// tab beside the fields and lines.
class TFrmGDZCPanDian : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmGDZCPanDian(QWidget *parent = nullptr);
    ~TFrmGDZCPanDian() override;

    // From the menu: a new stock-take.
    void startNew();
    // From the query: the stock-take with that key in browse state; false
    // (nothing shown) when it no longer exists.
    bool openAt(const QString &key);

    QString key() const { return m_key; }
    bool isEditing() const;
    QString statusText(int panel) const;

    QToolButton *ToolBtnFirst;
    QToolButton *ToolBtnPrior;
    QToolButton *ToolBtnNext;
    QToolButton *ToolBtnLast;
    QToolButton *ToolBtnRefresh; // 刷新: what phones counted meanwhile
    QToolButton *ToolBtnNew;
    QToolButton *ToolBtnMod;
    QToolButton *ToolBtnDel;
    QToolButton *ToolBtnSave;
    QToolButton *ToolBtnCancel;
    QToolButton *ToolBtnPrint;
    QToolButton *ToolButton1; // 帮助
    QToolButton *ToolBtnClose;

    QLineEdit *EditBH;
    QComboBox *ComboBoxLeiB;
    QComboBox *ComboBoxZLei;
    QComboBox *ComboBoxXLei;
    PickerEdit *EditBM;
    PickerEdit *EditPDR;
    QPlainTextEdit *MemoBZ;
    DataGrid *DBGridEhPDM;
    ClientDataSet *ADOQueryPDM;
    QLineEdit *EditScan;   // 扫描盘点
    QLabel *LabelScan;     // what the last scan counted as
    DataGrid *DBGridScan;

    StockTakeLines *lines() const { return m_lines; }
    ScanCounter *scans() const { return m_scans; }
    PrintMenu *printMenu() const { return m_print; }
    RowHistory *changes() const { return m_changes; } // 变动记录

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void buildToolbar(class QVBoxLayout *layout);
    void buildFields(QWidget *panel);
    void buildPrinting();
    // The header field that shows `column`, for the history's captions.
    QWidget *headerField(const QString &column) const;

    void showStockTake();
    void clearStockTake();
    void enterBrowseState();
    void enterEditState();
    void setFieldsEditable(bool editable);
    void reopenHeaders();
    void buildLines();
    // The scope as the fields show it.
    stocktakesql::Scope shownScope() const;
    void scanEntered();

    void newClick();
    void modifyClick();
    void deleteClick();
    void saveClick();
    void cancelClick();
    void refreshClick();
    void move(void (ClientDataSet::*step)());

    // The statements of "insert", "update" or "delete" in one transaction,
    // then the log row; false after telling the user why.
    bool writeStockTake(const QString &kind);
    void writeLinesAndScans(ClientDataSet &comm, const QString &date);

    QString m_key;
    lifecycle::LoadedRow m_loaded; // the shown header as read
    stocktakesql::Scope m_linesScope; // what the shown lines count
    QString m_mode;        // "ADD" or "MOD"
    bool m_suppress = false;
    TypeChain *m_types;
    StockTakeLines *m_lines;
    ScanCounter *m_scans;
    ClientDataSet *m_scanSet;
    PrintMenu *m_print;
    RowHistory *m_changes;
    QStatusBar *m_status;
    QList<QLabel *> m_panels;
};
