/*
 * A dialog that lists, filters, exports and deletes operation-log rows read through a LogSource; a
 * LogViewerHost supplies its messages, today's date, icons and export. The constructor builds the
 * widgets, fills the filter lists and runs a first query. runQuery turns the controls into a
 * LogQuery and, only when the select succeeds, keeps that query in m_shown and loads the rows,
 * while showRows records the highest NO. deleteShown then deletes by m_shown and that number, not
 * by whatever the controls hold now.
 */
#include "tfrmlogfile.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <stdexcept>

#include "datagrid.h"
#include "logsource.h"
#include "logviewerhost.h"
#include "remoteerror.h"

namespace {

QString shortDate(const QDate &date)
{
    return QLocale().toString(date, QLocale::ShortFormat);
}

} // namespace

TfrmLogFile::TfrmLogFile(LogSource &source, LogViewerHost &host, bool countFooter, QWidget *parent)
    : QDialog(parent), m_source(source), m_host(host), m_rows(nullptr, QString(), this)
{
    setWindowTitle(QStringLiteral("操作日志"));

    auto *toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The host's icon for the caption wins; when the host returns a null icon, the style's
    // standard pixmap for that action is used.
    const auto add = [&](const QString &text, const char *name, QStyle::StandardPixmap fallback) {
        const QIcon icon = m_host.toolIcon(text);
        QAction *action = toolBar->addAction(icon.isNull() ? style()->standardIcon(fallback) : icon, text);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    QAction *query = add(QStringLiteral("查询"), "ToolBtnQuery", QStyle::SP_FileDialogContentsView);
    QAction *clear = add(QStringLiteral("清空条件"), "ToolBtnClear", QStyle::SP_DialogResetButton);
    QAction *remove = add(QStringLiteral("删除"), "ToolBtnDelete", QStyle::SP_TrashIcon);
    QAction *excel = add(QStringLiteral("导到Excel"), "ToolBtnExcel", QStyle::SP_DialogSaveButton);
    QAction *close = add(QStringLiteral("关闭"), "ToolBtnClose", QStyle::SP_DialogCloseButton);

    m_from = new QDateEdit(this);
    m_to = new QDateEdit(this);
    // Both dates start at the host's today, so the query run at the end of the constructor shows
    // only today's rows.
    for (QDateEdit *edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        edit->setDate(m_host.today());
    }
    m_from->setObjectName(QStringLiteral("DateTimePickerFrom"));
    m_to->setObjectName(QStringLiteral("DateTimePickerTo"));
    m_person = addFilter("ComboBoxPerson");
    m_computer = addFilter("ComboBoxComputer");
    m_event = addFilter("ComboBoxTing");
    m_subsystem = addFilter("ComboBoxTable");

    auto *conditions = new QGridLayout;
    conditions->addWidget(new QLabel(QStringLiteral("操作日期："), this), 0, 0);
    auto *dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("从"), this));
    dates->addWidget(m_from);
    dates->addWidget(new QLabel(QStringLiteral("到"), this));
    dates->addWidget(m_to);
    conditions->addLayout(dates, 0, 1, 1, 3);
    conditions->addWidget(new QLabel(QStringLiteral("操作用户："), this), 1, 0);
    conditions->addWidget(m_person, 1, 1);
    conditions->addWidget(new QLabel(QStringLiteral("操作客户机："), this), 1, 2);
    conditions->addWidget(m_computer, 1, 3);
    conditions->addWidget(new QLabel(QStringLiteral("操作事件："), this), 2, 0);
    conditions->addWidget(m_event, 2, 1);
    conditions->addWidget(new QLabel(QStringLiteral("子系统："), this), 2, 2);
    conditions->addWidget(m_subsystem, 2, 3);

    m_grid = new DataGrid(this);
    GridColumn first{QStringLiteral("Table_CZ"), QStringLiteral("操作子系统"), 90};
    GridColumn second = GridColumn{QStringLiteral("Time_CZ"), QStringLiteral("操作时间"), 140}.withFormat(
        QStringLiteral("YYYY-MM-DD HH:NN:SS"));
    // With countFooter, the grid footer puts a label under the first column and a row count under
    // the time column.
    if (countFooter) {
        first = first.withFooter(GridFooter::Text, QStringLiteral(" 合计："));
        second = second.withFooter(GridFooter::Count);
    }
    // NO stays hidden but is still loaded, because showRows reads it to find the highest shown
    // number, which is the limit deleteShown keeps to.
    m_grid->setColumns({
        first,
        second,
        {QStringLiteral("Person"), QStringLiteral("操作用户"), 80},
        {QStringLiteral("Ting"), QStringLiteral("操作事件"), 90},
        {QStringLiteral("Computer"), QStringLiteral("操作客户机"), 100},
        {QStringLiteral("Remark"), QStringLiteral("备注"), 220},
        GridColumn{QStringLiteral("NO"), QStringLiteral("NO")}.hidden(),
    });
    m_grid->setDataSet(&m_rows);
    auto *results = new QGroupBox(QStringLiteral(" 查询结果"), this);
    (new QVBoxLayout(results))->addWidget(m_grid);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addLayout(conditions);
    layout->addWidget(results, 1);
    resize(760, 520);

    connect(query, &QAction::triggered, this, &TfrmLogFile::runQuery);
    connect(clear, &QAction::triggered, this, &TfrmLogFile::clearFilters);
    connect(remove, &QAction::triggered, this, &TfrmLogFile::deleteShown);
    connect(excel, &QAction::triggered, this, &TfrmLogFile::exportToExcel);
    connect(close, &QAction::triggered, this, &QDialog::reject);

    // The filter lists are filled before the first query, and both reach the source while the
    // dialog is still being built.
    fillFilters();
    runQuery();
}

