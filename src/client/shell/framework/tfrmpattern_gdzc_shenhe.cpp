/*
 * Lists the pending requests of one ApprovalTable and lets the user pass or reject the current one
 * in the request's own screen. The derived screen supplies listSql, its filters and
 * createRequestScreen; start() fills the filters and then lists once. decide reads the current
 * row's key, creates the request screen, starts it in its approval opening with the verdict, runs
 * it modally, destroys it and lists again, optionally standing on the same key afterwards.
 */
#include "tfrmpattern_gdzc_shenhe.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

#include "assetstates.h"
#include "clientdataset.h"
#include "datagrid.h"
#include "datebox.h"
#include "help.h"
#include "loginvalues.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "tfrmpattern_gdzc_add.h"
#include "toolbuttons.h"

TfrmPattern_GDZC_ShenHe::TfrmPattern_GDZC_ShenHe(const ApprovalTable &table, const ButtonNames &names, QWidget *parent)
    : QDialog(parent),
      DBGridTotal(new DataGrid(this)),
      ADOQryTotal(new ClientDataSet(&dataModule().SocketConnection1, loginValues().CurProvider, this)),
      m_table(table),
      m_filters(new QHBoxLayout)
{
    auto *toolbar = new QToolBar(this);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const auto add = [toolbar](const QString &name, const QString &caption, QStyle::StandardPixmap icon) {
        return addToolButton(toolbar, name, caption, icon);
    };
    ToolBtnQry = add(QStringLiteral("ToolBtnQry"), QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    ToolBtnClear = add(QStringLiteral("ToolBtnClear"), QStringLiteral("清空条件"), QStyle::SP_DialogResetButton);
    ToolBtnBill = add(QStringLiteral("ToolBtnBill"), QStringLiteral("单据"), QStyle::SP_FileIcon);
    // The verdict buttons take their object names from ButtonNames, while their captions are
    // fixed.
    passButton = add(names.pass, QStringLiteral("通过"), QStyle::SP_DialogApplyButton);
    rejectButton = add(names.reject, QStringLiteral("未通过"), QStyle::SP_DialogNoButton);
    ToolButton1 = add(QStringLiteral("ToolButton1"), QStringLiteral("帮助"), QStyle::SP_DialogHelpButton);
    ToolBtnExit = add(QStringLiteral("ToolBtnExit"), QStringLiteral("关闭"), QStyle::SP_DialogCloseButton);
    // "单据" is created so the member is valid, but its toolbar action is hidden.
    hideToolButton(toolbar, ToolBtnBill);

    connect(ToolBtnQry, &QToolButton::clicked, this, [this] {
        if (DateBox::settleAll(this))
            query();
    });
    connect(ToolBtnClear, &QToolButton::clicked, this, [this] { clearFilters(); });
    // The verdict is passed on unchanged to the request screen's startApproval.
    connect(passButton, &QToolButton::clicked, this, [this] { decide(requeststate::Approved); });
    connect(rejectButton, &QToolButton::clicked, this, [this] { decide(requeststate::Rejected); });
    connect(ToolButton1, &QToolButton::clicked, this, [this] {
        if (helpTopic() > 0)
            ShowHelpTopic(helpTopic(), this);
    });
    connect(ToolBtnExit, &QToolButton::clicked, this, &QDialog::reject);

    auto *results = new QGroupBox(QStringLiteral(" 查询结果"), this);
    auto *resultsLayout = new QVBoxLayout(results);
    resultsLayout->addWidget(DBGridTotal);
    DBGridTotal->setDataSet(ADOQryTotal);

    auto *filters = new QHBoxLayout;
    // The window has no margins of its own: the first caption needs one.
    filters->setContentsMargins(style()->pixelMetric(QStyle::PM_LayoutLeftMargin), 0,
                                style()->pixelMetric(QStyle::PM_LayoutRightMargin), 0);
    filters->addLayout(m_filters);
    filters->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbar);
    layout->addLayout(filters);
    layout->addWidget(results, 1);
    resize(1000, 600);
}

TfrmPattern_GDZC_ShenHe::~TfrmPattern_GDZC_ShenHe() = default;

void TfrmPattern_GDZC_ShenHe::start()
{
    // The filters are filled before the first list is read.
    fillFilters();
    query();
}

void TfrmPattern_GDZC_ShenHe::query()
{
    // Runs listSql into ADOQryTotal; unlike the "查询" button, a direct call does not settle typed
    // dates first.
    OpenSql(*ADOQryTotal, listSql());
}

void TfrmPattern_GDZC_ShenHe::decide(const QString &verdict)
{
    // An empty list gives no request to decide.
    if (ADOQryTotal->isEmpty())
        return;
    // The key is taken before the screen opens, because listing again afterwards moves the current
    // row.
    const QString key = ADOQryTotal->text(m_table.keyColumn);
    std::unique_ptr<Tfrmpattern_GDZC_Add> screen(createRequestScreen());
    // A request decided or removed meanwhile is not shown; the screen said why.
    if (screen->startApproval(m_table.keyColumn, key, verdict))
        screen->exec();
    // The list is read again whatever happened in the screen (saved, cancelled or refused), so a
    // request that is no longer pending leaves the list.
    screen.reset();
    query();
    // Only screens that asked for it (setKeepPosition) move back to the request by its key column.
    if (m_keepPosition)
        ADOQryTotal->locate(m_table.keyColumn, key);
}

void TfrmPattern_GDZC_ShenHe::keyPressEvent(QKeyEvent *event)
{
    if (!handleListScreenKey(this, event, ToolButton1))
        QDialog::keyPressEvent(event);
}

void TfrmPattern_GDZC_ShenHe::addFilters(const QList<QPair<QString, QWidget *>> &captionedFilters)
{
    // Each pair becomes a caption label followed by its control, in the order given.
    for (const auto &[caption, control] : captionedFilters) {
        m_filters->addWidget(new QLabel(caption, this));
        m_filters->addWidget(control);
        if (auto *box = qobject_cast<QComboBox *>(control)) {
            box->setEditable(true);
            box->setMinimumWidth(100);
        }
    }
}
