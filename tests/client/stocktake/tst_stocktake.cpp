// The stock-take screen, its scan counting and its query against a real server.
#include <QtTest>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>

#include "clientdataset.h"
#include "clientfixture.h"
#include "datagrid.h"
#include "datasetmodel.h"
#include "environment.h"
#include "excelexport.h"
#include "help.h"
#include "pickeredit.h"
#include "pickers.h"
#include "printmenu.h"
#include "printtemplates.h"
#include "phoneclient.h"
#include "scancounter.h"
#include "sqlroutines.h"
#include "stocktakelines.h"
#include "tfrmdatamodule.h"
#include "tfrmgdzcpandian.h"
#include "tfrmgdzcpandianqry.h"

namespace {

// Tests the stock-take screen and its query screen against a started server with the phones' web
// page enabled. Assets are written into T_ENTERPRISE through the account set connection, a new
// stock-take gets its lines once its department is set, and the tests then count by typing, by
// scanning or by phone. Saves, deletes and reloads are checked against the tables T_ZC_PD,
// T_ZC_PD_DATA and T_ZC_PD_SCAN, and several tests change those tables on another connection to
// set up conflicts. Asset's fields go in brace initialization in the order key, three type levels,
// department, then state, lending and barcode.
struct Asset
{
    QString key;
    QString top, second, third, department;
    // State and lending default to values that keep an asset in the book count; tests override
    // them to vary it.
    QString state = QStringLiteral("使用中");
    QString lending = QStringLiteral("未借出");
    QString barcode = {};
};

} // namespace

class TestStockTake : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void bookCountsFollowTheAssetState_data();
    void bookCountsFollowTheAssetState();
    void groupsOfADepartment();
    void everyColumnIsInView();
    void differenceShownAndStored_data();
    void differenceShownAndStored();
    void countsAreWholeNumbers();
    void manyLinesKeepTheirOrder();
    void typeChainChoosesByPosition();
    void scanCounting_data();
    void scanCounting();
    void failedSaveKeepsTheLines();
    void modifyingADeletedStockTakeWritesNothing();
    void raceCountsOfTheFirstSaveStay_data();
    void raceCountsOfTheFirstSaveStay();
    void scopeChangeAsksBeforeDroppingCounts_data();
    void scopeChangeAsksBeforeDroppingCounts();
    void deleteRemovesLinesAndScans();
    void phoneScansShowAfterRefresh();
    void closingWithUnsavedCountsAsks();
    void sheetPrintsLinesAndScans();
    void queryOpensTheChosenStockTake();
    void queryFilters();
    void queryExportsEvenWhenEmpty();

private:
    // Rows the test starts from, written by the administrator.
    void setUp(const QString &sql);
    void addAsset(const Asset &asset);
    QList<QVariantList> rows(const QString &sql);
    // A new stock-take over one department.
    std::unique_ptr<TFrmGDZCPanDian> newStockTake(const QString &department);
    std::unique_ptr<ClientFixture> m_fixture;
};

void TestStockTake::init()
{
    // Each test function gets a fresh server and database.
    m_fixture = std::make_unique<ClientFixture>();
    // With the phones' page: their scans meet the screen's.
    QVERIFY(m_fixture->start({QStringLiteral("--web-port"), QStringLiteral("0")}));
    // A clerk with the stock-take's rights only.
    m_fixture->logInAsClerk({19, 31});
    // The query's default range ends today; lines carry the server's date.
    environment::setToday([] { return QDate::currentDate(); });
    // The pickers are cleared before and after each test, so nothing chosen in one test reaches
    // the next.
    pickers::clear();
}

void TestStockTake::cleanup()
{
    pickers::clear();
    m_fixture.reset();
}

void TestStockTake::setUp(const QString &sql)
{
    // One statement on the account set connection; no result is read.
    m_fixture->server.connectToAccountSet()->exec(QStringLiteral("DataSetProvider1"), sql);
}

void TestStockTake::addAsset(const Asset &a)
{
    // Every value is quoted, so an empty QString writes an empty string, not NULL; the last column
    // always gets the same fixed text.
    setUp(
            QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_LB_ID, N_ZL_ID, N_XL_ID, N_BUMEN, N_STATE, N_JIECHU, "
                           "N_TX_NUM, N_BAOGUANYUN) values ('%1', '%1', '%2', '%3', '%4', '%5', '%6', '%7', '%8', '张三')")
                .arg(a.key, a.top, a.second, a.third, a.department, a.state, a.lending, a.barcode));
}

QList<QVariantList> TestStockTake::rows(const QString &sql)
{
    auto client = m_fixture->server.connectToAccountSet();
    // Rows of a select as lists of column values; tests read counts as value(0).value(0), which
    // gives 0 when nothing comes back.
    return client->open(QStringLiteral("DataSetProvider1"), sql).rows;
}

std::unique_ptr<TFrmGDZCPanDian> TestStockTake::newStockTake(const QString &department)
{
    auto screen = std::make_unique<TFrmGDZCPanDian>();
    // startNew opens a new, unsaved stock-take; setting the department is what builds its lines.
    screen->startNew();
    screen->EditBM->setText(department);
    return screen;
}

void TestStockTake::bookCountsFollowTheAssetState_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("lending");
    QTest::addColumn<int>("book"); // of the group holding two assets in use besides
    // ZC1 and ZC2 are in use, so the book count is 2 plus the varying third asset; of the states
    // listed, disposed and deleted drop out, while lent, idle, pending and repaired ones count.
    QTest::newRow("in use") << "使用中" << "未借出" << 3;
    QTest::newRow("not in use") << "未使用" << "未借出" << 3;
    QTest::newRow("lent") << "使用中" << "已借出" << 3;
    QTest::newRow("change pending") << "变更中" << "未借出" << 3;
    QTest::newRow("disposal pending") << "清理中" << "未借出" << 3;
    QTest::newRow("under repair") << "维修中" << "未借出" << 3;
    QTest::newRow("disposed") << "清理完成" << "未借出" << 2;
    QTest::newRow("deleted") << "已删除" << "未借出" << 2;
}

