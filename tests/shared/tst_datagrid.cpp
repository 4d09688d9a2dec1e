/*
 * Tests DataSetModel and DataGrid on top of ClientDataSet objects that are filled locally from
 * ResultSet values, with no server. assets() supplies three rows, and assetColumns() describes
 * eight grid columns that AssetColumn indexes: one is hidden and one names a field the rows lack.
 * The tests check the model against QAbstractItemModelTester and then its roles and display
 * formats. The grid side covers footer totals, column widths, sorting through the view's proxy
 * model, finding, current-row syncing in both directions, row activation and hidden columns. Tests
 * that click, measure or check focus show the grid first and wait for it to be exposed or active.
 */
#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTest>

#include "clientdataset.h"
#include "datagrid.h"
#include "datasetmodel.h"

using namespace Qt::StringLiterals;

namespace {

// Positions follow assetColumns() exactly. Missing is F_GONE, which assets() does not contain, and
// Memo is the hidden F_MEMO.
enum AssetColumn { Id, Name, Price, Qty, Date, Flag, Memo, Missing };

// Three assets; the quantities 10, 9, 100 sort differently as numbers and as text.
ResultSet assets()
{
    // Row A003 holds a null price, a null flag and a null memo. Its date is plain, while A002's
    // includes a time. The quantities 10, 9 and 100 give the order 9, 10, 100 as numbers but "10",
    // "100", "9" as text.
    ResultSet result;
    result.columns = {{u"N_ID"_s, u"text"_s},  {u"F_NAME"_s, u"text"_s},    {u"F_PRICE"_s, u"real"_s},
                      {u"F_QTY"_s, u"integer"_s}, {u"F_DATE"_s, u"date"_s}, {u"F_FLAG"_s, u"boolean"_s},
                      {u"F_MEMO"_s, u"text"_s}};
    result.rows = {
        {u"A001"_s, u"Desk"_s, 1200.5, qint64(10), u"2024-03-05"_s, true, u"oak"_s},
        {u"A002"_s, u"chair"_s, 300.25, qint64(9), u"2023-12-31 08:00:00"_s, false, u"secret"_s},
        {u"A003"_s, u"Lamp"_s, QVariant(), qint64(100), u"2024-01-15"_s, QVariant(), QString()},
    };
    return result;
}

QList<GridColumn> assetColumns()
{
    // Brace order is field, caption, width, a flag, format, footer kind and footer text. The
    // expected footers are "合计" for N_ID, a row count of 3 for names, a price sum of 1200.5 +
    // 300.25 = 1,500.75 (the null is skipped) and a quantity sum of 10 + 9 + 100 = 119.
    return {
        {u"N_ID"_s, u"资产编号"_s, 80, true, {}, GridFooter::Text, u"合计"_s},
        {u"F_NAME"_s, u"名称"_s, 120, true, {}, GridFooter::Count},
        {u"F_PRICE"_s, u"价格"_s, 80, true, u"#,##0.00"_s, GridFooter::Sum},
        {u"F_QTY"_s, u"数量"_s, 60, true, {}, GridFooter::Sum},
        {u"F_DATE"_s, u"购置日期"_s, 90, true, u"YYYY-MM-DD"_s},
        {u"F_FLAG"_s, u"在用"_s, 40},
        GridColumn{u"F_MEMO"_s, u"备注"_s}.hidden(),
        {u"F_GONE"_s, u"缺失"_s, 60},
    };
}

// First-column texts in the order the view shows them.
QStringList idsInViewOrder(const DataGrid &grid)
{
    // Reads the view's own model, the sorting proxy, so the result is in on-screen order.
    const QAbstractItemModel *shown = grid.view()->model();
    QStringList ids;
    for (int row = 0; row < shown->rowCount(); ++row)
        ids.append(shown->index(row, 0).data().toString());
    return ids;
}

int viewCurrentDataSetRow(const DataGrid &grid)
{
    const auto *proxy = qobject_cast<const QSortFilterProxyModel *>(grid.view()->model());
    // Maps the view's current index through the proxy to the dataset row, so that it can be
    // compared with ClientDataSet::currentRow.
    return proxy->mapToSource(grid.view()->currentIndex()).row();
}

QPoint cellCentre(const DataGrid &grid, int viewRow)
{
    // Centre of the Id cell in a view row, used as a mouse target. The row is counted in view
    // order, after any sorting.
    return grid.view()->visualRect(grid.view()->model()->index(viewRow, Id)).center();
}

void clickTitle(const DataGrid &grid, int column)
{
    QHeaderView *header = grid.view()->horizontalHeader();
    // sectionViewportPosition already accounts for horizontal scrolling, so the click lands on the
    // middle of the title wherever it is drawn.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

// Each test builds its own ClientDataSet and grid or model; nothing is shared between test
// functions.
class TestDataGrid : public QObject
{
    Q_OBJECT

private slots:
    void modelPassesTester();
    void modelRoles();
    void editableColumnWritesDataSet();
    void formats_data();
    void formats();
    void footerFollowsLocalEdits();
    void footerLinesUpWithColumns();
    void columnsFitTheirContent_data();
    void columnsFitTheirContent();
    void footerIsOneLine();
    void sortKeys_data();
    void sortKeys();
    void titleClickSortsAndCurrentRowFollows();
    void findNext();
    void findBar();
    void currentRowFollowsBothWays();
    void rowActivated();
    void hiddenColumnsStayOut();
};

void TestDataGrid::modelPassesTester()
{
    // Heap-allocated so that deleting it later checks that the model drops a destroyed dataset.
    auto *data = new ClientDataSet(nullptr, u"test"_s);
    data->load(assets());
    DataSetModel model;
    // Created before the columns and dataset are set, so every change signal from then on is
    // checked by the tester.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setColumns(assetColumns());
    model.setDataSet(data);
    QCOMPARE(model.rowCount(), 3);
    // All eight declared columns count, including the hidden one and the one the dataset lacks.
    QCOMPARE(model.columnCount(), 8);

    // After the append and deleting row 1, the rows are A001, A003, A004. The current row stays at
    // 1, which the next setValue writes to.
    data->append();
    data->setValue(u"N_ID"_s, u"A004"_s);
    data->setCurrentRow(1);
    data->deleteCurrent(); // a removal in the middle: the tester checks the neighbours
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.index(1, Id).data().toString(), u"A003"_s);
    QCOMPARE(model.index(2, Id).data().toString(), u"A004"_s);
    data->setValue(u"F_GONE"_s, u"now here"_s); // adds the field: a reset
    QCOMPARE(model.index(1, Missing).data().toString(), u"now here"_s);
    // Closing empties the model and loading refills it. After the dataset is deleted, the model
    // reports no rows and an empty cell.
    data->close();
    QCOMPARE(model.rowCount(), 0);
    data->load(assets());
    QCOMPARE(model.rowCount(), 3);
    delete data;
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.index(0, Id).data(), QVariant());
}

