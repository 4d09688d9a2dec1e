#include "tfrmpattern_stat.h"

#include <QChartView>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>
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
#include "tfrmdatamodule.h"
#include "toolbuttons.h"

TfrmPattern_stat::TfrmPattern_stat(QWidget *parent)
    : QDialog(parent),
      DBGridResult(new DataGrid(this)),
      ADOQryResult(new ClientDataSet(&dataModule().SocketConnection1, loginValues().CurProvider, this)),
      DBChart1(new QChartView(this))
{
    setWindowTitle(QStringLiteral("模板_统计"));
    auto *toolbar = new QToolBar(this);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const auto add = [toolbar](const QString &name, const QString &caption, QStyle::StandardPixmap icon) {
        return addToolButton(toolbar, name, caption, icon);
    };
    ToolBtnQry = add(QStringLiteral("ToolBtnQry"), QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    ToolBtnClear = add(QStringLiteral("ToolBtnClear"), QStringLiteral("清空条件"), QStyle::SP_DialogResetButton);
    hideToolButton(toolbar, ToolBtnQry);
    hideToolButton(toolbar, ToolBtnClear);
    ToolBtnBill = add(QStringLiteral("ToolBtnBill"), QStringLiteral("打印"), QStyle::SP_FileDialogContentsView);
    ToolBtnExcel = add(QStringLiteral("ToolBtnExcel"), QStringLiteral("导到Excel"), QStyle::SP_DialogSaveButton);
    ToolButton1 = add(QStringLiteral("ToolButton1"), QStringLiteral("帮助"), QStyle::SP_DialogHelpButton);
    ToolBtnExit = add(QStringLiteral("ToolBtnExit"), QStringLiteral("关闭"), QStyle::SP_DialogCloseButton);

    auto *printMenu = new QMenu(this);
    NPreviewPrint = printMenu->addAction(QStringLiteral("打印预览"));
    NModPrint = printMenu->addAction(QStringLiteral("修改打印格式"));
    NRestorePrint = printMenu->addAction(QStringLiteral("恢复默认格式"));
    ToolBtnBill->setMenu(printMenu);
    ToolBtnBill->setPopupMode(QToolButton::MenuButtonPopup);
    connect(ToolBtnBill, &QToolButton::clicked, this, [this] { printPreview(); });
    connect(NPreviewPrint, &QAction::triggered, this, [this] { printPreview(); });
    connect(NModPrint, &QAction::triggered, this, [this] { modifyPrintFormat(); });
    connect(NRestorePrint, &QAction::triggered, this, [this] { restorePrintFormat(); });
    connect(ToolBtnExcel, &QToolButton::clicked, this, [this] {
        if (!ADOQryResult->isEmpty())
            ExportGridToExcel(*DBGridResult, title(), this);
    });
    connect(ToolButton1, &QToolButton::clicked, this, [this] {
        if (helpTopic() > 0)
            ShowHelpTopic(helpTopic(), this);
    });
    connect(ToolBtnExit, &QToolButton::clicked, this, &QDialog::reject);

    DBGridResult->setDataSet(ADOQryResult);
    DBChart1->setRenderHint(QPainter::Antialiasing);
    auto *results = new QGroupBox(QStringLiteral("统计结果"), this);
    auto *split = new QSplitter(Qt::Vertical, results);
    split->addWidget(DBGridResult);
    split->addWidget(DBChart1);
    auto *resultsLayout = new QVBoxLayout(results);
    resultsLayout->addWidget(split);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbar);
    layout->addWidget(results, 1);
    resize(960, 680);
}

TfrmPattern_stat::~TfrmPattern_stat() = default;

void TfrmPattern_stat::start()
{
    runStatistics();
    fillChart();
}

void TfrmPattern_stat::keyPressEvent(QKeyEvent *event)
{
    if (!handleListScreenKey(this, event, ToolButton1))
        QDialog::keyPressEvent(event);
}
