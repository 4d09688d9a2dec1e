/*
 * Shows the derived screen's statistics as a result grid on the left and a chart of the same rows
 * on the right, split by a movable divider, with the derived screen's choices above. start() runs
 * runStatistics before fillChart, since the chart is drawn from ADOQryResult. "查询" and "清空条件" are
 * created but hidden; "打印" previews on click and offers the print-format items in its menu, all
 * three left for the printing layer to override. Excel export and saving the chart both do nothing
 * on an empty result.
 */
#include "tfrmpattern_stat.h"

#include <QChartView>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSaveFile>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "clientdataset.h"
#include "datagrid.h"
#include "excelexport.h"
#include "help.h"
#include "loginvalues.h"
#include "prompt.h"
#include "tfrmdatamodule.h"
#include "toolbuttons.h"

TfrmPattern_stat::TfrmPattern_stat(QWidget *parent)
    : QDialog(parent),
      DBGridResult(new DataGrid(this)),
      ADOQryResult(new ClientDataSet(&dataModule().SocketConnection1, loginValues().CurProvider, this)),
      DBChart1(new QChartView(this)),
      LabelChartNote(new QLabel(this)),
      m_toolbar(new QToolBar(this)),
      m_choices(new QHBoxLayout)
{
    setWindowTitle(QStringLiteral("模板_统计"));
    QToolBar *toolbar = m_toolbar;
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const auto add = [toolbar](const QString &name, const QString &caption, QStyle::StandardPixmap icon) {
        return addToolButton(toolbar, name, caption, icon);
    };
    ToolBtnQry = add(QStringLiteral("ToolBtnQry"), QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    ToolBtnClear = add(QStringLiteral("ToolBtnClear"), QStringLiteral("清空条件"), QStyle::SP_DialogResetButton);
    // Both members stay valid pointers, though the screen shows neither button.
    hideToolButton(toolbar, ToolBtnQry);
    hideToolButton(toolbar, ToolBtnClear);
    ToolBtnBill = add(QStringLiteral("ToolBtnBill"), QStringLiteral("打印"), QStyle::SP_FileDialogContentsView);
    ToolBtnExcel = add(QStringLiteral("ToolBtnExcel"), QStringLiteral("导到Excel"), QStyle::SP_DialogSaveButton);
    ToolBtnSaveChart = add(QStringLiteral("ToolBtnSaveChart"), QStringLiteral("保存图表"), QStyle::SP_DriveFDIcon);
    ToolButton1 = add(QStringLiteral("ToolButton1"), QStringLiteral("帮助"), QStyle::SP_DialogHelpButton);
    ToolBtnExit = add(QStringLiteral("ToolBtnExit"), QStringLiteral("关闭"), QStyle::SP_DialogCloseButton);

    auto *printMenu = new QMenu(this);
    NPreviewPrint = printMenu->addAction(QStringLiteral("打印预览"));
    NModPrint = printMenu->addAction(QStringLiteral("修改打印格式"));
    NRestorePrint = printMenu->addAction(QStringLiteral("恢复默认格式"));
    ToolBtnBill->setMenu(printMenu);
    // With MenuButtonPopup the main part of "打印" previews and its arrow opens the menu.
    ToolBtnBill->setPopupMode(QToolButton::MenuButtonPopup);
    connect(ToolBtnBill, &QToolButton::clicked, this, [this] { printPreview(); });
    connect(NPreviewPrint, &QAction::triggered, this, [this] { printPreview(); });
    connect(NModPrint, &QAction::triggered, this, [this] { modifyPrintFormat(); });
    connect(NRestorePrint, &QAction::triggered, this, [this] { restorePrintFormat(); });
    connect(ToolBtnExcel, &QToolButton::clicked, this, [this] {
        // Export only runs with rows; the file is named after title().
        if (!ADOQryResult->isEmpty())
            ExportGridToExcel(*DBGridResult, title(), this);
    });
    connect(ToolBtnSaveChart, &QToolButton::clicked, this, [this] { saveChart(); });
    connect(ToolButton1, &QToolButton::clicked, this, [this] {
        if (helpTopic() > 0)
            ShowHelpTopic(helpTopic(), this);
    });
    connect(ToolBtnExit, &QToolButton::clicked, this, &QDialog::reject);

    DBGridResult->setDataSet(ADOQryResult);
    DBChart1->setRenderHint(QPainter::Antialiasing);
    LabelChartNote->setAlignment(Qt::AlignCenter);
    LabelChartNote->hide();
    auto *results = new QGroupBox(QStringLiteral("统计结果"), this);
    auto *resultsLayout = new QVBoxLayout(results);
    resultsLayout->addWidget(DBGridResult);
    auto *chartSide = new QWidget(this);
    auto *chartLayout = new QVBoxLayout(chartSide);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    chartLayout->addWidget(DBChart1, 1);
    chartLayout->addWidget(LabelChartNote);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(results);
    split->addWidget(chartSide);
    // The chart pane takes extra width when the window grows; the panes start at 380 and 580
    // pixels.
    split->setStretchFactor(1, 1);
    split->setSizes({380, 580});

    // The window's own margins are zero, so the choice row gets its own 6-pixel side margins.
    m_choices->setContentsMargins(6, 0, 6, 0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbar);
    layout->addLayout(m_choices);
    layout->addWidget(split, 1);
    resize(960, 680);
}

TfrmPattern_stat::~TfrmPattern_stat() = default;

void TfrmPattern_stat::start()
{
    // The order matters: fillChart reads the rows runStatistics just loaded.
    runStatistics();
    fillChart();
}

void TfrmPattern_stat::hidePrintButton()
{
    // Hidden through its toolbar action, like the other hidden buttons.
    hideToolButton(m_toolbar, ToolBtnBill);
}

void TfrmPattern_stat::setChartNote(const QString &note)
{
    LabelChartNote->setText(note);
    // An empty note hides the label, so the chart pane gets the label's space back.
    LabelChartNote->setVisible(!note.isEmpty());
}

void TfrmPattern_stat::saveChart()
{
    // With no rows there is nothing worth saving, so no file dialog is shown.
    if (ADOQryResult->isEmpty())
        return;
    QString path = prompt().saveFileName(this, QStringLiteral("保存图表"), title() + QStringLiteral(".png"),
                                         QStringLiteral("PNG 图片 (*.png)"));
    // An empty path means the user cancelled the dialog.
    if (path.isEmpty())
        return;
    // The suffix check ignores case: "chart.PNG" is kept, while "chart" and "chart.jpg" become
    // "chart.png" and "chart.jpg.png".
    if (QFileInfo(path).suffix().compare(u"png", Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".png");
    // Written beside the target and renamed over it, so a failure leaves no half picture.
    QSaveFile file(path);
    // The steps short-circuit: grab() renders the chart view into a pixmap, and commit only runs
    // after a successful write; any failing step gives a single message with the path in native
    // form.
    const bool saved = file.open(QIODevice::WriteOnly) && DBChart1->grab().save(&file, "PNG") && file.commit();
    if (!saved)
        inform(this, QStringLiteral("保存图表失败：") + QDir::toNativeSeparators(path));
}

void TfrmPattern_stat::keyPressEvent(QKeyEvent *event)
{
    // F1 and Enter go through the shared list-screen routine, other keys to QDialog.
    if (!handleListScreenKey(this, event, ToolButton1))
        QDialog::keyPressEvent(event);
}