void TestStockTake::bookCountsFollowTheAssetState()
{
    QFETCH(QString, state);
    QFETCH(QString, lending);
    QFETCH(int, book);
    addAsset({QStringLiteral("ZC1"), QStringLiteral("电子"), QStringLiteral("电脑"), QStringLiteral("笔记本"), QStringLiteral("财务部")});
    addAsset({QStringLiteral("ZC2"), QStringLiteral("电子"), QStringLiteral("电脑"), QStringLiteral("笔记本"), QStringLiteral("财务部")});
    addAsset({QStringLiteral("ZC3"), QStringLiteral("电子"), QStringLiteral("电脑"), QStringLiteral("笔记本"), QStringLiteral("财务部"),
              state, lending});
    auto screen = newStockTake(QStringLiteral("财务部"));
    QCOMPARE(screen->lines()->count(), 1);
    const stocktakesql::Line line = screen->lines()->line(0);
    QCOMPARE(line.book.toInt(), book);
    // A new line starts with its actual count equal to its book count.
    QCOMPARE(line.actual.toInt(), book);
}

// At the size the screen opens with, both lists show all their columns
// (盈亏数量 and 备注; 扫描结果) without scrolling.
void TestStockTake::everyColumnIsInView()
{
    // Long values, so the check covers wide cells.
    addAsset({QStringLiteral("ZCXX20261213001"), QStringLiteral("电子设备"), QStringLiteral("计算机"), QStringLiteral("笔记本"),
              QStringLiteral("财务部"), QStringLiteral("使用中"), QStringLiteral("未借出"), QStringLiteral("6901234567892")});
    auto screen = newStockTake(QStringLiteral("财务部"));
    screen->show();
    // Column widths are final once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
    for (DataGrid *grid : {screen->DBGridEhPDM, screen->DBGridScan}) {
        const QHeaderView *header = grid->view()->horizontalHeader();
        QVERIFY(grid->isVisible());
        // The header's full length must fit the viewport, so there is no horizontal scrolling; the
        // message gives both widths.
        QVERIFY2(header->length() <= grid->view()->viewport()->width(),
                 qPrintable(QString::number(header->length()) + u" > " + QString::number(grid->view()->viewport()->width())));
    }
}

void TestStockTake::groupsOfADepartment()
{
    // Three computers and one furniture item in 财务部, plus one furniture item in another department
    // that the scope must leave out.
    for (int i = 1; i <= 3; ++i)
        addAsset({QStringLiteral("ZC%1").arg(i), QStringLiteral("电子"), QStringLiteral("电脑"), QString(), QStringLiteral("财务部")});
    addAsset({QStringLiteral("ZC4"), QStringLiteral("家具"), QStringLiteral("桌椅"), QString(), QStringLiteral("财务部")});
    addAsset({QStringLiteral("ZC5"), QStringLiteral("家具"), QStringLiteral("桌椅"), QString(), QStringLiteral("行政部")});
    auto screen = newStockTake(QStringLiteral("财务部"));
    QCOMPARE(screen->lines()->count(), 2);
    const int computers = screen->lines()->rowOf(QStringLiteral("电子"), QStringLiteral("电脑"), QString(), QStringLiteral("财务部"));
    const int furniture = screen->lines()->rowOf(QStringLiteral("家具"), QStringLiteral("桌椅"), QString(), QStringLiteral("财务部"));
    QVERIFY(computers >= 0 && furniture >= 0);
    QCOMPARE(screen->lines()->line(computers).book.toInt(), 3);
    QCOMPARE(screen->lines()->line(furniture).book.toInt(), 1);
    // Footers: column 0 the caption, column 1 the number of lines, 2, and column 5 the book total,
    // 3 + 1 = 4.
    QCOMPARE(screen->DBGridEhPDM->footerText(0), QStringLiteral(" 合计："));
    QCOMPARE(screen->DBGridEhPDM->footerText(1), QStringLiteral("2"));
    QCOMPARE(screen->DBGridEhPDM->footerText(5), QStringLiteral("4"));

    // Typed counts go with a change of scope; a stock-take saved without
    // lines has only its header.
    screen->lines()->setActual(0, 1);
    screen->EditBM->setText(QStringLiteral("行政部"));
    // After the scope change the single line is the 行政部 furniture line.
    QCOMPARE(screen->lines()->count(), 1);
    QCOMPARE(screen->lines()->line(0).actual.toInt(), 1);
    QCOMPARE(screen->lines()->line(0).top, QStringLiteral("家具"));

    // A second stock-take saved with no department has no lines; the first screen was never saved,
    // so one header exists.
    auto empty = std::make_unique<TFrmGDZCPanDian>();
    empty->startNew();
    empty->ToolBtnSave->click();
    QCOMPARE(rows(QStringLiteral("select count(*) from T_ZC_PD")).value(0).value(0).toInt(), 1);
    QCOMPARE(rows(QStringLiteral("select count(*) from T_ZC_PD_DATA")).value(0).value(0).toInt(), 0);
}

void TestStockTake::differenceShownAndStored_data()
{
    QTest::addColumn<QVariant>("actual"); // as the grid's editor gives it
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QVariant>("storedActual");
    QTest::addColumn<int>("storedDifference");
    // Three assets give a book count of 3, and the difference is actual minus book: 2 - 3 = -1; an
    // empty actual is taken as 0 for the difference, -3, but stays NULL in the database.
    QTest::newRow("shortage") << QVariant(2) << "-1" << QVariant(2.0) << -1;
    QTest::newRow("as booked") << QVariant(3) << "0" << QVariant(3.0) << 0;
    QTest::newRow("surplus") << QVariant(5) << "2" << QVariant(5.0) << 2;
    QTest::newRow("none found") << QVariant(0) << "-3" << QVariant(0.0) << -3;
    QTest::newRow("empty") << QVariant() << "-3" << QVariant() << -3;
}

