/*
 * Lists open overhaul or maintenance orders that are due, opens the selected order's document, and
 * keeps a per-workstation switch for the start-up display. A Reminder describes one kind of order:
 * the select up to its where clause, the date column to filter and sort on, the aliases for the
 * grid, and how to find the document. The 检修单 radio picks overhauls(), otherwise maintenances() is
 * used. listSql, reload and openSelected each check the radio anew, so the grid columns, the query
 * and the document key always belong to the same kind.
 */
#include "tfrmgdzctixing.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QTableView>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "assetstates.h"
#include "clientdataset.h"
#include "datagrid.h"
#include "datetext.h"
#include "documentregistry.h"
#include "environment.h"
#include "loginvalues.h"
#include "serverini.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "toolbuttons.h"

namespace {

// showAtStartup and rememberSwitch read and write this one ini entry, where "1" means switched
// off.
const QString Section = QStringLiteral("TiXing");
const QString SwitchKey = QStringLiteral("tag");

// keyAlias must be one of aliases, because openSelected reads the key from the list row by that
// name.
struct Reminder
{
    QString screen;     // the document screen's menu name
    QString keyColumn;  // of the document
    QString keyAlias;   // the same key in the list
    QString sql;        // up to the date condition
    QString dateColumn;
    QStringList aliases;
};

const Reminder &overhauls()
{
    static const Reminder reminder{
        QStringLiteral("资产检修"), QStringLiteral("N_JX_ID"), QStringLiteral("检修单号"),
        QStringLiteral("select N_JX_ID as 检修单号, N_JX_D_ID as 请修单号,N_M_ID as 资产编号,N_TX_NUM as 条形码, "
                       "N_LB_ID as 类别,N_ZL_ID as 子类别, N_XL_ID as 小类别, D_FS_DATE as 维修开始日期, "
                       "D_WX_DATE as 维修结束日期,N_ZR_REN as 负责人 from T_ZC_JX left join T_ENTERPRISE on "
                       "T_ENTERPRISE.N_ID = T_ZC_JX.N_JX_SB_ID where "),
        QStringLiteral("D_WX_DATE"),
        {QStringLiteral("检修单号"), QStringLiteral("请修单号"), QStringLiteral("资产编号"), QStringLiteral("条形码"),
         QStringLiteral("类别"), QStringLiteral("子类别"), QStringLiteral("小类别"), QStringLiteral("维修开始日期"),
         QStringLiteral("维修结束日期"), QStringLiteral("负责人")}};
    return reminder;
}

const Reminder &maintenances()
{
    static const Reminder reminder{
        QStringLiteral("资产保养"), QStringLiteral("N_BY_ID"), QStringLiteral("保养单号"),
        QStringLiteral("select N_BY_ID as 保养单号,N_M_ID as 资产编号,N_TX_NUM as 条形码, N_LB_ID as 类别,"
                       "N_ZL_ID as 子类别, N_XL_ID as 小类别, D_QY_DATE as 保养开始日期, D_BY_DATE as 保养结束日期,"
                       "N_BY_FZ_REN as 负责人 from T_ZC_BY left join T_ENTERPRISE on T_ENTERPRISE.N_ID = T_ZC_BY.N_ZC_ID "
                       "where "),
        QStringLiteral("D_BY_DATE"),
        {QStringLiteral("保养单号"), QStringLiteral("资产编号"), QStringLiteral("条形码"), QStringLiteral("类别"),
         QStringLiteral("子类别"), QStringLiteral("小类别"), QStringLiteral("保养开始日期"), QStringLiteral("保养结束日期"),
         QStringLiteral("负责人")}};
    return reminder;
}

// One grid column per alias, in the order of aliases, which is also the order of the select's
// as-names. Every column is given 70.
QList<GridColumn> columnsOf(const Reminder &reminder)
{
    QList<GridColumn> columns;
    for (const QString &alias : reminder.aliases)
        columns.append(GridColumn{alias, alias, 70});
    return columns;
}

} // namespace

