/*
 * Shows a ClientDataSet in a sortable QTableView through DataSetModel and GridSortProxy, with a
 * footer row and a find bar below it. The footer is a second QHeaderView over a QStandardItemModel
 * whose header data holds each column's footer text. alignFooter copies the main header's section
 * sizes, hidden state, order and scroll offset to it whenever these may change. Current-row
 * changes flow both ways between the view and the dataset, and m_following stops each side from
 * echoing the other. Columns are declared through setColumns, and the export methods read the
 * visible columns back as values or text.
 */
#include "datagrid.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "clientdataset.h"
#include "datasetmodel.h"
#include "gridsortproxy.h"
#include "gridfindbar.h"

namespace {
constexpr int DefaultMinimumRows = 5;
// Rows measured when columns are fitted: enough to see what a column
// holds, few enough for a register of 100,000 rows.
constexpr int MeasuredRows = 500;
// Room a cell keeps beside its text.
constexpr int CellPadding = 12;
}

void DataGrid::setMinimumRows(int rows)
{
    m_minimumRows = rows;
    applyMinimumHeight();
}

// Row and header heights are only final once the view is polished, so this
// runs again when the grid is shown.
void DataGrid::applyMinimumHeight()
{
    m_view->ensurePolished();
    const int header = m_view->horizontalHeader()->sizeHint().height();
    const int row = m_view->verticalHeader()->defaultSectionSize();
    const int scrollBar = m_view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_view);
    // For example, a header of 24, rows of 22, five rows, a scroll bar of 16 and a frame of 1 give
    // 24 + 110 + 16 + 2 = 152 pixels.
    m_view->setMinimumHeight(header + m_minimumRows * row + scrollBar + 2 * m_view->frameWidth());
    fitFooterHeight();
}

// One line of text, however tall the grid: as a scroll area the footer
// would otherwise keep room for scroll bars it never shows.
void DataGrid::fitFooterHeight()
{
    m_footer->ensurePolished();
    const int height = m_footer->sizeHint().height();
    if (height > 0) // known once there are columns
        m_footer->setFixedHeight(height);
}

void DataGrid::showEvent(QShowEvent *event)
{
    applyMinimumHeight();
    QWidget::showEvent(event);
}

// Counts whole rows only, since integer division drops a partly visible row; qMax keeps a zero row
// height from dividing by zero.
int DataGrid::visibleRowCapacity() const
{
    // The viewport lies below the header and above a scroll bar.
    return m_view->viewport()->height() / qMax(1, m_view->verticalHeader()->defaultSectionSize());
}

DataGrid::DataGrid(QWidget *parent)
    : QWidget(parent),
      m_model(new DataSetModel(this)),
      m_proxy(new GridSortProxy(this)),
      m_view(new QTableView(this)),
      m_footerStrip(new QWidget(this)),
      m_footerLayout(new QHBoxLayout(m_footerStrip)),
      m_footer(new QHeaderView(Qt::Horizontal, m_footerStrip)),
      m_footerModel(new QStandardItemModel(this)),
      m_findBar(new GridFindBar(this))
{
    // Sorting reads DataSetModel::SortRole rather than the display text, and strings compare by
    // locale, ignoring case.
    m_proxy->setSourceModel(m_model);
    m_proxy->setSortRole(DataSetModel::SortRole);
    m_proxy->setSortLocaleAware(true);
    m_proxy->setSortCaseSensitivity(Qt::CaseInsensitive);

    m_view->setModel(m_proxy);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Stays read-only until applyColumns finds an editable column.
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAlternatingRowColors(true);
    m_view->setWordWrap(false);
    m_view->verticalHeader()->hide();
    QHeaderView *header = m_view->horizontalHeader();
    header->setHighlightSections(false);
    // Without this, enabling sorting sorts by the first column at once;
    // the grid shows the dataset's order until a title is clicked.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    m_view->setSortingEnabled(true);

    // The footer is a header view in its own strip. It is not clickable and is Fixed, so only
    // alignFooter sets its widths. Size 0 is allowed so it can match any main section, and it is
    // horizontally Ignored so it takes the strip's width rather than its own hint.
    m_footer->setObjectName(QStringLiteral("footer"));
    m_footer->setModel(m_footerModel);
    m_footer->setSectionsClickable(false);
    m_footer->setSectionResizeMode(QHeaderView::Fixed);
    m_footer->setMinimumSectionSize(0);
    m_footer->setStretchLastSection(false);
    m_footer->setHighlightSections(false);
    m_footer->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_footerStrip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_footerLayout->setContentsMargins(0, 0, 0, 0);
    m_footerLayout->addWidget(m_footer);
    // The strip is shown only by applyColumns, and only when some column declares a footer.
    m_footerStrip->hide();
    m_findBar->hide();
    setMinimumRows(DefaultMinimumRows);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Only the view stretches; the footer strip and the find bar keep their own heights.
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footerStrip);
    layout->addWidget(m_findBar);

    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { followView(current); });
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        // On an editable cell a double click edits instead.
        if (!(index.flags() & Qt::ItemIsEditable))
            activate(index);
    });
    m_view->installEventFilter(this);

    // The footer copies the header's geometry whenever it may have moved.
    header->installEventFilter(this);
    connect(header, &QHeaderView::sectionResized, this, &DataGrid::alignFooter);
    connect(header, &QHeaderView::sectionMoved, this, &DataGrid::alignFooter);
    connect(header, &QHeaderView::sectionCountChanged, this, &DataGrid::alignFooter);
    connect(header, &QHeaderView::geometriesChanged, this, &DataGrid::alignFooter);
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, &DataGrid::alignFooter);

    // A reset refits the columns as well as the footers; inserted, removed or changed rows only
    // recompute the footer texts.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::updateFooter);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::fitColumns);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &DataGrid::updateFooter);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &DataGrid::updateFooter);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &DataGrid::updateFooter);

    auto *find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, &DataGrid::showFindBar);
    connect(m_findBar, &GridFindBar::findRequested, this, [this](const QString &text, int column) {
        m_findBar->setNotFound(!findNext(text, column));
    });
    connect(m_findBar, &GridFindBar::closed, this, [this] { m_view->setFocus(Qt::OtherFocusReason); });
}