void TestDataGrid::modelRoles()
{
    ClientDataSet data(nullptr, u"test"_s);
    data.load(assets());
    DataSetModel model;
    model.setColumns(assetColumns());
    model.setDataSet(&data);

    // DisplayRole applies the column's "#,##0.00" format, while EditRole and RawRole both give the
    // stored double 1200.5.
    QCOMPARE(model.headerData(Price, Qt::Horizontal).toString(), u"价格"_s);
    QCOMPARE(model.index(0, Price).data().toString(), u"1,200.50"_s);
    QCOMPARE(model.index(0, Price).data(Qt::EditRole), QVariant(1200.5));
    QCOMPARE(model.index(0, Price).data(DataSetModel::RawRole), QVariant(1200.5));
    // Price is checked with its full alignment, vertical centring included. The quantity and name
    // columns are checked on the horizontal part only: numbers right, text left.
    QCOMPARE(Qt::Alignment(model.index(0, Price).data(Qt::TextAlignmentRole).toInt()),
             Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(Qt::Alignment(model.index(0, Qty).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask,
             Qt::AlignRight);
    QCOMPARE(Qt::Alignment(model.index(0, Name).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask,
             Qt::AlignLeft);
    // A field the dataset lacks shows empty cells.
    QCOMPARE(model.index(0, Missing).data().toString(), QString());
    QVERIFY(!model.index(0, Missing).data(DataSetModel::RawRole).isValid());
    // Name is not editable in assetColumns(), so its flags lack ItemIsEditable and setData refuses
    // it. valueAt(0, 1) reads F_NAME, the dataset's second column.
    QVERIFY(!(model.flags(model.index(0, Name)) & Qt::ItemIsEditable));
    QVERIFY(!model.setData(model.index(0, Name), u"Sofa"_s));
    QCOMPARE(data.valueAt(0, 1).toString(), u"Desk"_s);
}

void TestDataGrid::editableColumnWritesDataSet()
{
    ClientDataSet data(nullptr, u"test"_s);
    data.load(assets());
    QList<GridColumn> columns = assetColumns();
    // Name and Missing are both made editable, but only Name has a field behind it.
    columns[Name] = columns[Name].asEditable();
    columns[Missing] = columns[Missing].asEditable();
    DataGrid grid;
    grid.setColumns(columns);
    grid.setDataSet(&data);
    DataSetModel *model = grid.model();
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);

    QVERIFY(model->flags(model->index(1, Name)) & Qt::ItemIsEditable);
    QVERIFY(!(model->flags(model->index(1, Price)) & Qt::ItemIsEditable));
    // Nothing to write into while the field is absent.
    QVERIFY(!(model->flags(model->index(1, Missing)) & Qt::ItemIsEditable));
    QVERIFY(grid.view()->editTriggers() & QAbstractItemView::DoubleClicked);

    // Writing through the model edits dataset row 1, makes it the current row, emits one
    // dataChanged for exactly that cell and moves the view's current index with it.
    QVERIFY(model->setData(model->index(1, Name), u"Sofa"_s));
    QCOMPARE(data.currentRow(), 1);
    QCOMPARE(data.valueAt(1, 1).toString(), u"Sofa"_s);
    QCOMPARE(data.valueAt(0, 1).toString(), u"Desk"_s);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex(), model->index(1, Name));
    QCOMPARE(viewCurrentDataSetRow(grid), 1);
}

void TestDataGrid::formats_data()
{
    // Rows named X depend only on type and format. Some examples: "0" rounds 12.6 to 13, and 0.1 +
    // 0.2 shows as 0.3, not its full binary expansion. A null under "0.00" shows 0.00, while a
    // null date stays empty. A boolean shows √ for true and nothing for false or null.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("shown");

    QTest::newRow("two decimals") << u"X"_s << u"real"_s << u"0.00"_s << QVariant(12.5) << u"12.50"_s;
    QTest::newRow("whole") << u"X"_s << u"real"_s << u"0"_s << QVariant(12.6) << u"13"_s;
    QTest::newRow("grouped") << u"X"_s << u"real"_s << u"#,##0.00"_s << QVariant(1234567.891) << u"1,234,567.89"_s;
    QTest::newRow("integer unformatted") << u"X"_s << u"integer"_s << QString() << QVariant(qint64(42)) << u"42"_s;
    QTest::newRow("real shortest") << u"X"_s << u"real"_s << QString() << QVariant(0.1 + 0.2) << u"0.3"_s;
    QTest::newRow("number in a text column") << u"X"_s << u"text"_s << u"0.00"_s << QVariant(u"7.5"_s) << u"7.50"_s;
    QTest::newRow("text under a number format") << u"X"_s << u"text"_s << u"0.00"_s << QVariant(u"n/a"_s) << u"n/a"_s;
    QTest::newRow("date of a date time") << u"X"_s << u"date"_s << u"YYYY-MM-DD"_s << QVariant(u"2024-03-05 14:30:00"_s)
                                         << u"2024-03-05"_s;
    QTest::newRow("date time of a date") << u"X"_s << u"date"_s << u"YYYY-MM-DD HH:NN:SS"_s << QVariant(u"2024-03-05"_s)
                                         << u"2024-03-05 00:00:00"_s;
    QTest::newRow("slashed date") << u"X"_s << u"date"_s << u"YYYY-MM-DD"_s << QVariant(u"2024/3/5"_s) << u"2024-03-05"_s;
    QTest::newRow("null number under two decimals") << u"X"_s << u"real"_s << u"0.00"_s << QVariant() << u"0.00"_s;
    QTest::newRow("null date") << u"X"_s << u"date"_s << u"YYYY-MM-DD"_s << QVariant() << QString();
    QTest::newRow("true") << u"X"_s << u"boolean"_s << QString() << QVariant(true) << u"√"_s;
    QTest::newRow("false") << u"X"_s << u"boolean"_s << QString() << QVariant(false) << QString();
    QTest::newRow("null boolean") << u"X"_s << u"boolean"_s << QString() << QVariant() << QString();

    // Amounts: one form wherever they are shown, declared or known by column.
    QTest::newRow("amount, whole") << u"F_PRICE"_s << u"real"_s << QString() << QVariant(5600.0) << u"5,600.00"_s;
    QTest::newRow("amount, one decimal") << u"F_PRICE"_s << u"real"_s << QString() << QVariant(8800.5) << u"8,800.50"_s;
    QTest::newRow("amount, small") << u"F_BY_MONEY"_s << u"real"_s << QString() << QVariant(450.0) << u"450.00"_s;
    QTest::newRow("amount, grouped") << u"F_WX_MONEY"_s << u"real"_s << QString() << QVariant(12345.67) << u"12,345.67"_s;
    QTest::newRow("amount, millions") << u"F_PRICE"_s << u"real"_s << QString() << QVariant(1234567.891)
                                      << u"1,234,567.89"_s;
    // With no format, an empty amount shows 0.00, and -0.001 rounds to 0.00 without a minus sign.
    QTest::newRow("amount, empty") << u"F_PRICE"_s << u"real"_s << QString() << QVariant() << u"0.00"_s;
    QTest::newRow("amount, negative balance") << u"F_ZJ_Y_MONEY"_s << u"real"_s << QString() << QVariant(-1234.5)
                                              << u"-1,234.50"_s;
    QTest::newRow("amount, rounds to nothing") << u"F_ZJ_Y_MONEY"_s << u"real"_s << QString() << QVariant(-0.001)
                                               << u"0.00"_s;
    QTest::newRow("amount under #,##0.00, as text") << u"X"_s << u"text"_s << u"#,##0.00"_s << QVariant(u"1200.50"_s)
                                                    << u"1,200.50"_s;
    // Text columns with these amount names are formatted as amounts when their text reads as one.
    // "¥1,200.5" becomes 1,200.50, while "12,5元x" does not parse and is shown as typed.
    QTest::newRow("fee kept as text") << u"N_JC_MONEY"_s << u"text"_s << QString() << QVariant(u"450"_s) << u"450.00"_s;
    QTest::newRow("fee kept as text, empty") << u"N_JC_Z_MONEY"_s << u"text"_s << QString() << QVariant(u""_s)
                                             << u"0.00"_s;
    QTest::newRow("fee typed with decorations") << u"N_JC_Z_MONEY"_s << u"text"_s << QString() << QVariant(u"¥1,200.5"_s)
                                                << u"1,200.50"_s;
    QTest::newRow("fee that is no amount stays") << u"N_JC_Z_MONEY"_s << u"text"_s << QString()
                                                 << QVariant(u"12,5元x"_s) << u"12,5元x"_s;
    QTest::newRow("valuation kept as text") << u"N_PRICE"_s << u"text"_s << QString() << QVariant(u"3000"_s)
                                            << u"3,000.00"_s;
    // An integer F_ column and a text F_ column show plainly, so the name prefix alone is not
    // enough to make an amount.
    QTest::newRow("quantity is no amount") << u"F_YK_NUM"_s << u"integer"_s << QString() << QVariant(qint64(-2))
                                           << u"-2"_s;
    QTest::newRow("text F_ column is no amount") << u"F_NAME"_s << u"text"_s << QString() << QVariant(u"5600"_s)
                                                 << u"5600"_s;
}

void TestDataGrid::formats()
{
    QFETCH(QString, field);
    QFETCH(QString, type);
    QFETCH(QString, format);
    QFETCH(QVariant, value);
    QFETCH(QString, shown);

    ClientDataSet data(nullptr, u"test"_s);
    // Braces build a ResultSet of one column (name, type) and one row holding only value.
    data.load({{{field, type}}, {{value}}});
    DataSetModel model;
    model.setColumns({{field, u"X"_s, 80, true, format}});
    model.setDataSet(&data);
    QCOMPARE(model.index(0, 0).data().toString(), shown);
    // Whatever the display, RawRole must return the stored value unchanged.
    QCOMPARE(model.index(0, 0).data(DataSetModel::RawRole), value);
}

void TestDataGrid::footerFollowsLocalEdits()
{
    ClientDataSet data(nullptr, u"test"_s);
    data.load(assets());
    DataGrid grid;
    grid.setColumns(assetColumns());
    grid.setDataSet(&data);
    const QHeaderView *footer = grid.findChild<QHeaderView *>(u"footer"_s);
    QVERIFY(footer);
    // Reads what the footer strip actually shows, not just what footerText computes.
    const auto shown = [&](int column) { return footer->model()->headerData(column, Qt::Horizontal).toString(); };

    QCOMPARE(grid.footerText(Id), u"合计"_s);
    QCOMPARE(grid.footerText(Name), u"3"_s);
    QCOMPARE(grid.footerText(Price), u"1,500.75"_s);
    QCOMPARE(grid.footerText(Qty), u"119"_s);
    QCOMPARE(grid.footerText(Date), QString());

    // The appended row adds 99.25 and 1: price 1500.75 + 99.25 = 1,600.00, quantity 120. Count
    // becomes 4 although the new row's F_NAME is null.
    data.append();
    data.setValue(u"F_PRICE"_s, 99.25);
    data.setValue(u"F_QTY"_s, qint64(1));
    QCOMPARE(grid.footerText(Name), u"4"_s);
    QCOMPARE(grid.footerText(Price), u"1,600.00"_s);
    QCOMPARE(grid.footerText(Qty), u"120"_s);
    QCOMPARE(shown(Price), u"1,600.00"_s);

    data.setCurrentRow(0);
    // Deleting A001 removes 1200.5 and 10: price 1600.00 - 1200.50 = 399.50, quantity 120 - 10 =
    // 110, count 3.
    data.deleteCurrent();
    QCOMPARE(grid.footerText(Name), u"3"_s);
    QCOMPARE(grid.footerText(Price), u"399.50"_s);
    QCOMPARE(grid.footerText(Qty), u"110"_s);
    QCOMPARE(shown(Name), u"3"_s);
    QCOMPARE(shown(Qty), u"110"_s);
    QCOMPARE(shown(Id), u"合计"_s);
}

void TestDataGrid::footerLinesUpWithColumns()
{
    ClientDataSet data(nullptr, u"test"_s);
    data.load(assets());
    DataGrid grid;
    grid.setColumns(assetColumns());
    grid.setDataSet(&data);
    // The grid is narrower than its columns, so the view can scroll sideways. Name is then widened
    // and the view scrolled to its far end, which gives the header a nonzero offset that the
    // footer has to follow.
    grid.resize(260, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    QHeaderView *header = grid.view()->horizontalHeader();
    const QHeaderView *footer = grid.findChild<QHeaderView *>(u"footer"_s);
    QVERIFY(footer->isVisible());
    QCOMPARE(header->sectionSize(Name), 120);
    header->resizeSection(Name, 150);
    grid.view()->horizontalScrollBar()->setValue(grid.view()->horizontalScrollBar()->maximum());
    QVERIFY(header->offset() > 0);

    const auto left = [&](const QHeaderView *strip, int column) {
        // Left edge of a section in grid coordinates, so that two strips sitting in different
        // widgets can be compared.
        return strip->mapTo(&grid, QPoint(strip->sectionViewportPosition(column), 0)).x();
    };
    for (int column = 0; column < header->count(); ++column) {
        QCOMPARE(footer->isSectionHidden(column), header->isSectionHidden(column));
        if (header->isSectionHidden(column))
            continue;
        QCOMPARE(footer->sectionSize(column), header->sectionSize(column));
        QCOMPARE(left(footer, column), left(header, column));
    }
    QVERIFY(footer->isSectionHidden(Memo));
}

void TestDataGrid::columnsFitTheirContent_data()
{
    // Most declared widths are smaller than the content, so the grid has to widen the column. In
    // "declared width is the least", 150 already exceeds the content and must be kept. The amounts
    // sum to 1234567.5 + 8765432.25 = 9,999,999.75, a footer wider than either cell. "no rows"
    // leaves only the caption and footer to fit.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("declared");
    QTest::addColumn<QVariantList>("values");
    QTest::newRow("asset numbers") << u"资产编号"_s << 60
                                   << QVariantList{u"ZCXX20261213001"_s, u"ZCXX20261213002"_s};
    QTest::newRow("a long header") << u"维修开始日期"_s << 40 << QVariantList{u"2026-12-13"_s};
    QTest::newRow("declared width is the least") << u"状态"_s << 150 << QVariantList{u"使用中"_s};
    QTest::newRow("amounts and their sum") << u"购买价格"_s << 50 << QVariantList{1234567.5, 8765432.25};
    QTest::newRow("no rows") << u"备注"_s << 30 << QVariantList{};
}

// Every visible cell, the caption with its sort mark and the footer fit in
// their column; a declared width is kept as the least.
void TestDataGrid::columnsFitTheirContent()
{
    QFETCH(QString, caption);
    QFETCH(int, declared);
    QFETCH(QVariantList, values);
    // A double first value selects F_PRICE, which is formatted as an amount and gets a Sum footer.
    // Anything else, including no rows, selects N_TEXT with a text footer.
    const bool numbers = !values.isEmpty() && values.first().typeId() == QMetaType::Double;
    ResultSet result;
    result.columns = {{numbers ? u"F_PRICE"_s : u"N_TEXT"_s, numbers ? u"real"_s : u"text"_s}};
    for (const QVariant &value : values)
        result.rows.append({value});
    ClientDataSet data(nullptr, u"test"_s);
    data.load(result);
    DataGrid grid;
    GridColumn column{result.columns.first().name, caption, declared};
    grid.setColumns({numbers ? column.withFooter(GridFooter::Sum) : column.withFooter(GridFooter::Text, u" 合计："_s)});
    grid.setDataSet(&data);
    grid.view()->sortByColumn(0, Qt::AscendingOrder); // the sort mark takes room too
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    const int width = grid.view()->columnWidth(0);
    QVERIFY(width >= declared);
    const QFontMetrics cells = grid.view()->fontMetrics();
    for (int row = 0; row < grid.model()->rowCount(); ++row) {
        const QString shown = grid.model()->displayText(row, 0);
        // Each cell's shown text plus a 6-pixel margin has to fit in the width.
        QVERIFY2(width >= cells.horizontalAdvance(shown) + 6, qPrintable(shown));
    }
    QHeaderView *header = grid.view()->horizontalHeader();
    QStyleOptionHeader option;
    option.initFrom(header);
    option.text = caption;
    option.sortIndicator = QStyleOptionHeader::SortDown;
    // Size the current style needs for a header section with this caption and a sort indicator.
    const QSize needed = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header);
    QVERIFY2(width >= needed.width(), qPrintable(QString::number(width) + u" < " + QString::number(needed.width())));
    const QHeaderView *footer = grid.findChild<QHeaderView *>(u"footer"_s);
    QVERIFY(width >= footer->fontMetrics().horizontalAdvance(grid.footerText(0)) + 6);
}

// The footer is one line of text high, however tall the grid.
void TestDataGrid::footerIsOneLine()
{
    ClientDataSet data(nullptr, u"test"_s);
    data.load(assets());
    DataGrid grid;
    grid.setColumns(assetColumns());
    grid.setDataSet(&data);
    grid.resize(500, 700);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const QHeaderView *footer = grid.findChild<QHeaderView *>(u"footer"_s);
    QVERIFY(footer->isVisible());
    // Height between one and two text lines, although the grid is 700 pixels tall. The footer's
    // parent is exactly as tall as the footer, so no extra space is added around it.
    const int line = footer->fontMetrics().height();
    QVERIFY2(footer->height() <= line * 2, qPrintable(QString::number(footer->height())));
    QVERIFY(footer->height() >= line);
    QCOMPARE(footer->parentWidget()->height(), footer->height());
}

void TestDataGrid::sortKeys_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QStringList>("ascending");

    // Integers sort as numbers, not as text. Text under format "0" also sorts numerically. Dates
    // written in mixed forms sort by time. Nulls come last in ascending order, and plain text
    // sorts alphabetically. Expected strings are the displayed forms, such as "-1" and "2.5" for
    // reals.
    QTest::newRow("integers") << u"integer"_s << QString() << QVariantList{qint64(10), qint64(9), qint64(100)}
                              << QStringList{u"9"_s, u"10"_s, u"100"_s};
    QTest::newRow("reals") << u"real"_s << QString() << QVariantList{2.5, 10.0, -1.0}
                           << QStringList{u"-1"_s, u"2.5"_s, u"10"_s};
    QTest::newRow("numbers held as text") << u"text"_s << u"0"_s << QVariantList{u"10"_s, u"9"_s}
                                          << QStringList{u"9"_s, u"10"_s};
    QTest::newRow("dates") << u"date"_s << QString()
                           << QVariantList{u"2024/1/10"_s, u"2023-12-31 08:00:00"_s, u"2024/1/9"_s}
                           << QStringList{u"2023-12-31 08:00:00"_s, u"2024/1/9"_s, u"2024/1/10"_s};
    QTest::newRow("nulls last") << u"integer"_s << QString() << QVariantList{QVariant(), qint64(3), qint64(1)}
                                << QStringList{u"1"_s, u"3"_s, QString()};
    QTest::newRow("text") << u"text"_s << QString() << QVariantList{u"pear"_s, u"apple"_s, u"fig"_s}
                          << QStringList{u"apple"_s, u"fig"_s, u"pear"_s};
}