TFrmGDZCTixing::TFrmGDZCTixing(QWidget *parent)
    : QDialog(parent),
      RadioJianXiu(new QRadioButton(QStringLiteral("检修单"), this)),
      RadioBaoYang(new QRadioButton(QStringLiteral("保养单"), this)),
      CheckBoxTag(new QCheckBox(QStringLiteral("不再提醒"), this)),
      DBGridTixing(new DataGrid(this)),
      m_list(new ClientDataSet(&dataModule().SocketConnection1, QStringLiteral("DataSetProvider1"), this))
{
    setWindowTitle(QStringLiteral("固定资产提醒"));
    auto *toolbar = new QToolBar(this);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBtnBill = addToolButton(toolbar, QStringLiteral("ToolBtnBill"), QStringLiteral("单据"), QStyle::SP_FileIcon);
    ToolBtnClose = addToolButton(toolbar, QStringLiteral("ToolBtnClose"), QStringLiteral("关闭"), QStyle::SP_DialogCloseButton);

    auto *kinds = new QGroupBox(QStringLiteral("类别"), this);
    auto *kindsLayout = new QHBoxLayout(kinds);
    kindsLayout->addWidget(RadioJianXiu);
    kindsLayout->addWidget(RadioBaoYang);
    RadioJianXiu->setChecked(true);
    auto *options = new QHBoxLayout;
    options->addWidget(kinds);
    options->addStretch();
    options->addWidget(CheckBoxTag);

    auto *listBox = new QGroupBox(QStringLiteral("提醒信息"), this);
    auto *listLayout = new QVBoxLayout(listBox);
    listLayout->addWidget(DBGridTixing);
    // The list's background takes the tooltip base colour of the same palette.
    QPalette info = DBGridTixing->view()->palette();
    info.setColor(QPalette::Base, info.color(QPalette::ToolTipBase));
    DBGridTixing->view()->setPalette(info);
    DBGridTixing->setDataSet(m_list);

    // The toolbar spans the window, the rest keeps the window's margins.
    auto *body = new QVBoxLayout;
    body->setContentsMargins(style()->pixelMetric(QStyle::PM_LayoutLeftMargin), 0,
                             style()->pixelMetric(QStyle::PM_LayoutRightMargin),
                             style()->pixelMetric(QStyle::PM_LayoutBottomMargin));
    body->addLayout(options);
    body->addWidget(listBox, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbar);
    layout->addLayout(body, 1);
    resize(760, 420);

    connect(ToolBtnBill, &QToolButton::clicked, this, &TFrmGDZCTixing::openSelected);
    connect(ToolBtnClose, &QToolButton::clicked, this, &QDialog::close);
    connect(DBGridTixing, &DataGrid::rowActivated, this, &TFrmGDZCTixing::openSelected);
    // Only the 检修单 button is connected, because toggled fires both when it is checked and when it
    // is unchecked, so a switch in either direction reloads once. It is checked before this
    // connect, so construction does not reload twice.
    connect(RadioJianXiu, &QRadioButton::toggled, this, &TFrmGDZCTixing::reload);
    // The check box is set before clicked is connected, and clicked fires only on user action, so
    // this initial state writes nothing to the ini.
    CheckBoxTag->setChecked(!showAtStartup());
    connect(CheckBoxTag, &QCheckBox::clicked, this, &TFrmGDZCTixing::rememberSwitch);
    reload();
}

TFrmGDZCTixing::~TFrmGDZCTixing() = default;

bool TFrmGDZCTixing::showAtStartup()
{
    // A missing key reads as "0", so reminders show unless the switch was turned off with "1".
    return serverIni().value(Section, SwitchKey, QStringLiteral("0")) != u"1";
}

QString TFrmGDZCTixing::listSql() const
{
    const Reminder &reminder = RadioJianXiu->isChecked() ? overhauls() : maintenances();
    // Keeps orders that are not orderstate::Done, or that have no state, and whose date is today
    // or earlier. datediff('d', date, today) is 3 for a date three days back, which is listed, and
    // -1 for tomorrow, which is not. The oldest dates come first.
    return reminder.sql + QStringLiteral("(N_WC_STATE <> '") + orderstate::Done
           + QStringLiteral("' or N_WC_STATE is null) AND datediff('d',") + reminder.dateColumn + QStringLiteral(",'")
           + datetext::date(environment::today()) + QStringLiteral("')>=0 order by ") + reminder.dateColumn;
}

void TFrmGDZCTixing::reload()
{
    const Reminder &reminder = RadioJianXiu->isChecked() ? overhauls() : maintenances();
    // Columns are set before the query runs, so the grid matches the kind whose rows arrive.
    DBGridTixing->setColumns(columnsOf(reminder));
    OpenSql(*m_list, listSql());
}

void TFrmGDZCTixing::openSelected()
{
    const Reminder &reminder = RadioJianXiu->isChecked() ? overhauls() : maintenances();
    // An empty list or an empty key cell gives no key, and nothing is opened.
    const QString key = m_list->isEmpty() ? QString() : m_list->text(reminder.keyAlias);
    if (key.isEmpty())
        return;
    DocumentRegistry::instance().open(reminder.screen, reminder.keyColumn, key, this);
    // The list is queried again afterwards, so it reflects any change made through the document
    // screen.
    reload();
}

void TFrmGDZCTixing::rememberSwitch(bool off)
{
    // The old value is removed before the new one is written, the same order the guide dialog uses
    // for its flag.
    serverIni().remove(Section, SwitchKey);
    serverIni().setValue(Section, SwitchKey, off ? QStringLiteral("1") : QStringLiteral("0"));
}