DataGrid::~DataGrid()
{
    // The view and its header are destroyed after this object stops being a
    // DataGrid, and they still emit on the way out.
    m_view->horizontalHeader()->disconnect(this);
    m_view->horizontalScrollBar()->disconnect(this);
    m_view->selectionModel()->disconnect(this);
    m_view->disconnect(this);
    m_model->disconnect(this);
}

// The model is set first so that applyColumns reads the new declarations.
void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    m_model->setColumns(columns);
    applyColumns();
}

const QList<GridColumn> &DataGrid::columns() const
{
    return m_model->columns();
}

QList<GridColumn> DataGrid::visibleColumns() const
{
    QList<GridColumn> result;
    for (const GridColumn &column : m_model->columns()) {
        if (column.visible)
            result.append(column);
    }
    return result;
}

void DataGrid::setDataSet(ClientDataSet *dataSet)
{
    // Drops the old dataset's link so it no longer moves this grid, then selects the new dataset's
    // current row at once.
    if (ClientDataSet *old = m_model->dataSet())
        disconnect(old, &ClientDataSet::currentChanged, this, nullptr);
    m_model->setDataSet(dataSet);
    if (dataSet) {
        connect(dataSet, &ClientDataSet::currentChanged, this, &DataGrid::followDataSet);
        followDataSet(dataSet->currentRow());
    }
}

ClientDataSet *DataGrid::dataSet() const
{
    return m_model->dataSet();
}

void DataGrid::applyColumns()
{
    const QList<GridColumn> &declared = m_model->columns();
    bool editable = false;
    bool footer = false;
    QList<QPair<QString, int>> findColumns;
    for (qsizetype i = 0; i < declared.size(); ++i) {
        const GridColumn &column = declared[i];
        // Declared widths are applied first; fitColumns then widens them to their content.
        m_view->setColumnWidth(int(i), column.width);
        m_view->setColumnHidden(int(i), !column.visible);
        editable = editable || column.editable;
        footer = footer || column.footer != GridFooter::None;
        // The find bar lists visible columns by caption with their model index, which findNext
        // takes as its column.
        if (column.visible)
            findColumns.append({column.caption, int(i)});
    }
    // One editable column turns on edit triggers for the whole view. Cells without
    // Qt::ItemIsEditable still do not edit, and a double click on them activates the row instead.
    m_view->setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                           | QAbstractItemView::AnyKeyPressed
                                     : QAbstractItemView::NoEditTriggers);
    m_findBar->setColumns(findColumns);
    // There is one footer section per declared column, hidden or not, so footer and header
    // sections share logical indexes.
    m_footerModel->setColumnCount(int(declared.size()));
    m_footerStrip->setVisible(footer);
    // Footer texts are set before fitting because contentWidth measures them, and alignFooter runs
    // last so the footer copies the final widths.
    updateFooter();
    fitColumns();
    fitFooterHeight();
    alignFooter();
}

