#pragma once

#include <QDialog>

class ClientDataSet;
class DataGrid;
class QChartView;
class QMenu;
class QToolButton;

// The statistics screen: a result grid and a chart bound to the same
// result; printing and export as on the other screens.
class TfrmPattern_stat : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmPattern_stat(QWidget *parent = nullptr);
    ~TfrmPattern_stat() override;

    // Runs the statistics and draws the chart; call after construction.
    void start();

    QToolButton *ToolBtnQry;   // hidden
    QToolButton *ToolBtnClear; // hidden
    QToolButton *ToolBtnBill;  // "打印" with its menu
    QToolButton *ToolBtnExcel;
    QToolButton *ToolButton1;  // "帮助"
    QToolButton *ToolBtnExit;
    QAction *NPreviewPrint;
    QAction *NModPrint;
    QAction *NRestorePrint;
    DataGrid *DBGridResult;
    ClientDataSet *ADOQryResult;
    QChartView *DBChart1;

protected:
    // Runs the screen's SQL into ADOQryResult.
    virtual void runStatistics() = 0;
    // Draws the chart from ADOQryResult.
    virtual void fillChart() = 0;
    virtual int helpTopic() const { return 0; }
    virtual QString title() const { return windowTitle(); }
    virtual void printPreview() {}
    virtual void modifyPrintFormat() {}
    virtual void restorePrintFormat() {}

    void keyPressEvent(QKeyEvent *event) override;
};