void TestDataGrid::sortKeys()
{
    QFETCH(QString, type);
    QFETCH(QString, format);
    QFETCH(QVariantList, values);
    QFETCH(QStringList, ascending);

    ResultSet result;
    result.columns = {{u"X"_s, type}};
    for (const QVariant &value : values)
        result.rows.append({value});
    ClientDataSet data(nullptr, u"test"_s);
    data.load(result);
    DataGrid grid;
    grid.setColumns({{u"X"_s, u"X"_s, 80, true, format}});
    grid.setDataSet(&data);

    // Sorting through the view reorders the proxy. The one column is column 0, so idsInViewOrder
    // reads the sorted values.
    grid.view()->sortByColumn(0, Qt::AscendingOrder);
    QCOMPARE(idsInViewOrder(grid), ascending);
}

void TestDataGrid::titleClickSortsAndCurrentRowFollows()
{
    ClientDataSet data(nullptr, u"test"_s);
    data.load(assets());
    DataGrid grid;
    grid.setColumns(assetColumns());
    grid.setDataSet(&data);
    grid.resize(700, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    // Unsorted until a title is clicked.
    QCOMPARE(idsInViewOrder(grid), (QStringList{u"A001"_s, u"A002"_s, u"A003"_s}));

    // The first click sorts ascending by quantity (9, 10, 100): A002, A001, A003. The second click
    // reverses this to A003, A001, A002.
    clickTitle(grid, Qty);
    QCOMPARE(grid.view()->horizontalHeader()->sortIndicatorSection(), int(Qty));
    QVERIFY(grid.view()->horizontalHeader()->isSortIndicatorShown());
    QCOMPARE(idsInViewOrder(grid), (QStringList{u"A002"_s, u"A001"_s, u"A003"_s}));
    QCOMPARE(data.currentRow(), 0); // sorting moves no current row
    QCOMPARE(viewCurrentDataSetRow(grid), 0);

    clickTitle(grid, Qty);
    QCOMPARE(idsInViewOrder(grid), (QStringList{u"A003"_s, u"A001"_s, u"A002"_s}));

    // With the descending order, view row 0 is A003 (dataset row 2) and view row 2 is A002
    // (dataset row 1). Each click sets the dataset's current row through the proxy mapping.
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, cellCentre(grid, 0));
    QCOMPARE(data.currentRow(), 2);
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, cellCentre(grid, 2));
    QCOMPARE(data.currentRow(), 1);
    QCOMPARE(data.text(u"N_ID"_s), u"A002"_s);
}