void TestStockTake::differenceShownAndStored()
{
    QFETCH(QVariant, actual);
    QFETCH(QString, shown);
    QFETCH(QVariant, storedActual);
    QFETCH(int, storedDifference);
    for (int i = 1; i <= 3; ++i)
        addAsset({QStringLiteral("ZC%1").arg(i), QStringLiteral("电子"), QStringLiteral("电脑"), QString(), QStringLiteral("财务部")});
    auto screen = newStockTake(QStringLiteral("财务部"));
    QAbstractItemModel *model = screen->DBGridEhPDM->view()->model();
    // Written through the model as the grid's editor would; column 6 holds the actual, column 7
    // the difference.
    QVERIFY(model->setData(model->index(0, 6), actual));
    QCOMPARE(model->index(0, 7).data().toString(), shown);
    QCOMPARE(screen->DBGridEhPDM->footerText(7), shown);
    screen->ToolBtnSave->click();
    QVERIFY(!screen->isEditing());
    const QList<QVariantList> stored = rows(QStringLiteral("select I_ZM_NUM, I_SJ_NUM, F_YK_NUM, N_PD_DATA_ID from T_ZC_PD_DATA"));
    QCOMPARE(stored.size(), 1);
    // Book and actual come back as doubles, the difference as an integer, and the first line's id
    // is "1".
    QCOMPARE(stored[0], QVariantList({3.0, storedActual, storedDifference, QStringLiteral("1")}));
    // Shown again from the database, the same difference.
    QCOMPARE(screen->DBGridEhPDM->view()->model()->index(0, 7).data().toString(), shown);
}

void TestStockTake::countsAreWholeNumbers()
{
    addAsset({QStringLiteral("ZC1"), QStringLiteral("电子"), QString(), QString(), QStringLiteral("财务部")});
    auto screen = newStockTake(QStringLiteral("财务部"));
    QTableView *view = screen->DBGridEhPDM->view();
    const QModelIndex cell = view->model()->index(0, 6);
    view->setCurrentIndex(cell);
    view->edit(cell);
    // findChild takes the first QLineEdit under the view, here the open cell editor.
    auto *editor = view->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->clear();
    QTest::keyClicks(editor, QStringLiteral("-1.5x7"));
    // The minus sign, the point and the letter are dropped, so "-1.5x7" becomes "157".
    QCOMPARE(editor->text(), QStringLiteral("157"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(screen->lines()->line(0).actual.toLongLong(), 157); // the view commits on its next turn
    QCOMPARE(screen->lines()->line(0).book.toLongLong(), 1);
}

void TestStockTake::manyLinesKeepTheirOrder()
{
    // More lines than one insert statement takes, numbered past "10".
    QStringList values;
    // 250 assets, each in its own department 部门000 to 部门249, zero-padded so text order and number
    // order agree.
    for (int i = 0; i < 250; ++i)
        values.append(QStringLiteral("('ZC%1', 'ZC%1', '电子', '部门%2', '使用中', '未借出')").arg(i).arg(i, 3, 10, QLatin1Char('0')));
    setUp( QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_LB_ID, N_BUMEN, N_STATE, N_JIECHU) values ")
                                         + values.join(u','));
    // Opening on one department and then clearing it widens the scope to all departments, giving
    // one line of book 1 per asset.
    auto screen = newStockTake(QStringLiteral("部门000"));
    screen->EditBM->setText(QString());
    QCOMPARE(screen->lines()->count(), 250);
    screen->ToolBtnSave->click();
    QCOMPARE(rows(QStringLiteral("select count(*), min(I_ZM_NUM), max(I_ZM_NUM) from T_ZC_PD_DATA")).value(0),
             QVariantList({250, 1.0, 1.0}));
    ClientDataSet *shown = screen->ADOQueryPDM;
    QCOMPARE(shown->recordCount(), 250);
    for (int row = 0; row < shown->recordCount(); ++row) {
        // Line ids follow row order as numbers: row 9 has "10", which a text sort would put before
        // "2".
        QCOMPARE(shown->valueAt(row, shown->fieldIndex(QStringLiteral("N_PD_DATA_ID"))).toString(), QString::number(row + 1));
        QCOMPARE(screen->lines()->line(row).department, QStringLiteral("部门%1").arg(row, 3, 10, QLatin1Char('0')));
    }
}

void TestStockTake::typeChainChoosesByPosition()
{
    // 电子 and 家具 have parent 0 and form the top level; 电脑 sits under 电子, and 笔记本 under 电脑.
    setUp( QStringLiteral("insert into T_ZC_TYPE(N_TYPE_ID, N_TYPE_Z_ID, N_TYPE_F_ID, N_TYPE_CODE) values('1','1','0','电子')"));
    setUp( QStringLiteral("insert into T_ZC_TYPE(N_TYPE_ID, N_TYPE_Z_ID, N_TYPE_F_ID, N_TYPE_CODE) values('2','2','1','电脑')"));
    setUp( QStringLiteral("insert into T_ZC_TYPE(N_TYPE_ID, N_TYPE_Z_ID, N_TYPE_F_ID, N_TYPE_CODE) values('3','3','2','笔记本')"));
    setUp( QStringLiteral("insert into T_ZC_TYPE(N_TYPE_ID, N_TYPE_Z_ID, N_TYPE_F_ID, N_TYPE_CODE) values('4','4','0','家具')"));
    TFrmGDZCPanDian screen;
    screen.startNew();
    // At first only the two top-level types are offered, and the levels below stay empty.
    QCOMPARE(screen.ComboBoxLeiB->count(), 2);
    QCOMPARE(screen.ComboBoxZLei->count(), 0);
    // A typed name that is no item chooses nothing.
    screen.ComboBoxLeiB->setEditText(QStringLiteral("电"));
    QCOMPARE(screen.ComboBoxZLei->count(), 0);
    // Index 0 is 电子, which fills the second level with its one child.
    screen.ComboBoxLeiB->setCurrentIndex(0);
    QCOMPARE(screen.ComboBoxZLei->count(), 1);
    screen.ComboBoxZLei->setCurrentIndex(0);
    QCOMPARE(screen.ComboBoxXLei->count(), 1);
    screen.ComboBoxXLei->setCurrentIndex(0);
    QCOMPARE(screen.ComboBoxXLei->currentText(), QStringLiteral("笔记本"));
    // Another category empties both levels below.
    screen.ComboBoxLeiB->setCurrentIndex(1);
    QCOMPARE(screen.ComboBoxZLei->count(), 0);
    QCOMPARE(screen.ComboBoxZLei->currentText(), QString());
    QCOMPARE(screen.ComboBoxXLei->count(), 0);
    QCOMPARE(screen.ComboBoxXLei->currentText(), QString());
}

void TestStockTake::scanCounting_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QList<int>>("actuals");   // of the lines 电脑 / 桌椅
    QTest::addColumn<QStringList>("listed");   // scan results in order
    QTest::addColumn<QString>("lastSaid");
    // The actuals are those of the 电脑 line, then the 桌椅 line.
    QTest::newRow("in scope") << QStringList{QStringLiteral("B1")} << QList<int>{1, 0}
                              << QStringList{ScanCounter::Counted} << QStringLiteral("ZC1：已计数");
    QTest::newRow("two of a group") << QStringList{QStringLiteral("B1"), QStringLiteral("B2")} << QList<int>{2, 0}
                                    << QStringList{ScanCounter::Counted, ScanCounter::Counted} << QStringLiteral("ZC2：已计数");
    QTest::newRow("twice") << QStringList{QStringLiteral("B1"), QStringLiteral("B1")} << QList<int>{1, 0}
                           << QStringList{ScanCounter::Counted} << QStringLiteral("ZC1 已扫描过，不再计数");
    QTest::newRow("barcode then asset number") << QStringList{QStringLiteral("B3"), QStringLiteral("ZC3")} << QList<int>{0, 1}
                                               << QStringList{ScanCounter::Counted} << QStringLiteral("ZC3 已扫描过，不再计数");
    QTest::newRow("out of scope") << QStringList{QStringLiteral("B4")} << QList<int>{0, 0}
                                  << QStringList{ScanCounter::OutOfScope} << QStringLiteral("ZC4：不在盘点范围");
    QTest::newRow("unknown") << QStringList{QStringLiteral("NOPE")} << QList<int>{0, 0}
                             << QStringList{ScanCounter::Unknown} << QStringLiteral("NOPE：无此资产");
    QTest::newRow("disposed") << QStringList{QStringLiteral("B5")} << QList<int>{0, 0}
                              << QStringList{ScanCounter::Disposed} << QStringLiteral("ZC5：已清理完成，不计数");
    QTest::newRow("deleted") << QStringList{QStringLiteral("B6")} << QList<int>{0, 0}
                             << QStringList{ScanCounter::Deleted} << QStringLiteral("ZC6：已删除，不计数");
}

