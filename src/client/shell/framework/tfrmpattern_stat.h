#pragma once

#include <QDialog>

class ClientDataSet;
class DataGrid;
class QChartView;
class QHBoxLayout;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;

// The statistics screen: the derived screen's choices on top, the result
// grid on the left and a chart of the same result on the right; printing,
// export and saving the chart as a picture.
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
    QToolButton *ToolBtnSaveChart; // "保存图表": the chart as a PNG file
    QToolButton *ToolButton1;  // "帮助"
    QToolButton *ToolBtnExit;
    QAction *NPreviewPrint;
    QAction *NModPrint;
    QAction *NRestorePrint;
    DataGrid *DBGridResult;
    ClientDataSet *ADOQryResult;
    QChartView *DBChart1;
    QLabel *LabelChartNote; // why the chart shows nothing; hidden when empty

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

    // Where derived screens put their choices.
    QHBoxLayout *choiceRow() const { return m_choices; }
    // For screens without a print layout.
    void hidePrintButton();
    // Shown under the chart when it cannot be drawn; empty hides the note.
    void setChartNote(const QString &note);

    void keyPressEvent(QKeyEvent *event) override;

private:
    void saveChart();

    QToolBar *m_toolbar;
    QHBoxLayout *m_choices;
};
