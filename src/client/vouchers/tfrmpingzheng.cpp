/*
 * Implements the dialog that builds one month's vouchers and then exports, prints or marks them as
 * exported. start, and any change of DateMonth, lead to monthChanged. monthChanged discards
 * earlier vouchers and sets the voucher date to the month's last day. makeVouchers fills
 * m_vouchers and sets m_made, which haveVouchers requires before export, print or mark. The word,
 * first number and date are read by heading each time rows are shown, so changing them relabels
 * the vouchers without building them again. showState re-reads the period's export mark after
 * every change. changedSinceExport compares the stored fingerprint with that of the vouchers now
 * built.
 */
#include "tfrmpingzheng.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "amount.h"
#include "clientdataset.h"
#include "datagrid.h"
#include "depreciationledger.h"
#include "excelexport.h"
#include "exportfiles.h"
#include "help.h"
#include "loginvalues.h"
#include "monthlydepreciation.h"
#include "operationlog.h"
#include "printmenu.h"
#include "prompt.h"
#include "rights.h"
#include "tfrmdatamodule.h"
#include "themeicons.h"
#include "toolbuttons.h"
#include "transaction.h"
#include "xlsxexport.h"

namespace {

const QString HelpPage = QStringLiteral("固定资产\\zctj\\凭证.html");
// Report layout passed to PrintMenu.
const QString Layout = QStringLiteral("PingZheng.html");
const QString Module = QStringLiteral("固定资产");

QDate firstDay(int month)
{
    // The month arrives as one int, split by yearOfMonth and monthOfYear.
    return QDate(yearOfMonth(month), monthOfYear(month), 1);
}

QDateEdit *dateEdit(QWidget *parent, const QString &name, const QString &format)
{
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(format);
    edit->setCalendarPopup(true);
    return edit;
}

QString money(long long cents)
{
    // Cents become yuan before formatting: 123456 becomes 1234.56.
    return amount::display(cents / 100.0);
}

QList<GridColumn> lineColumns()
{
    const auto amountColumn = [](const char *field, const QString &caption) {
        return GridColumn{QLatin1String(field), caption, 100, true, amount::GridFormat}.withFooter(GridFooter::Sum);
    };
    // Field names must match the columns that vouchertables::gridRows produces. Both amount
    // columns show their sum in the footer, labelled 合计 under the voucher number.
    return {
        GridColumn{QStringLiteral("N_PZ_NO"), QStringLiteral("凭证号"), 70}.withFooter(GridFooter::Text, QStringLiteral("合计")),
        {QStringLiteral("N_PZ_KIND"), QStringLiteral("凭证类型"), 90},
        {QStringLiteral("N_ZY"), QStringLiteral("摘要"), 200},
        {QStringLiteral("N_KM_CODE"), QStringLiteral("科目编码"), 80},
        {QStringLiteral("N_KM_NAME"), QStringLiteral("科目名称"), 140},
        amountColumn("F_JF_MONEY", QStringLiteral("借方金额")),
        amountColumn("F_DF_MONEY", QStringLiteral("贷方金额")),
        {QStringLiteral("N_BUMEN"), QStringLiteral("部门"), 80},
        {QStringLiteral("I_FJ_NUM"), QStringLiteral("附单据数"), 60, true, QStringLiteral("0")},
        {QStringLiteral("N_NOTE"), QStringLiteral("说明"), 220},
    };
}

} // namespace