void TestStockTake::scanCounting()
{
    QFETCH(QStringList, codes);
    QFETCH(QList<int>, actuals);
    QFETCH(QStringList, listed);
    QFETCH(QString, lastSaid);
    const QString top = QStringLiteral("电子"), dept = QStringLiteral("财务部");
    // In scope 财务部: ZC1 and the lent ZC2 under 电脑, ZC3 under repair under 桌椅; ZC4 is in another
    // department, and ZC5 and ZC6 are disposed and deleted, so 电脑 books 2 and 桌椅 1.
    addAsset({QStringLiteral("ZC1"), top, QStringLiteral("电脑"), {}, dept, QStringLiteral("使用中"), QStringLiteral("未借出"), QStringLiteral("B1")});
    addAsset({QStringLiteral("ZC2"), top, QStringLiteral("电脑"), {}, dept, QStringLiteral("使用中"), QStringLiteral("已借出"), QStringLiteral("B2")});
    addAsset({QStringLiteral("ZC3"), top, QStringLiteral("桌椅"), {}, dept, QStringLiteral("维修中"), QStringLiteral("未借出"), QStringLiteral("B3")});
    addAsset({QStringLiteral("ZC4"), top, QStringLiteral("电脑"), {}, QStringLiteral("行政部"), QStringLiteral("使用中"), QStringLiteral("未借出"), QStringLiteral("B4")});
    addAsset({QStringLiteral("ZC5"), top, QStringLiteral("电脑"), {}, dept, QStringLiteral("清理完成"), QStringLiteral("未借出"), QStringLiteral("B5")});
    addAsset({QStringLiteral("ZC6"), top, QStringLiteral("电脑"), {}, dept, QStringLiteral("已删除"), QStringLiteral("未借出"), QStringLiteral("B6")});
    auto screen = newStockTake(dept);
    QCOMPARE(screen->lines()->count(), 2);
    for (const QString &code : codes) {
        screen->EditScan->setText(code);
        QTest::keyClick(screen->EditScan, Qt::Key_Return);
    }
    // The first scan asks before it starts the counts from zero.
    QCOMPARE(m_fixture->prompt.texts(),
             QStringList{QStringLiteral("扫描盘点将从零开始逐件计数，各行的实际数量先清零，确定开始吗？")});
    // The label shows the outcome of the last code, and the field is cleared for the next one.
    QCOMPARE(screen->LabelScan->text(), lastSaid);
    QCOMPARE(screen->EditScan->text(), QString());
    // The same checks run on this screen and on a second one opened from the database, so counts
    // and scan list must survive the save.
    const auto check = [&](TFrmGDZCPanDian &shown) {
        const int computers = shown.lines()->rowOf(top, QStringLiteral("电脑"), QString(), dept);
        const int furniture = shown.lines()->rowOf(top, QStringLiteral("桌椅"), QString(), dept);
        QVERIFY(computers >= 0 && furniture >= 0);
        QCOMPARE(shown.lines()->line(computers).actual.toInt(), actuals[0]);
        QCOMPARE(shown.lines()->line(furniture).actual.toInt(), actuals[1]);
        QStringList results;
        for (int i = 0; i < shown.scans()->count(); ++i)
            results.append(shown.scans()->scan(i).result);
        QCOMPARE(results, listed);
    };
    check(*screen);
    screen->ToolBtnSave->click();
    QVERIFY(!screen->isEditing());
    // One stored scan per listed result: a repeated code, or the barcode then the asset number,
    // adds no second row.
    QCOMPARE(rows(QStringLiteral("select count(*) from T_ZC_PD_SCAN")).value(0).value(0).toInt(), listed.size());

    TFrmGDZCPanDian again;
    QVERIFY(again.openAt(screen->key()));
    check(again);
}