void TestDataGrid::findNext()
{
    ClientDataSet data(nullptr, u"test"_s);
    data.load(assets());
    DataGrid grid;
    grid.setColumns(assetColumns());
    grid.setDataSet(&data);

    // Matching ignores case. The search starts after the current row: from row 2, "a00" wraps to
    // row 0 and then goes on to row 1.
    QVERIFY(grid.findNext(u"LAMP"_s));
    QCOMPARE(data.currentRow(), 2);
    QVERIFY(grid.findNext(u"a00"_s)); // wraps around
    QCOMPARE(data.currentRow(), 0);
    QVERIFY(grid.findNext(u"a00"_s));
    QCOMPARE(data.currentRow(), 1);

    // Hidden columns are not searched; a miss leaves the row alone.
    QVERIFY(!grid.findNext(u"secret"_s));
    QCOMPARE(data.currentRow(), 1);
    // An empty search text finds nothing.
    QVERIFY(!grid.findNext(QString()));

    // One column only, matched on the shown text.
    QVERIFY(!grid.findNext(u"1,200"_s, Name));
    // The match is on the displayed "1,200.50", not on the raw 1200.5.
    QVERIFY(grid.findNext(u"1,200"_s, Price));
    QCOMPARE(data.currentRow(), 0);
    QVERIFY(grid.findNext(u"desk"_s, Name)); // the only match is the current row
    QCOMPARE(data.currentRow(), 0);

    // "Next" follows the order on screen, not the dataset's.
    grid.view()->sortByColumn(Qty, Qt::AscendingOrder); // A002, A001, A003
    data.setCurrentRow(1);
    QVERIFY(grid.findNext(u"a00"_s));
    QCOMPARE(data.currentRow(), 0);
    QVERIFY(grid.findNext(u"a00"_s));
    QCOMPARE(data.currentRow(), 2);
}