TfrmPingZheng::TfrmPingZheng(QWidget *parent)
    : QDialog(parent),
      DateMonth(dateEdit(this, QStringLiteral("DateMonth"), QStringLiteral("yyyy-MM"))),
      ComboWord(new QComboBox(this)),
      SpinFirst(new QSpinBox(this)),
      DateVoucher(dateEdit(this, QStringLiteral("DateVoucher"), QStringLiteral("yyyy-MM-dd"))),
      LabelState(new QLabel(this)),
      LabelChanged(new QLabel(this)),
      LabelTotal(new QLabel(this)),
      GridLines(new DataGrid(this)),
      m_lines(new ClientDataSet(&dataModule().SocketConnection1, loginValues().CurProvider, this)),
      m_pages(new ClientDataSet(&dataModule().SocketConnection1, loginValues().CurProvider, this)),
      m_print(nullptr)
{
    setWindowTitle(QStringLiteral("凭证"));
    setObjectName(QStringLiteral("TfrmPingZheng"));
    auto *toolbar = new QToolBar(this);
    const auto add = [toolbar](const char *name, const QString &caption, QStyle::StandardPixmap icon) {
        return addToolButton(toolbar, QLatin1String(name), caption, icon);
    };
    ToolBtnMake = add("ToolBtnMake", QStringLiteral("生成"), QStyle::SP_MediaPlay);
    ToolBtnExcel = add("ToolBtnExcel", QStringLiteral("导到Excel"), QStyle::SP_DialogSaveButton);
    ToolBtnBill = add("ToolBtnBill", QStringLiteral("打印"), QStyle::SP_FileDialogContentsView);
    ToolBtnMark = add("ToolBtnMark", QStringLiteral("标记已导出"), QStyle::SP_DialogApplyButton);
    ToolBtnUnmark = add("ToolBtnUnmark", QStringLiteral("取消标记"), QStyle::SP_DialogResetButton);
    ToolButton1 = add("ToolButton1", QStringLiteral("帮助"), QStyle::SP_DialogHelpButton);
    ToolBtnExit = add("ToolBtnExit", QStringLiteral("关闭"), QStyle::SP_DialogCloseButton);
    decorateToolBar(toolbar);

    ComboWord->setObjectName(QStringLiteral("ComboWord"));
    ComboWord->setEditable(true);
    ComboWord->addItems({QStringLiteral("记"), QStringLiteral("转"), QStringLiteral("收"), QStringLiteral("付")});
    SpinFirst->setObjectName(QStringLiteral("SpinFirst"));
    SpinFirst->setRange(1, 99999);
    LabelChanged->setObjectName(QStringLiteral("LabelChanged"));
    LabelChanged->setStyleSheet(QStringLiteral("color: #c00000;"));
    LabelChanged->setWordWrap(true);
    LabelState->setObjectName(QStringLiteral("LabelState"));
    LabelTotal->setObjectName(QStringLiteral("LabelTotal"));
    GridLines->setObjectName(QStringLiteral("GridLines"));
    GridLines->setColumns(lineColumns());
    GridLines->setDataSet(m_lines);

    auto *choices = new QHBoxLayout;
    choices->addWidget(new QLabel(QStringLiteral("月份："), this));
    choices->addWidget(DateMonth);
    choices->addSpacing(12);
    choices->addWidget(new QLabel(QStringLiteral("凭证字："), this));
    choices->addWidget(ComboWord);
    choices->addWidget(new QLabel(QStringLiteral("起始凭证号："), this));
    choices->addWidget(SpinFirst);
    choices->addWidget(new QLabel(QStringLiteral("凭证日期："), this));
    choices->addWidget(DateVoucher);
    choices->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(toolbar);
    layout->addLayout(choices);
    layout->addWidget(LabelState);
    layout->addWidget(LabelChanged);
    layout->addWidget(GridLines, 1);
    layout->addWidget(LabelTotal);
    resize(1080, 640);

    // fillPrint is called to supply the report data whenever the menu prints or previews.
    m_print = new PrintMenu(Layout, [this](ReportData &data) { fillPrint(data); }, this);
    ToolBtnBill->setMenu(m_print->menu());
    ToolBtnBill->setPopupMode(QToolButton::MenuButtonPopup);
    // The menu's preview too needs vouchers and is logged.
    disconnect(m_print->previewAction(), &QAction::triggered, m_print, nullptr);
    // printVouchers checks for vouchers and writes the log row before it calls m_print->preview
    // itself.
    connect(m_print->previewAction(), &QAction::triggered, this, &TfrmPingZheng::printVouchers);

    connect(ToolBtnMake, &QToolButton::clicked, this, &TfrmPingZheng::makeVouchers);
    connect(ToolBtnExcel, &QToolButton::clicked, this, &TfrmPingZheng::exportVouchers);
    connect(ToolBtnBill, &QToolButton::clicked, this, &TfrmPingZheng::printVouchers);
    connect(ToolBtnMark, &QToolButton::clicked, this, &TfrmPingZheng::markExported);
    connect(ToolBtnUnmark, &QToolButton::clicked, this, &TfrmPingZheng::unmarkExported);
    connect(ToolButton1, &QToolButton::clicked, this, [this] { ShowHelpFile(HelpPage, this); });
    connect(ToolBtnExit, &QToolButton::clicked, this, &QDialog::reject);
    // A new month throws away the vouchers built for the previous one.
    connect(DateMonth, &QDateEdit::dateChanged, this, &TfrmPingZheng::monthChanged);
    // Word, number and date only name the vouchers: nothing is derived again.
    connect(ComboWord, &QComboBox::currentTextChanged, this, &TfrmPingZheng::showVouchers);
    connect(SpinFirst, &QSpinBox::valueChanged, this, &TfrmPingZheng::showVouchers);
    connect(DateVoucher, &QDateEdit::dateChanged, this, &TfrmPingZheng::showVouchers);
}