// Scans from a phone show on 刷新 and stay through the workstation's own
// save; a workstation that began changing the stock-take before them cannot
// overwrite them.
void TestStockTake::phoneScansShowAfterRefresh()
{
    const QString dept = QStringLiteral("财务部");
    addAsset({QStringLiteral("ZC1"), QStringLiteral("电子"), QStringLiteral("电脑"), {}, dept, QStringLiteral("使用中"),
              QStringLiteral("未借出"), QStringLiteral("B1")});
    addAsset({QStringLiteral("ZC2"), QStringLiteral("电子"), QStringLiteral("电脑"), {}, QStringLiteral("行政部"),
              QStringLiteral("使用中"), QStringLiteral("未借出"), QStringLiteral("B2")});
    auto screen = newStockTake(dept);
    screen->ToolBtnSave->click();
    QVERIFY(!screen->isEditing());
    // The second screen opens the saved stock-take and enters modify before the phone scans, so it
    // holds the older state.
    auto editing = std::make_unique<TFrmGDZCPanDian>();
    QVERIFY(editing->openAt(screen->key()));
    editing->ToolBtnMod->click();

    PhoneClient phone(PhoneClient::webPort(m_fixture->server));
    QCOMPARE(phone.signIn(QStringLiteral("clerk"), QStringLiteral("pw")).status, 200);
    // Each phone scan carries its own id; B2 is in 行政部, outside the scope, so it is listed but not
    // counted.
    QCOMPARE(phone.scan(screen->key(), QStringLiteral("B1"), QStringLiteral("phone-scan-1")).status, 200);
    QCOMPARE(phone.scan(screen->key(), QStringLiteral("B2"), QStringLiteral("phone-scan-2")).status, 200);

    QVERIFY(screen->ToolBtnRefresh->isEnabled());
    // Refresh reads the phone scans into this screen, and ZC1 raises the line's actual to 1.
    screen->ToolBtnRefresh->click();
    QCOMPARE(screen->lines()->line(0).actual.toInt(), 1);
    QCOMPARE(screen->scans()->count(), 2);
    QCOMPARE(screen->scans()->scan(0).result, ScanCounter::Counted);
    QCOMPARE(screen->scans()->scan(1).result, ScanCounter::OutOfScope);
    QCOMPARE(screen->LabelScan->text(), QStringLiteral("已刷新：共 2 条扫描记录"));
    // Printed as the workstation's own scans are.
    QTemporaryDir folder;
    // Printing reads its template from a report folder under the layout root, so the template is
    // copied into a temporary folder and the root is reset right after the render.
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("report")));
    QVERIFY(QFile::copy(QStringLiteral(REPORT_DIR "/GDZCPanDian.html"), folder.filePath(QStringLiteral("report/GDZCPanDian.html"))));
    setLayoutRoot(folder.path());
    QString error;
    QTextDocument sheet;
    sheet.setHtml(screen->printMenu()->render(&error));
    setLayoutRoot(QString());
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString printed = sheet.toPlainText().simplified();
    QVERIFY2(printed.contains(QStringLiteral("附录：扫描清单（共 2 条）")), qPrintable(printed));
    QVERIFY2(printed.contains(QStringLiteral("1 B1 ZC1 电脑 财务部 已计数")), qPrintable(printed));

    // Its own save keeps them, with their ids: sent again, they count once.
    screen->ToolBtnMod->click();
    screen->ToolBtnSave->click();
    QVERIFY(m_fixture->prompt.messages.isEmpty());
    // The phone's scan ids survive the workstation's save, in scan order.
    QCOMPARE(rows(QStringLiteral("select N_SCAN_UID from T_ZC_PD_SCAN order by I_SCAN_NO")),
             (QList<QVariantList>{{QStringLiteral("phone-scan-1")}, {QStringLiteral("phone-scan-2")}}));
    const PhoneClient::Reply again = phone.scan(screen->key(), QStringLiteral("B1"), QStringLiteral("phone-scan-1"));
    // phone-scan-1 sent again is recognised by its id and answered with again set, and the stored
    // actual stays 1.
    QCOMPARE(again.body.value(QStringLiteral("again")).toBool(), true);
    QCOMPARE(rows(QStringLiteral("select I_SJ_NUM from T_ZC_PD_DATA")).value(0).value(0).toInt(), 1);

    // The other screen loaded the stock-take before the phone counted.
    editing->ToolBtnSave->click();
    // The editing screen loaded before the phone scans, so its save is refused and both scans
    // stay.
    QCOMPARE(m_fixture->prompt.lastText(), QStringLiteral("该单据已被其他用户修改或处理，请刷新后重试！"));
    QCOMPARE(rows(QStringLiteral("select count(*) from T_ZC_PD_SCAN")).value(0).value(0).toInt(), 2);
}

void TestStockTake::failedSaveKeepsTheLines()
{
    // Two assets with the same type chain and department make one line with book count 2.
    for (int i = 1; i <= 2; ++i)
        addAsset({QStringLiteral("ZC%1").arg(i), QStringLiteral("电子"), QString(), QString(), QStringLiteral("财务部")});
    auto screen = newStockTake(QStringLiteral("财务部"));
    screen->lines()->setActual(0, 7);
    screen->MemoBZ->setPlainText(QStringLiteral("年末盘点"));
    // Another workstation took the key meanwhile.
    auto other = m_fixture->server.connectToAccountSet();
    other->exec(QStringLiteral("DataSetProvider1"),
                QStringLiteral("insert into T_ZC_PD (N_PD_ID, N_PD_M_ID) values ('%1', 'x')").arg(screen->key()));
    screen->ToolBtnSave->click();
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("新增数据，保存失败！")});
    // After the failure the screen stays in editing with its typed count and note, and no line row
    // was written.
    QVERIFY(screen->isEditing());
    QCOMPARE(screen->lines()->count(), 1);
    QCOMPARE(screen->lines()->line(0).actual.toInt(), 7);
    QCOMPARE(screen->MemoBZ->toPlainText(), QStringLiteral("年末盘点"));
    QCOMPARE(rows(QStringLiteral("select count(*) from T_ZC_PD_DATA")).value(0).value(0).toInt(), 0);
}