QComboBox *TfrmLogFile::addFilter(const char *name)
{
    auto *box = new QComboBox(this);
    box->setObjectName(QLatin1String(name));
    // Editable with NoInsert: any typed text becomes a like filter, but it is not added to the
    // list.
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumWidth(140);
    return box;
}

// Runs a select into *rows, or an execute when rows is null. Any other error is shown through the
// host with its own text, and the call returns false.
bool TfrmLogFile::tryRun(const QString &sql, ResultSet *rows)
{
    try {
        if (rows)
            *rows = m_source.query(sql);
        else
            m_source.execute(sql);
        return true;
    } catch (const ConnectionLost &) {
        throw; // the client ends on a lost server
    } catch (const std::exception &error) {
        m_host.information(this, QString::fromStdString(error.what()));
        return false;
    }
}

void TfrmLogFile::fillFilters()
{
    const QList<std::pair<QComboBox *, const char *>> filters = {
        {m_person, "Person"}, {m_computer, "Computer"}, {m_event, "Ting"}, {m_subsystem, "Table_CZ"}};
    for (const auto &[box, column] : filters) {
        box->clear();
        ResultSet values;
        // One distinct query per column; a failed query leaves that box empty, and the other boxes
        // are still filled.
        if (!tryRun(QStringLiteral("select distinct %1 from LogFile").arg(QLatin1String(column)), &values))
            continue;
        for (const QVariantList &row : std::as_const(values.rows))
            box->addItem(row.value(0).toString());
        // Adding items to an editable box shows the first item, which would then act as a filter;
        // clearing the edit text makes the box start with no filter.
        box->setEditText(QString());
    }
}

LogQuery TfrmLogFile::typedQuery() const
{
    return {m_from->date(), m_to->date(), m_person->currentText(), m_computer->currentText(),
            m_event->currentText(), m_subsystem->currentText()};
}

void TfrmLogFile::runQuery()
{
    const LogQuery query = typedQuery();
    ResultSet rows;
    // On failure, m_shown and the grid both keep the previous query, so they still agree for
    // deleteShown.
    if (!tryRun(query.select(), &rows))
        return;
    m_shown = query;
    showRows(rows);
}

void TfrmLogFile::showRows(const ResultSet &rows)
{
    m_rows.load(rows);
    // An empty result leaves the highest NO at 0; with rows numbered 17, 42 and 30 it becomes 42.
    m_shownLastNo = 0;
    const int no = m_rows.fieldIndex(QStringLiteral("NO"));
    for (int row = 0; row < m_rows.recordCount(); ++row)
        m_shownLastNo = qMax(m_shownLastNo, m_rows.valueAt(row, no).toLongLong());
    m_rows.first();
}

void TfrmLogFile::clearFilters()
{
    // Only the four texts are cleared; the dates stay as they are, and the grid is not queried
    // again.
    for (QComboBox *box : {m_person, m_computer, m_event, m_subsystem})
        box->setEditText(QString());
}

void TfrmLogFile::deleteShown()
{
    if (m_rows.isEmpty())
        return;
    // The question names the dates and row count of the shown query, not what the controls hold
    // now.
    const QString question = QStringLiteral("你确定要删除 ") + shortDate(m_shown.from) + QStringLiteral(" 至 ")
                             + shortDate(m_shown.to) + QStringLiteral(" 的 %1 条日志内容吗？").arg(m_rows.recordCount());
    if (!m_host.question(this, question))
        return;
    try {
        // Rows written after the query have a NO above m_shownLastNo, so they survive the delete.
        m_source.execute(m_shown.deleteUpTo(m_shownLastNo));
    } catch (const ConnectionLost &) {
        throw;
    } catch (const std::exception &) {
        m_host.information(this, QStringLiteral("删除失败!"));
        return;
    }
    // Then 查询 as the controls read now.
    runQuery();
    m_host.information(this, QStringLiteral("删除成功!"));
}

void TfrmLogFile::exportToExcel()
{
    // With no rows shown, the export does nothing.
    if (m_rows.isEmpty())
        return;
    m_host.exportGrid(*m_grid, QStringLiteral("系统操作日志"), this);
}