void TfrmPingZheng::start()
{
    // Nothing is loaded in the constructor; start shows the ledger's open month, or the server's
    // month when openMonth returns a negative value.
    const int open = DepreciationLedger(dataModule().ADOQryComm).openMonth();
    showMonth(open >= 0 ? open : DepreciationLedger::serverMonth());
}

void TfrmPingZheng::showMonth(int month)
{
    const QDate day = firstDay(month);
    // QDateEdit emits dateChanged only for a different date, so the same date calls monthChanged
    // directly to refresh anyway.
    if (DateMonth->date() == day)
        monthChanged();
    else
        DateMonth->setDate(day); // through dateChanged
}

int TfrmPingZheng::shownMonth() const
{
    return DepreciationLedger::monthOf(DateMonth->date());
}

QString TfrmPingZheng::period() const
{
    return DepreciationLedger::periodText(shownMonth());
}

vouchertables::Heading TfrmPingZheng::heading() const
{
    vouchertables::Heading heading;
    // Read from the widgets on every call, so rows, export and print always use the values shown.
    heading.word = ComboWord->currentText().trimmed();
    heading.firstNumber = SpinFirst->value();
    heading.date = DateVoucher->date();
    heading.maker = loginValues().CurUserName;
    return heading;
}

void TfrmPingZheng::monthChanged()
{
    // Cleared so that vouchers of another month can never be exported, printed or marked under
    // this period.
    m_vouchers = MonthVouchers{};
    m_made = false;
    {
        // Blocks DateVoucher's dateChanged, which would otherwise call showVouchers before m_made
        // is reset; showVouchers runs once below instead.
        const QSignalBlocker quiet(DateVoucher);
        // The first day of the next month minus one day is the month's last day, leap Februaries
        // included.
        DateVoucher->setDate(firstDay(shownMonth()).addMonths(1).addDays(-1));
    }
    showVouchers();
    showState();
}

void TfrmPingZheng::showState()
{
    ClientDataSet &comm = dataModule().ADOQryComm;
    DepreciationLedger ledger(comm);
    const int month = shownMonth();
    QString state = period() + QStringLiteral("：");
    if (!ledger.hasRun(month))
        state += QStringLiteral("未计提折旧");
    else
        state += ledger.lastClosed() >= month ? QStringLiteral("已计提折旧，已结账") : QStringLiteral("已计提折旧，未结账");
    // Kept in m_mark for markExported and unmarkExported, which act on the mark as last read here.
    m_mark = ExportMark::read(comm, period());
    if (m_mark.isMarked())
        state += QStringLiteral("；凭证已于%1由%2标记为已导出（%3张）").arg(m_mark.date, m_mark.user).arg(m_mark.count);
    LabelState->setText(state);
    LabelChanged->setText(changedSinceExport()
                              ? QStringLiteral("本月凭证标记为已导出后，来源单据或折旧计提已有变动，与导出的凭证不一致！")
                              : QString());
}

bool TfrmPingZheng::changedSinceExport() const
{
    // False until vouchers have been built in this session, so the warning only appears after 生成.
    return m_made && m_mark.isMarked() && m_mark.hash != vouchertables::fingerprint(m_vouchers);
}

void TfrmPingZheng::makeVouchers()
{
    VoucherBuilder builder(dataModule().ADOQryComm);
    MonthVouchers made = builder.build(shownMonth());
    // Any problem discards the whole result; vouchers for part of a month are never shown or
    // exported.
    if (!made.problems.isEmpty()) {
        m_vouchers = MonthVouchers{};
        m_made = false;
        showVouchers();
        showState();
        inform(this, QStringLiteral("以下项目没有设置会计科目或无法计价，未生成凭证：\n") + made.problems.join(u'\n'));
        return;
    }
    m_vouchers = made;
    // The chart used to build them is kept so that printed pages name accounts as they were at
    // generation.
    m_chart = builder.chart();
    m_made = true;
    WriteLog(Module, QStringLiteral("生成凭证：%1，共%2张").arg(period()).arg(m_vouchers.vouchers.size()), QStringLiteral("生成"));
    showVouchers();
    showState();
    // An empty result is reported before the changed-since-export warning, which therefore appears
    // only when vouchers were made.
    if (m_vouchers.vouchers.isEmpty())
        inform(this, period() + QStringLiteral("没有需要生成的凭证。"));
    else if (changedSinceExport())
        inform(this, LabelChanged->text());
}

void TfrmPingZheng::showVouchers()
{
    // Runs even when nothing is built, clearing the grid from the emptied m_vouchers.
    m_lines->load(vouchertables::gridRows(m_vouchers, heading()));
    if (!m_made) {
        LabelTotal->setText(QStringLiteral("点击“生成”按所选月份生成凭证。"));
        return;
    }
    LabelTotal->setText(QStringLiteral("共%1张凭证，借方合计 %2，贷方合计 %3")
                            .arg(m_vouchers.vouchers.size())
                            .arg(money(m_vouchers.debitTotal()), money(m_vouchers.creditTotal())));
}