void TestStockTake::modifyingADeletedStockTakeWritesNothing()
{
    addAsset({QStringLiteral("ZC1"), QStringLiteral("电子"), QString(), QString(), QStringLiteral("财务部"),
              QStringLiteral("使用中"), QStringLiteral("未借出"), QStringLiteral("B1")});
    auto screen = newStockTake(QStringLiteral("财务部"));
    // Saved, then modified with a scan of B1 and a typed 4.
    screen->ToolBtnSave->click();
    screen->ToolBtnMod->click();
    screen->EditScan->setText(QStringLiteral("B1"));
    QTest::keyClick(screen->EditScan, Qt::Key_Return);
    screen->lines()->setActual(0, 4);
    auto other = m_fixture->server.connectToAccountSet();
    // Lines go before the header on the other connection.
    other->exec(QStringLiteral("DataSetProvider1"), QStringLiteral("delete from T_ZC_PD_DATA"));
    other->exec(QStringLiteral("DataSetProvider1"), QStringLiteral("delete from T_ZC_PD"));
    screen->ToolBtnSave->click();
    // The save reports the deletion and writes nothing back: no lines, scans or header, while the
    // screen keeps its count of 4.
    QCOMPARE(m_fixture->prompt.lastText(), QStringLiteral("该单据已被其他用户删除！"));
    QVERIFY(screen->isEditing());
    QCOMPARE(screen->lines()->line(0).actual.toInt(), 4);
    QCOMPARE(rows(QStringLiteral("select count(*) from T_ZC_PD_DATA")).value(0).value(0).toInt(), 0);
    QCOMPARE(rows(QStringLiteral("select count(*) from T_ZC_PD_SCAN")).value(0).value(0).toInt(), 0);
    QCOMPARE(rows(QStringLiteral("select count(*) from T_ZC_PD")).value(0).value(0).toInt(), 0);
}

void TestStockTake::raceCountsOfTheFirstSaveStay_data()
{
    QTest::addColumn<bool>("deleting"); // the late workstation deletes, else saves its counts
    QTest::newRow("save after a save") << false;
    QTest::newRow("delete after a save") << true;
}

// Two workstations count one stock-take; the one that read it before the
// other saved changes nothing, and the first one's counts stay.
void TestStockTake::raceCountsOfTheFirstSaveStay()
{
    QFETCH(bool, deleting);
    // ZC1 alone gives one line with book and actual count 1.
    addAsset({QStringLiteral("ZC1"), QStringLiteral("电子"), QString(), QString(), QStringLiteral("财务部")});
    QString key;
    {
        // Made and saved in its own scope; only its key is kept.
        auto made = newStockTake(QStringLiteral("财务部"));
        made->ToolBtnSave->click();
        key = made->key();
    }
    // late reads the stock-take first, and in the saving case also enters modify and types 7.
    TFrmGDZCPanDian late;
    QVERIFY(late.openAt(key));
    if (!deleting) {
        late.ToolBtnMod->click();
        late.lines()->setActual(0, 7);
    }
    {
        // first opens after late, saves 5 and must meet no message.
        TFrmGDZCPanDian first;
        QVERIFY(first.openAt(key));
        first.ToolBtnMod->click();
        first.lines()->setActual(0, 5);
        first.ToolBtnSave->click();
    }
    QVERIFY2(m_fixture->prompt.messages.isEmpty(), qPrintable(m_fixture->prompt.lastText()));

    (deleting ? late.ToolBtnDel : late.ToolBtnSave)->click();
    QCOMPARE(m_fixture->prompt.lastText(), QStringLiteral("该单据已被其他用户修改或处理，请刷新后重试！"));
    QCOMPARE(rows(QStringLiteral("select count(*) from T_ZC_PD")).value(0).value(0).toInt(), 1);
    QCOMPARE(rows(QStringLiteral("select I_SJ_NUM from T_ZC_PD_DATA")), QList<QVariantList>({{5.0}}));
    if (deleting) {
        // After the refused delete late shows the stored 5, not the 1 it had read.
        QCOMPARE(late.lines()->line(0).actual.toInt(), 5);
        return;
    }
    QVERIFY(late.isEditing());
    // After the refused save late stays in editing with its typed 7.
    QCOMPARE(late.lines()->line(0).actual.toInt(), 7);
    // "取消" shows the counts as stored now.
    late.ToolBtnCancel->click();
    QCOMPARE(late.lines()->line(0).actual.toInt(), 5);
}

void TestStockTake::scopeChangeAsksBeforeDroppingCounts_data()
{
    QTest::addColumn<QString>("counted"); // "", "typed" or "scanned"
    QTest::addColumn<bool>("agree");
    QTest::newRow("nothing counted: no question") << "" << false;
    QTest::newRow("typed, kept") << "typed" << false;
    QTest::newRow("typed, dropped") << "typed" << true;
    QTest::newRow("scanned, kept") << "scanned" << false;
    QTest::newRow("scanned, dropped") << "scanned" << true;
}

// A new department would replace the lines and the scans: asked first.
void TestStockTake::scopeChangeAsksBeforeDroppingCounts()
{
    QFETCH(QString, counted);
    QFETCH(bool, agree);
    addAsset({QStringLiteral("ZC1"), QStringLiteral("电子"), QString(), QString(), QStringLiteral("财务部"),
              QStringLiteral("使用中"), QStringLiteral("未借出"), QStringLiteral("B1")});
    addAsset({QStringLiteral("ZC2"), QStringLiteral("家具"), QString(), QString(), QStringLiteral("行政部")});
    auto screen = newStockTake(QStringLiteral("财务部"));
    // Counts are either typed on the first line or come from scanning B1.
    if (counted == u"typed") {
        screen->lines()->setActual(0, 4);
    } else if (counted == u"scanned") {
        screen->EditScan->setText(QStringLiteral("B1"));
        QTest::keyClick(screen->EditScan, Qt::Key_Return);
    }
    // Messages from counting, such as the scan's own question, are cleared so only the scope
    // question is checked; the answer list holds the reply to it.
    m_fixture->prompt.messages.clear();
    m_fixture->prompt.answers = {agree ? QMessageBox::Yes : QMessageBox::No};
    screen->EditBM->setText(QStringLiteral("行政部"));

    const bool asked = !counted.isEmpty();
    QCOMPARE(m_fixture->prompt.texts(),
             asked ? QStringList{QStringLiteral("更改盘点范围将清除已录入的实际数量和扫描记录，确定吗？")} : QStringList());
    // Declined after typing keeps 财务部 with its line and the 4; declined after scanning also keeps
    // the scan list; an agreed or unasked change gives the 行政部 line and no scans.
    const bool replaced = !asked || agree;
    QCOMPARE(screen->EditBM->text(), replaced ? QStringLiteral("行政部") : QStringLiteral("财务部"));
    QCOMPARE(screen->lines()->count(), 1);
    QCOMPARE(screen->lines()->line(0).department, replaced ? QStringLiteral("行政部") : QStringLiteral("财务部"));
    QCOMPARE(screen->scans()->isEmpty(), replaced || counted != u"scanned");
    if (!replaced && counted == u"typed")
        QCOMPARE(screen->lines()->line(0).actual.toInt(), 4);
}

