#pragma once

#include <QDialog>

#include "exportmark.h"
#include "voucherbuilder.h"
#include "vouchertables.h"

class ClientDataSet;
class ReportData;
class DataGrid;
class PrintMenu;
class QComboBox;
class QDateEdit;
class QLabel;
class QSpinBox;
class QToolButton;

// "凭证": a month's vouchers for the general ledger, derived from its
// depreciation run, new cards, approved disposals and stock-takes (nothing
// stored), under the voucher word, first number and date the user picks;
// exported for a ledger's import, printed as 记账凭证, and the month marked
// 已导出 so a later change of its documents shows.
class TfrmPingZheng : public QDialog
{
    Q_OBJECT

public:
    static constexpr int Right = 56; // 凭证

    explicit TfrmPingZheng(QWidget *parent = nullptr);

    // Shows the month a run is for now (the server's month when any may be).
    void start();
    void showMonth(int month);
    int shownMonth() const;
    const MonthVouchers &vouchers() const { return m_vouchers; }
    vouchertables::Heading heading() const;
    ClientDataSet &lines() const { return *m_lines; }
    PrintMenu *printMenu() const { return m_print; }
    // The workbook the last export wrote; empty when none.
    QString lastExport() const { return m_lastExport; }

    QToolButton *ToolBtnMake;
    QToolButton *ToolBtnExcel;
    QToolButton *ToolBtnBill;
    QToolButton *ToolBtnMark;
    QToolButton *ToolBtnUnmark;
    QToolButton *ToolButton1;
    QToolButton *ToolBtnExit;
    QDateEdit *DateMonth;
    QComboBox *ComboWord;
    QSpinBox *SpinFirst;
    QDateEdit *DateVoucher;
    QLabel *LabelState;
    QLabel *LabelChanged;
    QLabel *LabelTotal;
    DataGrid *GridLines;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void monthChanged();
    void makeVouchers();
    void showVouchers();
    void showState();
    void exportVouchers();
    void printVouchers();
    void markExported();
    void unmarkExported();
    bool haveVouchers();
    QString period() const;
    bool changedSinceExport() const;
    void fillPrint(ReportData &data) const;

    ClientDataSet *m_lines;
    ClientDataSet *m_pages;
    PrintMenu *m_print;
    MonthVouchers m_vouchers;
    AccountChart m_chart; // as the vouchers were made
    bool m_made = false;
    ExportMark m_mark;
    QString m_lastExport;
};