bool TfrmPingZheng::haveVouchers()
{
    if (m_made && !m_vouchers.vouchers.isEmpty())
        return true;
    inform(this, QStringLiteral("请先生成凭证！"));
    return false;
}

void TfrmPingZheng::exportVouchers()
{
    if (!haveVouchers())
        return;
    const QString title = QStringLiteral("凭证") + period();
    // The file name and the sheet name both come from the title, through excelSheetName.
    const QString path = exportfiles::newFilePath(excelSheetName(title), QStringLiteral(".xlsx"));
    QString error;
    if (!writeTypedXlsx(vouchertables::importSheet(m_vouchers, heading(), excelSheetName(title)), path, &error)) {
        // A failed export writes no log row and leaves m_lastExport as it was.
        inform(this, QStringLiteral("导出失败：") + error);
        return;
    }
    m_lastExport = path;
    WriteLog(Module, QStringLiteral("导出凭证：%1，共%2张").arg(period()).arg(m_vouchers.vouchers.size()), QStringLiteral("导出"));
    offerExported(path, this);
}

void TfrmPingZheng::printVouchers()
{
    if (!haveVouchers())
        return;
    WriteLog(Module, QStringLiteral("打印凭证：%1，共%2张").arg(period()).arg(m_vouchers.vouchers.size()), QStringLiteral("打印"));
    m_print->preview();
}

void TfrmPingZheng::fillPrint(ReportData &data) const
{
    // m_pages is reached through a pointer, so this const method can still reload its rows with
    // the pages built from the kept chart.
    m_pages->load(vouchertables::printPages(m_vouchers, heading(), m_chart));
    data.setValue(QStringLiteral("title"), QStringLiteral("记账凭证"));
    data.setValue(QStringLiteral("period"), period());
    data.addRows(QStringLiteral("pages"), *m_pages);
}

void TfrmPingZheng::markExported()
{
    // The right is checked before the vouchers, so a user without it is stopped first.
    if (NoRight(Right, this) || !haveVouchers())
        return;
    if (m_mark.isMarked()) {
        if (!changedSinceExport()) {
            inform(this, period() + QStringLiteral("的凭证已标记为已导出。"));
            return;
        }
        // A mark that no longer matches can be replaced only after the user agrees.
        if (!askYesNo(this, QStringLiteral("%1的凭证已于%2标记为已导出，是否按现在的凭证重新标记？").arg(period(), m_mark.date)))
            return;
    }
    const QString hash = vouchertables::fingerprint(m_vouchers);
    const bool saved = writeInTransaction(
        this,
        [&] {
            // The mark stores the fingerprint, voucher count, debit total, server date and user;
            // changedSinceExport later compares that fingerprint.
            ExportMark::mark(dataModule().ADOQryComm, m_mark, period(), hash, m_vouchers.vouchers.size(),
                             m_vouchers.debitTotal(), ServerDate(QStringLiteral("Date")), loginValues().CurUserName);
            WriteLog(Module, QStringLiteral("凭证标记已导出：%1，共%2张").arg(period()).arg(m_vouchers.vouchers.size()),
                     QStringLiteral("标记"));
        },
        QStringLiteral("标记失败！"));
    // Re-reads the mark whether or not the write succeeded, so the label shows what is stored.
    showState();
    if (saved)
        inform(this, period() + QStringLiteral("的凭证已标记为已导出。"));
}

void TfrmPingZheng::unmarkExported()
{
    if (NoRight(Right, this))
        return;
    // Uses the mark as last read by showState.
    if (!m_mark.isMarked()) {
        inform(this, period() + QStringLiteral("的凭证没有标记为已导出！"));
        return;
    }
    if (!askYesNoDestructive(this, QStringLiteral("确定要取消%1凭证的已导出标记吗？").arg(period())))
        return;
    writeInTransaction(
        this,
        [&] {
            ExportMark::unmark(dataModule().ADOQryComm, m_mark);
            WriteLog(Module, QStringLiteral("凭证取消已导出标记：%1").arg(period()), QStringLiteral("取消标记"));
        },
        QStringLiteral("取消标记失败！"));
    showState();
}

void TfrmPingZheng::keyPressEvent(QKeyEvent *event)
{
    // Falls through to QDialog only for keys handleListScreenKey does not take; it is given the
    // help button.
    if (!handleListScreenKey(this, event, ToolButton1))
        QDialog::keyPressEvent(event);
}