// The declared widths are the least a column gets; a column is as wide as
// its caption with the sort mark, its footer and the cells measured.
void DataGrid::fitColumns()
{
    const QList<GridColumn> &declared = m_model->columns();
    for (int i = 0; i < declared.size(); ++i) {
        // Hidden columns keep their declared width.
        if (declared[i].visible)
            m_view->setColumnWidth(i, qMax(declared[i].width, contentWidth(i)));
    }
}

int DataGrid::contentWidth(int column) const
{
    const QHeaderView *header = m_view->horizontalHeader();
    QStyleOptionHeader option;
    option.initFrom(header);
    option.text = m_model->columns().at(column).caption;
    // A sort mark is always counted, so the caption is not clipped once the column is sorted.
    option.sortIndicator = QStyleOptionHeader::SortDown;
    int width = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
    width = qMax(width, m_footer->fontMetrics().horizontalAdvance(m_model->footerText(column)) + CellPadding);
    const QFontMetrics cells = m_view->fontMetrics();
    // Only the first MeasuredRows model rows are measured, in dataset order rather than sorted
    // order, and CellPadding is added to each measured text.
    const int rows = qMin(m_model->rowCount(), MeasuredRows);
    for (int row = 0; row < rows; ++row)
        width = qMax(width, cells.horizontalAdvance(m_model->displayText(row, column)) + CellPadding);
    return width;
}

void DataGrid::updateFooter()
{
    // Each section gets the model's footer text and alignment as header data, which QHeaderView
    // draws.
    for (int i = 0; i < m_footerModel->columnCount(); ++i) {
        m_footerModel->setHeaderData(i, Qt::Horizontal, m_model->footerText(i));
        m_footerModel->setHeaderData(i, Qt::Horizontal, int(m_model->alignment(i)), Qt::TextAlignmentRole);
    }
}

void DataGrid::alignFooter()
{
    const QHeaderView *header = m_view->horizontalHeader();
    // Only sections present in both views are copied, since the two counts come from different
    // models.
    const int sections = qMin(header->count(), m_footer->count());
    for (int i = 0; i < sections; ++i) {
        const bool hidden = header->isSectionHidden(i);
        if (m_footer->isSectionHidden(i) != hidden)
            m_footer->setSectionHidden(i, hidden);
        // Hidden sections keep their size.
        if (!hidden && m_footer->sectionSize(i) != header->sectionSize(i))
            m_footer->resizeSection(i, header->sectionSize(i));
        // Logical section i is moved to the visual place it has in the header.
        const int from = m_footer->visualIndex(i);
        const int to = header->visualIndex(i);
        if (from != to)
            m_footer->moveSection(from, to);
    }
    // The header sits inside the view's frame, left of the scroll bar.
    const QRect geometry = header->geometry();
    // The left margin is where the header starts inside the view, and the right margin is whatever
    // lies to its right, such as a vertical scroll bar. A view 400 wide whose header ends at x =
    // 382 leaves 400 - 382 - 1 = 17 pixels.
    m_footerLayout->setContentsMargins(geometry.left(), 0, qMax(0, m_view->width() - geometry.right() - 1), 0);
    // Follows horizontal scrolling.
    m_footer->setOffset(header->offset());
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    // An open editor takes its own Enter, so this one is never an edit.
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        // Enter and Return activate the current row and are consumed, so the view itself never
        // handles them.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            activate(m_view->currentIndex());
            return true;
        }
    }
    // A resize or move of the header widget itself also realigns the footer.
    if (watched == m_view->horizontalHeader()
        && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        alignFooter();
    }
    return QWidget::eventFilter(watched, event);
}

// The source model's row is what is passed to the dataset as its row; the proxy's sorted position
// is not.
int DataGrid::dataSetRowOf(const QModelIndex &proxyIndex) const
{
    return m_proxy->mapToSource(proxyIndex).row();
}

void DataGrid::activate(const QModelIndex &index)
{
    if (index.isValid())
        emit rowActivated(dataSetRowOf(index));
}

void DataGrid::followView(const QModelIndex &current)
{
    ClientDataSet *dataSet = m_model->dataSet();
    // While rows come and go the view moves its current row by itself;
    // the dataset says afterwards which row is current.
    if (m_following || m_model->isChanging() || !dataSet || !current.isValid())
        return;
    // The flag is set around setCurrentRow in case the dataset answers with currentChanged, which
    // would reach followDataSet and set the selection again while it is changing.
    m_following = true;
    dataSet->setCurrentRow(dataSetRowOf(current));
    m_following = false;
}

