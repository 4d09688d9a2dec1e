/*
 * Shows one row's audit history in a grid, read lazily. showRow only stores the table and key and
 * marks the history stale. reload runs right away when the widget is visible, or else on the next
 * showEvent; it fetches the trail, sorts it by id and describes each record with captions from
 * setCaptions or setFieldCaptions. The result goes into the grid's dataset. besideDetails puts an
 * existing field area and a new history into a tab widget.
 */
#include "rowhistory.h"

#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "auditnames.h"
#include "auditrecord.h"
#include "clientdataset.h"
#include "datagrid.h"
#include "fieldbindings.h"
#include "fieldgrid.h"
#include "lifecycle.h"
#include "remoteerror.h"
#include "tfrmdatamodule.h"

namespace {

QList<GridColumn> historyColumns()
{
    return {
        {QStringLiteral("AT"), QStringLiteral("日期"), 140},
        {QStringLiteral("USER"), QStringLiteral("用户"), 80},
        {QStringLiteral("COMPUTER"), QStringLiteral("计算机"), 100},
        {QStringLiteral("KIND"), QStringLiteral("操作"), 50},
        {QStringLiteral("CHANGES"), QStringLiteral("变动内容"), 420},
        {QStringLiteral("CAUSE"), QStringLiteral("相关单据"), 160},
        GridColumn{QStringLiteral("ID"), QStringLiteral("ID")}.hidden(),
    };
}

} // namespace

RowHistory::RowHistory(QWidget *parent)
    : QWidget(parent),
      m_rows(new ClientDataSet(nullptr, QString(), this)),
      m_grid(new DataGrid(this)),
      m_problem(new QLabel(this))
{
    m_grid->setColumns(historyColumns());
    m_grid->setDataSet(m_rows);
    m_problem->setWordWrap(true);
    m_problem->hide();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_problem);
    layout->addWidget(m_grid, 1);
}

// Precondition: details must have a parent widget with a layout.
RowHistory *RowHistory::besideDetails(QWidget *details, const QList<QToolButton *> &editButtons)
{
    QWidget *screen = details->parentWidget();
    auto *tabs = new QTabWidget(screen);
    tabs->setDocumentMode(true);
    // The tabs take the details' place in the screen's layout, stretch included.
    delete screen->layout()->replaceWidget(details, tabs);
    tabs->addTab(details, QStringLiteral("单据"));
    auto *history = new RowHistory(tabs);
    tabs->addTab(history, QStringLiteral("变动记录"));
    // New and modify edit the fields: they must be in sight.
    for (QToolButton *button : editButtons)
        connect(button, &QToolButton::clicked, tabs, [tabs, details] { tabs->setCurrentWidget(details); });
    return history;
}

void RowHistory::setFieldCaptions(const FieldBindings &fields)
{
    // fields is captured by reference, so the FieldBindings must outlive every reload that uses
    // these captions; a column with no bound control gets an empty caption, and the usual one
    // applies.
    m_captions = [&fields](const QString &column) {
        const QWidget *field = fields.control(column);
        return field ? cellCaption(field) : QString();
    };
}

QString RowHistory::problem() const
{
    return m_problem->isHidden() ? QString() : m_problem->text();
}

void RowHistory::showRow(const QString &table, const QString &key)
{
    m_table = table;
    m_key = key;
    m_stale = true;
    if (isVisible())
        reload();
}

void RowHistory::showRow(const lifecycle::LoadedRow &row)
{
    showRow(row.table, row.key);
}

void RowHistory::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_stale)
        reload();
}

void RowHistory::reload()
{
    m_stale = false;
    m_problem->clear();
    m_problem->hide();
    ResultSet result;
    // The columns are declared even for an empty key, so the grid keeps its shape and shows no
    // rows.
    for (const char *name : {"ID", "AT", "USER", "COMPUTER", "KIND", "CHANGES", "CAUSE"})
        result.columns.append({QString::fromLatin1(name), qstrcmp(name, "ID") == 0 ? QStringLiteral("integer") : QStringLiteral("text")});
    if (!m_key.isEmpty()) {
        QList<AuditRecord> records;
        try {
            AuditFilter filter;
            filter.table = m_table;
            filter.key = m_key;
            records = audit::trail(dataModule().SocketConnection1, filter);
        } catch (const ConnectionLost &) {
            throw;
        } catch (const RemoteError &error) {
            // The card stays usable; the tab says why it is empty.
            m_problem->setText(QStringLiteral("变动记录无法读取：") + error.message());
            m_problem->show();
        }
        // Sorted by id ascending; distinctCaptions sees the whole batch, so a column reads the
        // same in every row.
        std::sort(records.begin(), records.end(), [](const AuditRecord &a, const AuditRecord &b) { return a.id < b.id; });
        const audit::CaptionOf captions = audit::distinctCaptions(records, m_captions);
        for (const AuditRecord &record : records) {
            const QString changes = audit::describe(record, captions);
            // A write that only moved the row version changed nothing the card shows.
            if (changes.isEmpty() && record.kind == u"update")
                continue;
            // Values follow the column order declared above: ID, AT, USER, COMPUTER, KIND,
            // CHANGES, CAUSE.
            result.rows.append({record.id, record.at, record.user, record.computer, audit::kindName(record.kind),
                                changes, audit::documentName(record.cause)});
        }
    }
    m_rows->load(result);
}