void TestStockTake::deleteRemovesLinesAndScans()
{
    addAsset({QStringLiteral("ZC1"), QStringLiteral("电子"), QString(), QString(), QStringLiteral("财务部"),
              QStringLiteral("使用中"), QStringLiteral("未借出"), QStringLiteral("B1")});
    // The first stock-take has a scan of B1 and the second none, so two line rows exist before the
    // delete.
    auto first = newStockTake(QStringLiteral("财务部"));
    first->EditScan->setText(QStringLiteral("B1"));
    QTest::keyClick(first->EditScan, Qt::Key_Return);
    first->ToolBtnSave->click();
    const QString firstKey = first->key();
    auto second = newStockTake(QStringLiteral("财务部"));
    second->ToolBtnSave->click();
    QCOMPARE(rows(QStringLiteral("select count(*) from T_ZC_PD_DATA")).value(0).value(0).toInt(), 2);

    QVERIFY(first->openAt(firstKey));
    m_fixture->prompt.messages.clear();
    // The first confirmation is answered No and nothing is deleted; the second click asks the same
    // question and deletes.
    m_fixture->prompt.answers = {QMessageBox::No};
    first->ToolBtnDel->click();
    QCOMPARE(rows(QStringLiteral("select count(*) from T_ZC_PD")).value(0).value(0).toInt(), 2);
    first->ToolBtnDel->click();
    QCOMPARE(m_fixture->prompt.texts(), QStringList(2, QStringLiteral("确定删除该固定盘点单吗！")));
    // Only the second stock-take's line remains, and the first one's scan is gone with it.
    QCOMPARE(rows(QStringLiteral("select N_PD_ID_FK from T_ZC_PD_DATA")), QList<QVariantList>{{second->key()}});
    QCOMPARE(rows(QStringLiteral("select count(*) from T_ZC_PD_SCAN")).value(0).value(0).toInt(), 0);
    QCOMPARE(first->key(), second->key()); // the first remaining one is shown
}

void TestStockTake::closingWithUnsavedCountsAsks()
{
    addAsset({QStringLiteral("ZC1"), QStringLiteral("电子"), QString(), QString(), QStringLiteral("财务部")});
    auto screen = newStockTake(QStringLiteral("财务部"));
    screen->show();
    // An unsaved new stock-take asks on close, and answering No keeps it open.
    m_fixture->prompt.answers = {QMessageBox::No};
    QVERIFY(!screen->close());
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("当前单据信息未保存，确定要关闭吗?")});
    screen->ToolBtnSave->click();
    m_fixture->prompt.messages.clear();
    QVERIFY(screen->close()); // browse state: nothing to ask
    QVERIFY(m_fixture->prompt.messages.isEmpty());
}

