#pragma once

#include <QDialog>

#include "depreciationledger.h"

class ClientDataSet;
class DataGrid;
class PrintMenu;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

// "月度折旧": the month's depreciation run (计提), its list with filters, the
// summary by department and category, one asset's ledger by month, a
// forecast of months not posted, and closing and reopening months.
class TfrmGDZCZheJiuYue : public QDialog
{
    Q_OBJECT

public:
    enum Page { MonthPage, SummaryPage, LedgerPage, ForecastPage };
    static constexpr int RunRight = 53;   // 月度折旧计提
    static constexpr int CloseRight = 54; // 月度折旧结账: close and reopen

    explicit TfrmGDZCZheJiuYue(QWidget *parent = nullptr);

    // Shows the month a run is for now (the server's month when any may be).
    void start();
    void showMonth(int month);
    int shownMonth() const;
    void showLedger(const QString &assetKey);
    void runForecast(int from, int to);

    QToolButton *ToolBtnQry;
    QToolButton *ToolBtnRun;
    QToolButton *ToolBtnClose;
    QToolButton *ToolBtnReopen;
    QToolButton *ToolBtnBill;
    QToolButton *ToolBtnExcel;
    QToolButton *ToolButton1;
    QToolButton *ToolBtnExit;
    QDateEdit *DateMonth;
    QLabel *LabelState;
    QComboBox *ComboBumen;
    QComboBox *ComboLeiBie;
    QComboBox *ComboZJType;
    QTabWidget *PageControl;
    DataGrid *GridMonth;
    DataGrid *GridSummary;
    QLineEdit *EditAsset;
    QPushButton *BtnAsset;
    DataGrid *GridLedger;
    QDateEdit *DateFrom;
    QDateEdit *DateTo;
    QPushButton *BtnForecast;
    DataGrid *GridForecast;
    DataGrid *GridForecastSummary;

    ClientDataSet &monthRows() const { return *m_monthRows; }
    ClientDataSet &summary() const { return *m_summary; }
    ClientDataSet &ledger() const { return *m_ledger; }
    ClientDataSet &forecast() const { return *m_forecast; }
    PrintMenu *printMenu() const { return m_print; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *monthPage();
    QWidget *ledgerPage();
    QWidget *forecastPage();
    void loadMonth();
    void showState(int month, bool closed);
    void fillFilters();
    void runMonth();
    void closeMonth();
    void reopenMonth();
    void pickAsset();
    QHash<QString, double> workDone(int month);
    void noteTypedWork(int row, int column);
    void showTypedWork(int month);
    DataGrid *currentGrid() const;
    QString currentTitle() const;
    // Runs a ledger step; false (after telling the user) when it failed.
    bool attempt(const std::function<void()> &step, const QString &failure);

    DepreciationLedger m_book;
    ClientDataSet *m_monthRows;
    ClientDataSet *m_summary;
    ClientDataSet *m_ledger;
    ClientDataSet *m_forecast;
    ClientDataSet *m_forecastSummary;
    PrintMenu *m_print;
    QString m_ledgerAsset; // the ledger's asset code, for titles
    int m_forecastFrom = -1;
    int m_forecastTo = -1;
    int m_runVersion = -1; // the shown month's run as loaded
    // 本月工作量 the user typed and has not run yet, by month and asset
    // key: kept over reloads, filters and refused runs.
    QHash<int, QHash<QString, double>> m_typedWork;
};