void TestDataGrid::findBar()
{
    ClientDataSet data(nullptr, u"test"_s);
    data.load(assets());
    DataGrid grid;
    grid.setColumns(assetColumns());
    grid.setDataSet(&data);
    grid.show();
    grid.activateWindow();
    // The window has to be active for the focus check on the find text below.
    QVERIFY(QTest::qWaitForWindowActive(&grid));
    grid.view()->setFocus();

    auto *text = grid.findChild<QLineEdit *>(u"findText"_s);
    auto *column = grid.findChild<QComboBox *>(u"findColumn"_s);
    auto *status = grid.findChild<QLabel *>(u"findStatus"_s);
    QVERIFY(text && column && status);
    QVERIFY(!text->isVisible());

    // Ctrl+F in the view opens the bar and moves focus to the text field.
    QTest::keyClick(grid.view(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(text->isVisible());
    QVERIFY(text->hasFocus());
    QStringList choices;
    for (int i = 0; i < column->count(); ++i)
        choices.append(column->itemText(i));
    // An all-columns entry comes first, followed by the caption of every column that is not
    // hidden. That includes F_GONE but not the hidden 备注.
    QCOMPARE(choices, (QStringList{u"全部列"_s, u"资产编号"_s, u"名称"_s, u"价格"_s, u"数量"_s, u"购置日期"_s,
                                   u"在用"_s, u"缺失"_s}));

    QTest::keyClicks(text, u"lamp"_s);
    QTest::mouseClick(grid.findChild<QPushButton *>(u"findNext"_s), Qt::LeftButton);
    QCOMPARE(data.currentRow(), 2);

    // Restricted to 数量, "a00" matches nothing.
    text->clear();
    QTest::keyClicks(text, u"a00"_s);
    column->setCurrentIndex(column->findText(u"数量"_s));
    // Return searches like the button does. Nothing matches in 数量, so the row stays at 2 and the
    // status label reports the miss.
    QTest::keyClick(text, Qt::Key_Return);
    QCOMPARE(data.currentRow(), 2);
    QCOMPARE(status->text(), u"未找到"_s);

    // Escape hides the bar again.
    QTest::keyClick(text, Qt::Key_Escape);
    QVERIFY(!text->isVisible());
}

void TestDataGrid::currentRowFollowsBothWays()
{
    ClientDataSet data(nullptr, u"test"_s);
    data.load(assets());
    DataGrid grid;
    grid.setColumns(assetColumns());
    grid.setDataSet(&data);
    grid.resize(700, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QItemSelectionModel *selection = grid.view()->selectionModel();
    // Returns the dataset row of the view's current index only while exactly one row is selected,
    // and -1 otherwise.
    const auto selectedRow = [&] {
        const QModelIndexList rows = selection->selectedRows();
        return rows.size() == 1 ? viewCurrentDataSetRow(grid) : -1;
    };
    // Right after showing, the first row is both current and selected.
    QCOMPARE(selectedRow(), 0);

    data.setCurrentRow(2);
    QCOMPARE(selectedRow(), 2);
    data.first();
    QCOMPARE(selectedRow(), 0);

    // A click and the Down key move the dataset; changes made in the dataset move the selection.
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, cellCentre(grid, 1));
    QCOMPARE(data.currentRow(), 1);
    QTest::keyClick(grid.view(), Qt::Key_Down);
    QCOMPARE(data.currentRow(), 2);

    // The appended row, index 3, becomes selected.
    data.append();
    QCOMPARE(selectedRow(), 3);

    // The dataset alone decides where a delete leaves the current row.
    data.setCurrentRow(1);
    QSignalSpy moved(&data, &ClientDataSet::currentChanged);
    data.deleteCurrent();
    QCOMPARE(moved.size(), 1);
    QCOMPARE(data.currentRow(), 1);
    QCOMPARE(data.text(u"N_ID"_s), u"A003"_s);
    QCOMPARE(selectedRow(), 1);

    // A reload starts on the first row again.
    data.setCurrentRow(2);
    // Loading new rows returns to row 0, even though row 2 was current.
    data.load(assets());
    QCOMPARE(selectedRow(), 0);
}

void TestDataGrid::rowActivated()
{
    ClientDataSet data(nullptr, u"test"_s);
    data.load(assets());
    DataGrid grid;
    grid.setColumns(assetColumns());
    grid.setDataSet(&data);
    grid.resize(700, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Sorted by descending quantity, view row 0 is dataset row 2, and the signal carries the
    // dataset row.
    grid.view()->sortByColumn(Qty, Qt::DescendingOrder); // A003, A001, A002
    QSignalSpy activated(&grid, &DataGrid::rowActivated);

    // A real double click: the first press, then the double-click event.
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, cellCentre(grid, 0));
    QTest::mouseDClick(grid.view()->viewport(), Qt::LeftButton, {}, cellCentre(grid, 0));
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.takeFirst().at(0).toInt(), 2);

    data.setCurrentRow(1);
    // Return on the current row emits the signal with that dataset row.
    QTest::keyClick(grid.view(), Qt::Key_Return);
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.takeFirst().at(0).toInt(), 1);
}