void TestStockTake::sheetPrintsLinesAndScans()
{
    // Two 电脑 assets in 财务部, only ZC1 with a barcode.
    addAsset({QStringLiteral("ZC1"), QStringLiteral("电子"), QStringLiteral("电脑"), QString(), QStringLiteral("财务部"),
              QStringLiteral("使用中"), QStringLiteral("未借出"), QStringLiteral("B1")});
    addAsset({QStringLiteral("ZC2"), QStringLiteral("电子"), QStringLiteral("电脑"), QString(), QStringLiteral("财务部")});
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("report")));
    QVERIFY(QFile::copy(QStringLiteral(REPORT_DIR "/GDZCPanDian.html"), folder.filePath(QStringLiteral("report/GDZCPanDian.html"))));
    setLayoutRoot(folder.path());
    const auto plain = [](const QString &html) {
        QTextDocument document;
        document.setHtml(html);
        return document.toPlainText().simplified();
    };
    auto screen = newStockTake(QStringLiteral("财务部"));
    screen->ToolBtnSave->click();
    QString error;
    QString sheet = plain(screen->printMenu()->render(&error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(sheet.contains(QStringLiteral("盘点单号：") + screen->key()), qPrintable(sheet));
    // The sheet line: number 1, type chain, department, book 2, actual 2, difference 0; without
    // scans no appendix is printed.
    QVERIFY2(sheet.contains(QStringLiteral("1 电子 电脑 财务部 2 2 0")), qPrintable(sheet));
    QVERIFY(!sheet.contains(QStringLiteral("附录")));
    // The QR code in its corner opens this stock-take on a phone.
    const QString html = screen->printMenu()->render(&error);
    const QString address = QStringLiteral("https://127.0.0.1:2443/?pd=") + screen->key();
    QVERIFY2(sheet.contains(QStringLiteral("手机扫码盘点：") + address), qPrintable(sheet));
    const QRegularExpressionMatch png = QRegularExpression(QStringLiteral("src=\"data:image/png;base64,([A-Za-z0-9+/=]+)\""))
                                            .match(html);
    QVERIFY(png.hasMatch());
    QTemporaryDir images;
    const QString file = images.filePath(QStringLiteral("qr.png"));
    // The image is decoded, saved and read back with the zbarimg tool, whose raw output must equal
    // the address the sheet prints as text.
    QVERIFY(QImage::fromData(QByteArray::fromBase64(png.captured(1).toLatin1()), "PNG").save(file));
    QProcess zbarimg;
    zbarimg.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    QVERIFY(zbarimg.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(zbarimg.readAllStandardOutput()).trimmed(), address);

    screen->ToolBtnMod->click();
    // The scan starts the counts from zero, so the totals become book 2, actual 1, difference -1,
    // and the appendix lists the scan.
    screen->EditScan->setText(QStringLiteral("B1"));
    QTest::keyClick(screen->EditScan, Qt::Key_Return);
    screen->ToolBtnSave->click();
    sheet = plain(screen->printMenu()->render(&error));
    QVERIFY2(sheet.contains(QStringLiteral("合计：1 行 2 1 -1")), qPrintable(sheet));
    QVERIFY2(sheet.contains(QStringLiteral("附录：扫描清单（共 1 条）")), qPrintable(sheet));
    QVERIFY2(sheet.contains(QStringLiteral("1 B1 ZC1 电脑 财务部 已计数")), qPrintable(sheet));

    m_fixture->prompt.messages.clear();
    // restoreDefault asks first and confirms afterwards; both texts are checked in order.
    screen->printMenu()->restoreDefault();
    QCOMPARE(m_fixture->prompt.texts(), QStringList({QStringLiteral("确定要恢复默认打印格式吗?"),
                                                     QStringLiteral("成功恢复了默认打印格式！")}));
    setLayoutRoot(QString());
    // Both screens' help pages exist under their topics.
    for (int topic : {1110, 1123}) {
        // Help topic paths use backslashes, turned into slashes before checking that the file
        // exists under the help folder.
        const QString page = QStringLiteral(HELP_DIR "/") + helpTopicPath(topic).replace(u'\\', u'/');
        QVERIFY2(QFile::exists(page), qPrintable(page));
    }
}

void TestStockTake::queryOpensTheChosenStockTake()
{
    addAsset({QStringLiteral("ZC1"), QStringLiteral("电子"), QString(), QString(), QStringLiteral("财务部")});
    addAsset({QStringLiteral("ZC2"), QStringLiteral("家具"), QString(), QString(), QStringLiteral("行政部")});
    auto first = newStockTake(QStringLiteral("财务部"));
    first->ToolBtnSave->click();
    auto second = newStockTake(QStringLiteral("行政部"));
    second->ToolBtnSave->click();

    TFrmGDZCPanDianQry query;
    query.start();
    QCOMPARE(query.ADOQryTotal->recordCount(), 2);
    // locate makes the second stock-take the current record, which the bill button opens.
    QVERIFY(query.ADOQryTotal->locate(QStringLiteral("N_PD_ID"), second->key()));
    QString shownKey, shownDepartment;
    // The screen opens as a modal dialog, so a zero timer, run inside its event loop, records what
    // it shows and closes it, which lets the click return.
    QTimer::singleShot(0, this, [&] {
        auto *screen = qobject_cast<TFrmGDZCPanDian *>(QApplication::activeModalWidget());
        if (!screen)
            return;
        shownKey = screen->key();
        shownDepartment = screen->EditBM->text();
        screen->close();
    });
    query.ToolBtnBill->click();
    QCOMPARE(shownKey, second->key());
    QCOMPARE(shownDepartment, QStringLiteral("行政部"));
    // The query stays on the same record afterwards.
    QCOMPARE(query.ADOQryTotal->text(QStringLiteral("N_PD_ID")), second->key());

    // Deleted on another workstation: said, nothing opened, list refreshed.
    auto other = m_fixture->server.connectToAccountSet();
    // Only the header is deleted on the other connection.
    other->exec(QStringLiteral("DataSetProvider1"), QStringLiteral("delete from T_ZC_PD where N_PD_ID = '%1'").arg(second->key()));
    shownKey.clear();
    QTimer::singleShot(0, this, [&] {
        if (auto *screen = qobject_cast<TFrmGDZCPanDian *>(QApplication::activeModalWidget())) {
            shownKey = screen->key();
            screen->close();
        }
    });
    query.ToolBtnBill->click();
    // The bill button reports the missing stock-take, opens no screen and re-reads the list, which
    // drops to 1.
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("该单据已不存在！")});
    QVERIFY(shownKey.isEmpty());
    QCOMPARE(query.ADOQryTotal->recordCount(), 1);
}

void TestStockTake::queryFilters()
{
    addAsset({QStringLiteral("ZC1"), QStringLiteral("电子"), QString(), QString(), QStringLiteral("财务部")});
    addAsset({QStringLiteral("ZC2"), QStringLiteral("家具"), QStringLiteral("桌椅"), QString(), QStringLiteral("行政部")});
    // A wider stock-take over every department (lines come with a change of scope).
    auto all = newStockTake(QStringLiteral("财务部"));
    // Clearing the department widens the scope to all, giving two lines: 电子 in 财务部 and 家具/桌椅 in
    // 行政部.
    all->EditBM->setText(QString());
    // The stock-taker's name contains an apostrophe, so the filter on it below must quote it.
    all->EditPDR->setText(QStringLiteral("O'Neil"));
    all->ToolBtnSave->click();
    TFrmGDZCPanDianQry query;
    query.start();
    // The query lists lines, two for the one saved stock-take.
    QCOMPARE(query.ADOQryTotal->recordCount(), 2);
    query.EditBM->setText(QStringLiteral("行政部"));
    query.ToolBtnQry->click();
    QCOMPARE(query.ADOQryTotal->recordCount(), 1);
    QCOMPARE(query.ADOQryTotal->text(QStringLiteral("N_TYPE_ID2")), QStringLiteral("桌椅"));
    query.ToolBtnClear->click();
    query.EditPDR->setText(QStringLiteral("O'Neil"));
    query.ToolBtnQry->click();
    QCOMPARE(query.ADOQryTotal->recordCount(), 2);
    QCOMPARE(query.DBGridTotal->footerText(1), QStringLiteral("2"));
    QCOMPARE(query.DBGridTotal->footerText(6), QStringLiteral("2"));
    // The line's own second level: an empty one is found only without that filter.
    query.ComboBoxLeiB->setEditText(QStringLiteral("电子"));
    query.ToolBtnQry->click();
    // Filtering on the top level 电子 leaves the 财务部 line, whose empty second level does not stop
    // the match.
    QCOMPARE(query.ADOQryTotal->recordCount(), 1);
}

void TestStockTake::queryExportsEvenWhenEmpty()
{
    QString opened;
    // A local opener records the exported path and is cleared right after the export.
    environment::setDocumentOpener([&opened](const QString &path) {
        opened = path;
        return true;
    });
    TFrmGDZCPanDianQry query;
    query.start();
    QVERIFY(query.ADOQryTotal->isEmpty());
    // Even with no rows the export writes a workbook and hands it to the opener.
    query.ToolBtnExcel->click();
    environment::setDocumentOpener({});
    QVERIFY2(QFileInfo(opened).fileName().startsWith(QStringLiteral("资产盘点_")), qPrintable(opened));
    QVERIFY(QFile::exists(opened));
    // The workbook is a real file, so it is removed.
    QFile::remove(opened);
}

QTEST_MAIN(TestStockTake)
#include "tst_stocktake.moc"