void DataGrid::followDataSet(int row)
{
    if (m_following)
        return;
    m_following = true;
    QItemSelectionModel *selection = m_view->selectionModel();
    // A negative row or one past the model clears the selection.
    if (row < 0 || row >= m_model->rowCount()) {
        selection->clear();
    } else {
        // The current column is kept. If it is invalid or hidden, the first visible column is
        // taken, or the last column when all are hidden.
        int column = m_view->currentIndex().column();
        if (column < 0 || m_view->isColumnHidden(column)) {
            column = 0;
            while (column < m_model->columnCount() - 1 && m_view->isColumnHidden(column))
                ++column;
        }
        // The dataset row is mapped through the proxy, because the view may be sorted.
        const QModelIndex index = m_proxy->mapFromSource(m_model->index(row, column));
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_view->scrollTo(index);
    }
    m_following = false;
}

QString DataGrid::footerText(int column) const
{
    return m_model->footerText(column);
}

bool DataGrid::findNext(const QString &text, int column)
{
    // Rows are proxy rows, so the search follows the order on screen.
    const int rows = m_proxy->rowCount();
    if (text.isEmpty() || rows == 0)
        return false;
    QList<int> columns;
    // A negative column means all visible columns; a column past the model finds nothing.
    if (column >= 0) {
        if (column >= m_model->columnCount())
            return false;
        columns.append(column);
    } else {
        for (int i = 0; i < m_model->columnCount(); ++i) {
            if (m_model->columns().at(i).visible)
                columns.append(i);
        }
    }
    // Starts after the current row and wraps around: with 10 rows and row 7 current, it tries rows
    // 8, 9, then 0 to 7, so the current row comes last. Every chosen column of a row is tried
    // before moving to the next row.
    const int start = m_view->currentIndex().isValid() ? m_view->currentIndex().row() + 1 : 0;
    for (int step = 0; step < rows; ++step) {
        const int row = (start + step) % rows;
        for (int candidate : std::as_const(columns)) {
            const QModelIndex index = m_proxy->index(row, candidate);
            // The match is a case-insensitive substring of the displayed text.
            if (index.data(Qt::DisplayRole).toString().contains(text, Qt::CaseInsensitive)) {
                m_view->setCurrentIndex(index);
                m_view->scrollTo(index);
                return true;
            }
        }
    }
    return false;
}

void DataGrid::showFindBar()
{
    m_findBar->open();
}

QStringList DataGrid::visibleCaptions() const
{
    QStringList captions;
    for (const GridColumn &column : m_model->columns()) {
        // A caption padded for the screen ("备注 ") reads as shown.
        if (column.visible)
            captions.append(column.caption.trimmed());
    }
    return captions;
}

// Rows come in the proxy's sorted order, each mapped back to its model row, with values from
// exportValue.
QList<QVariantList> DataGrid::visibleRowsInViewOrder() const
{
    QList<int> columns;
    for (int i = 0; i < m_model->columnCount(); ++i) {
        if (m_model->columns().at(i).visible)
            columns.append(i);
    }
    QList<QVariantList> rows;
    rows.reserve(m_proxy->rowCount());
    for (int row = 0; row < m_proxy->rowCount(); ++row) {
        const int modelRow = dataSetRowOf(m_proxy->index(row, 0));
        QVariantList values;
        values.reserve(columns.size());
        for (int column : std::as_const(columns))
            values.append(m_model->exportValue(modelRow, column));
        rows.append(values);
    }
    return rows;
}

QVariantList DataGrid::visibleFooterValues() const
{
    QVariantList values;
    bool any = false;
    for (int i = 0; i < m_model->columnCount(); ++i) {
        if (!m_model->columns().at(i).visible)
            continue;
        QVariant value = m_model->footerValue(i);
        // Text footers are trimmed, and a blank one counts as no value.
        if (value.typeId() == QMetaType::QString) {
            const QString text = value.toString().trimmed();
            value = text.isEmpty() ? QVariant() : QVariant(text);
        }
        any = any || value.isValid();
        values.append(value);
    }
    // Without any footer value there is no footer row; otherwise an empty first cell gets the
    // fixed label.
    if (!any)
        return {};
    if (!values.isEmpty() && !values.first().isValid())
        values.first() = QStringLiteral("合计");
    return values;
}

// Unlike visibleRowsInViewOrder, rows come in model order rather than sorted order, as exportText
// strings.
QList<QStringList> DataGrid::visibleRowsAsText() const
{
    QList<int> columns;
    for (int i = 0; i < m_model->columnCount(); ++i) {
        if (m_model->columns().at(i).visible)
            columns.append(i);
    }
    QList<QStringList> rows;
    rows.reserve(m_model->rowCount());
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStringList values;
        values.reserve(columns.size());
        for (int column : std::as_const(columns))
            values.append(m_model->exportText(row, column));
        rows.append(values);
    }
    return rows;
}