void TestDataGrid::hiddenColumnsStayOut()
{
    ClientDataSet data(nullptr, u"test"_s);
    data.load(assets());
    DataGrid grid;
    grid.setColumns(assetColumns());
    grid.setDataSet(&data);
    grid.view()->sortByColumn(Qty, Qt::AscendingOrder);

    const QStringList captions{u"资产编号"_s, u"名称"_s, u"价格"_s, u"数量"_s, u"购置日期"_s, u"在用"_s, u"缺失"_s};
    // The seven captions leave out the hidden 备注, while columns() still lists all eight.
    QCOMPARE(grid.visibleCaptions(), captions);
    QCOMPARE(grid.visibleColumns().size(), captions.size());
    QCOMPARE(grid.columns().size(), 8);

    // Plain values in dataset order, whatever the view's sort.
    const QList<QStringList> rows = grid.visibleRowsAsText();
    QCOMPARE(rows.size(), 3);
    // Yes/no as the grid shows it, not True/False.
    QCOMPARE(rows[0], (QStringList{u"A001"_s, u"Desk"_s, u"1200.5"_s, u"10"_s, u"2024-03-05"_s, u"√"_s, QString()}));
    QCOMPARE(rows[1], (QStringList{u"A002"_s, u"chair"_s, u"300.25"_s, u"9"_s, u"2023-12-31 08:00:00"_s,
                                   QString(), QString()}));
    // Row 2's null price gives an empty string.
    QCOMPARE(rows[2][2], QString());

    QVERIFY(grid.view()->isColumnHidden(Memo));
    // Price keeps its declared 80-pixel width.
    QCOMPARE(grid.view()->columnWidth(Price), 80);
    data.load(assets()); // a reload keeps the column hidden
    QVERIFY(grid.view()->isColumnHidden(Memo));
    QVERIFY(!grid.view()->isColumnHidden(Missing));
}

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
