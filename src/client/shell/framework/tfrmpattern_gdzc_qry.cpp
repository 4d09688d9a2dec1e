/*
 * Builds the query screen (toolbar, date range, the derived screen's filter row and a result grid
 * on ADOQryTotal) and leaves the SQL, the filters and the document screen to the derived class.
 * Call start() once after construction: it hooks Enter on the focusable children, lets the derived
 * screen fill its filters, then clicks "查询" so the grid is filled once. "查询" settles typed dates
 * before calling ToolBtnQryClick, which can build its WHERE text from dateConditions,
 * likeCondition and equalsCondition. "单据", or activating a grid row, opens the current row's
 * document by documentKeyColumn, and lists again when that document is gone.
 */
#include "tfrmpattern_gdzc_qry.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "clientdataset.h"
#include "datagrid.h"
#include "datebox.h"
#include "environment.h"
#include "excelexport.h"
#include "help.h"
#include "lifecycle.h"
#include "loginvalues.h"
#include "prompt.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "tfrmpattern_gdzc_add.h"
#include "toolbuttons.h"

TfrmPattern_GDZC_Qry::TfrmPattern_GDZC_Qry(QWidget *parent)
    : QDialog(parent),
      DBDateTimeEditEh1(new DateBox(this)),
      DBDateTimeEditEh2(new DateBox(this)),
      DBGridTotal(new DataGrid(this)),
      ADOQryTotal(new ClientDataSet(&dataModule().SocketConnection1, loginValues().CurProvider, this)),
      m_filters(new QHBoxLayout)
{
    setWindowTitle(QStringLiteral("模板_查询"));
    auto *toolbar = new QToolBar(this);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const auto add = [toolbar](const QString &name, const QString &caption, QStyle::StandardPixmap icon) {
        return addToolButton(toolbar, name, caption, icon);
    };
    ToolBtnQry = add(QStringLiteral("ToolBtnQry"), QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    ToolBtnClear = add(QStringLiteral("ToolBtnClear"), QStringLiteral("清空条件"), QStyle::SP_DialogResetButton);
    ToolBtnBill = add(QStringLiteral("ToolBtnBill"), QStringLiteral("单据"), QStyle::SP_FileIcon);
    ToolBtnExcel = add(QStringLiteral("ToolBtnExcel"), QStringLiteral("导到Excel"), QStyle::SP_DialogSaveButton);
    ToolButton1 = add(QStringLiteral("ToolButton1"), QStringLiteral("帮助"), QStyle::SP_DialogHelpButton);
    ToolBtnExit = add(QStringLiteral("ToolBtnExit"), QStringLiteral("关闭"), QStyle::SP_DialogCloseButton);

    connect(ToolBtnQry, &QToolButton::clicked, this, [this] {
        // A date typed just before "查询" counts as if the field had been left;
        // a reversed range would only find nothing.
        if (DateBox::settleAll(this))
            ToolBtnQryClick();
    });
    connect(ToolBtnClear, &QToolButton::clicked, this, [this] { ToolBtnClearClick(); });
    connect(ToolBtnBill, &QToolButton::clicked, this, [this] { ToolBtnBillClick(); });
    connect(ToolBtnExcel, &QToolButton::clicked, this, [this] { ToolBtnExcelClick(); });
    // Help only opens for a topic above zero, so with the default helpTopic of 0 the button does
    // nothing.
    connect(ToolButton1, &QToolButton::clicked, this, [this] {
        if (helpTopic() > 0)
            ShowHelpTopic(helpTopic(), this);
    });
    connect(ToolBtnExit, &QToolButton::clicked, this, &QDialog::reject);
    // Activating a row does exactly what "单据" does.
    connect(DBGridTotal, &DataGrid::rowActivated, this, [this] { ToolBtnBillClick(); });

    auto *panel1 = new QHBoxLayout;
    m_dateLabel = new QLabel(QStringLiteral("日期：从"), this);
    panel1->addWidget(m_dateLabel);
    panel1->addWidget(DBDateTimeEditEh1);
    panel1->addWidget(new QLabel(QStringLiteral("到"), this));
    panel1->addWidget(DBDateTimeEditEh2);
    panel1->addLayout(m_filters);
    panel1->addStretch();

    auto *results = new QGroupBox(QStringLiteral(" 查询结果"), this);
    auto *resultsLayout = new QVBoxLayout(results);
    resultsLayout->addWidget(DBGridTotal);
    DBGridTotal->setDataSet(ADOQryTotal);

    // The toolbar spans the window; below it the window's own margins: a
    // label at the very edge loses its first character.
    auto *body = new QVBoxLayout;
    body->setContentsMargins(style()->pixelMetric(QStyle::PM_LayoutLeftMargin), 0,
                             style()->pixelMetric(QStyle::PM_LayoutRightMargin),
                             style()->pixelMetric(QStyle::PM_LayoutBottomMargin));
    body->addLayout(panel1);
    body->addWidget(results, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbar);
    layout->addLayout(body, 1);
    resize(960, 600);

    DBDateTimeEditEh1->setRangeEnd(DBDateTimeEditEh2);
    // The default range runs from the first of the current month to today: on the 17th it covers
    // the 1st to the 17th.
    const QDate today = environment::today();
    DBDateTimeEditEh1->setValue(QDate(today.year(), today.month(), 1));
    DBDateTimeEditEh2->setValue(today);
}

TfrmPattern_GDZC_Qry::~TfrmPattern_GDZC_Qry() = default;

void TfrmPattern_GDZC_Qry::setDateLabel(const QString &text)
{
    m_dateLabel->setText(text);
}

void TfrmPattern_GDZC_Qry::start()
{
    // Enter moves on through the filters instead of closing the dialog.
    for (QWidget *child : findChildren<QWidget *>()) {
        // Table views are left out so the grid keeps its own Enter key. Only children that exist
        // at this point are hooked; anything fillFilters creates afterwards is not.
        if (child->focusPolicy() != Qt::NoFocus && !qobject_cast<QTableView *>(child))
            child->installEventFilter(this);
    }
    fillFilters();
    // Clicking rather than calling ToolBtnQryClick runs the button's handler, so the first query
    // also settles the dates first.
    ToolBtnQry->click();
}

QString TfrmPattern_GDZC_Qry::dateConditions(const QString &column) const
{
    // Each condition starts with " AND", so the caller appends them after a WHERE that already has
    // a condition. With datediff counting days from its first date to its second, "<= 0" keeps
    // rows on or after the from-date and ">= 0" keeps rows on or before the to-date; an empty box
    // adds nothing, and two empty boxes leave the dates unlimited.
    QString conditions;
    if (DBDateTimeEditEh1->hasValue())
        conditions += QStringLiteral(" AND datediff('d',") + column + QStringLiteral(",'") + DBDateTimeEditEh1->text()
                      + QStringLiteral("') <= 0");
    if (DBDateTimeEditEh2->hasValue())
        conditions += QStringLiteral(" AND datediff('d',") + column + QStringLiteral(",'") + DBDateTimeEditEh2->text()
                      + QStringLiteral("') >= 0");
    return conditions;
}

QString TfrmPattern_GDZC_Qry::likeCondition(const QString &column, const QString &value)
{
    // An empty value adds no condition, so an unset filter restricts nothing. Only the value is
    // escaped; the column is inserted as given. Example: ("name", "ab") gives " and name like
    // '%ab%' ".
    if (value.isEmpty())
        return {};
    return QStringLiteral(" and ") + column + QStringLiteral(" like '%") + sqlEscape(value) + QStringLiteral("%' ");
}

QString TfrmPattern_GDZC_Qry::equalsCondition(const QString &column, const QString &value)
{
    if (value.isEmpty())
        return {};
    return QStringLiteral(" and ") + column + QStringLiteral(" = '") + sqlEscape(value) + QStringLiteral("' ");
}

void TfrmPattern_GDZC_Qry::ToolBtnClearClick()
{
    // Only the dates are cleared and nothing is queried again; a derived screen with its own
    // filters extends this to clear them too.
    DBDateTimeEditEh1->clearValue();
    DBDateTimeEditEh2->clearValue();
}

void TfrmPattern_GDZC_Qry::ToolBtnBillClick()
{
    // Nothing happens with an empty result or when the derived screen names no key column.
    if (ADOQryTotal->isEmpty() || documentKeyColumn().isEmpty())
        return;
    // The key is read from the current row before the screen opens.
    const QString key = ADOQryTotal->text(documentKeyColumn());
    // The screen is owned here and deleted when this method returns, after its modal exec.
    std::unique_ptr<Tfrmpattern_GDZC_Add> screen(createDocumentScreen());
    // The default createDocumentScreen returns null, so "单据" does nothing until a derived screen
    // provides one.
    if (!screen)
        return;
    // The document may have been deleted since the list was read: the user is told and the list is
    // read again so the row disappears.
    if (!screen->start(Tfrmpattern_GDZC_Add::Opening::Browse, documentKeyColumn(), key)) {
        inform(this, lifecycle::DocumentGoneMessage);
        ToolBtnQryClick();
        return;
    }
    screen->exec();
}

void TfrmPattern_GDZC_Qry::ToolBtnExcelClick()
{
    // Export only runs with rows; the file is named after title(), by default the window title.
    if (!ADOQryTotal->isEmpty())
        ExportGridToExcel(*DBGridTotal, title(), this);
}

bool TfrmPattern_GDZC_Qry::eventFilter(QObject *watched, QEvent *event)
{
    // Return and Enter on a hooked child move the focus on and are consumed, so they never reach
    // the dialog; every other event goes on to QDialog.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmPattern_GDZC_Qry::keyPressEvent(QKeyEvent *event)
{
    // F1 and Enter are handled by the shared list-screen routine; any other key takes QDialog's
    // default path.
    if (!handleListScreenKey(this, event, ToolButton1))
        QDialog::keyPressEvent(event);
}
