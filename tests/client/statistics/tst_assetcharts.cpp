// The asset charts against a real server.
#include <QtTest>

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QToolButton>

#include "clientdataset.h"
#include "clientfixture.h"
#include "drawchart.h"
#include "environment.h"
#include "help.h"
#include "helpwindow.h"
#include "radiogroup.h"
#include "screenregistry.h"
#include "sqlroutines.h"
#include "statisticsscreens.h"
#include "tfrmdatamodule.h"
#include "tfrmgdzctubiaostat.h"

using namespace Qt::StringLiterals;

namespace {

// Tests the asset chart screen against a started server. Each test inserts assets straight into
// T_ENTERPRISE, starts the screen and sets its radio groups for grouping, value type and chart
// kind. It then reads back the result data set and the chart's series, axes and text items, and
// the helpers below flatten each of these into lists so one comparison covers them. init gives
// every test function a fresh fixture logged in as administrator, and swaps the document opener
// for one that records paths, so an export can be checked without opening anything. Kind's values
// Pie, Bar and Line are passed as RadioGroupTuBiao indexes 0, 1 and 2.
enum Kind { Pie, Bar, Line };

// The values the chart's one series shows, whatever its kind.
QList<double> chartValues(const QChart *chart)
{
    QList<double> values;
    // value(0) gives a null pointer when the chart has no series, and then none of the casts
    // match, so such a chart yields an empty list, which the zero-total and empty-register tests
    // rely on.
    const QAbstractSeries *series = chart->series().value(0);
    if (auto *pie = qobject_cast<const QPieSeries *>(series)) {
        for (const QPieSlice *slice : pie->slices())
            values << slice->value();
    } else if (auto *bars = qobject_cast<const QBarSeries *>(series)) {
        // Only the first bar set is read; the null check on set covers a bar series that has no
        // sets.
        const QBarSet *set = bars->barSets().value(0);
        for (int i = 0; set && i < set->count(); ++i)
            values << set->at(i);
    } else if (auto *line = qobject_cast<const QLineSeries *>(series)) {
        // For a line the y of each point is the charted value; x is only its position.
        for (const QPointF &point : line->points())
            values << point.y();
    }
    return values;
}

QStringList pieLabels(const QChart *chart)
{
    QStringList labels;
    // Slice labels in slice order, or an empty list when the first series is not a pie.
    if (auto *pie = qobject_cast<const QPieSeries *>(chart->series().value(0))) {
        for (const QPieSlice *slice : pie->slices())
            labels << slice->label();
    }
    return labels;
}

// The value texts written beside a line's points.
QStringList pointLabels(const QChart *chart)
{
    QStringList labels;
    for (QGraphicsItem *item : chart->childItems()) {
        if (auto *text = dynamic_cast<QGraphicsSimpleTextItem *>(item))
            labels << text->text();
    }
    // Child items come in no order tied to the points, so the texts are sorted; "1000.5" therefore
    // precedes "2300" in the expected list.
    labels.sort();
    return labels;
}

QStringList categories(const QChart *chart)
{
    // The categories of the first horizontal category axis, or an empty list for a pie or any
    // chart without such an axis.
    for (QAbstractAxis *axis : chart->axes(Qt::Horizontal)) {
        if (auto *names = qobject_cast<QBarCategoryAxis *>(axis))
            return names->categories();
    }
    return {};
}

// Each result row as "name|value|count".
QStringList resultRows(const ClientDataSet &result)
{
    QStringList rows;
    const int mc = result.fieldIndex(QStringLiteral("mc"));
    const int je = result.fieldIndex(QStringLiteral("JE"));
    const int num = result.fieldIndex(QStringLiteral("NUM"));
    for (int row = 0; row < result.recordCount(); ++row) {
        const QVariant value = result.valueAt(row, je);
        // A null JE is written as NULL, so a group with no sum differs from one summed to zero;
        // numbers go through chartValueText, and the expected rows show whole sums such as 300
        // without decimals.
        rows << result.valueAt(row, mc).toString() + u'|' + (value.isNull() ? u"NULL"_s : chartValueText(value.toDouble()))
                    + u'|' + result.valueAt(row, num).toString();
    }
    return rows;
}

} // namespace

class TestAssetCharts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sums_data();
    void sums();
    void namesDifferingInCaseAreOneGroup();
    void switchingChartTypeKeepsTheChoices();
    void zeroTotalPieShowsANote();
    void emptyRegisterExportsNothing();
    void openedFromTheMenuWithItsHelp();

private:
    void addAsset(const QString &id, const QString &type, const QString &department, const QString &state,
                  const QString &price);
    void addFiveAssets();
    std::unique_ptr<ClientFixture> m_fixture;
    QStringList m_opened;
};

void TestAssetCharts::init()
{
    m_fixture = std::make_unique<ClientFixture>();
    QVERIFY(m_fixture->start());
    m_fixture->logInAsAdmin();
    m_opened.clear();
    // Exports hand their file to this opener; recording the path and returning success lets a test
    // see what would have been opened.
    environment::setDocumentOpener([this](const QString &path) {
        m_opened << path;
        return true;
    });
}

void TestAssetCharts::cleanup()
{
    // The opener captures this, so it is cleared before the fixture goes.
    environment::setDocumentOpener({});
    m_fixture.reset();
}

// "NULL" leaves the column without a value.
void TestAssetCharts::addAsset(const QString &id, const QString &type, const QString &department, const QString &state,
                               const QString &price)
{
    // Text columns are escaped and quoted, except the word NULL, which goes in bare and leaves the
    // column without a value; the price goes in unquoted, so it must be a number or NULL.
    const auto value = [](const QString &text) {
        return text == u"NULL" ? text : u'\'' + sqlEscape(text) + u'\'';
    };
    auto client = m_fixture->server.connectToAccountSet();
    client->exec(QStringLiteral("DataSetProvider1"),
                    QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_LB_ID, N_BUMEN, N_STATE, F_PRICE) "
                                   "values ('%1', '%1', %2, %3, %4, %5)")
                        .arg(id, value(type), value(department), value(state), price));
}

// Empty and missing names side by side, and groups without prices.
void TestAssetCharts::addFiveAssets()
{
    // Sums by type: ZC1 and ZC2 give 电脑 1000.5 + 2000 = 3000.5 over 2 assets; ZC3 (empty) and ZC4
    // (missing) fall into one unnamed group without prices, 0 over 2; ZC5 gives 家具 300 over 1.
    addAsset(u"ZC1"_s, u"电脑"_s, u"财务部"_s, u"使用中"_s, u"1000.5"_s);
    addAsset(u"ZC2"_s, u"电脑"_s, u"NULL"_s, u"维修中"_s, u"2000"_s);
    addAsset(u"ZC3"_s, u""_s, u""_s, u"已删除"_s, u"NULL"_s);
    addAsset(u"ZC4"_s, u"NULL"_s, u"财务部"_s, u"清理完成"_s, u"NULL"_s);
    addAsset(u"ZC5"_s, u"家具"_s, u""_s, u"使用中"_s, u"300"_s);
}

void TestAssetCharts::sums_data()
{
    QTest::addColumn<int>("grouping");
    QTest::addColumn<int>("valueType");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<double>>("charted");

    const QStringList byType{u"|0|2"_s, u"家具|300|1"_s, u"电脑|3000.5|2"_s};
    // By department ZC2, ZC3 and ZC5 share the unnamed group, 2000 + 0 + 300 = 2300 over 3, while
    // ZC1 and ZC4 give 财务部 1000.5 over 2.
    const QStringList byDepartment{u"|2300|3"_s, u"财务部|1000.5|2"_s};
    const QStringList byState{u"使用中|1300.5|2"_s, u"已删除|0|1"_s, u"清理完成|0|1"_s, u"维修中|2000|1"_s};
    // Value type 0 charts the counts, 1 the sums, in the order of the result rows.
    QTest::newRow("type, count") << 0 << 0 << byType << QList<double>{2, 1, 2};
    QTest::newRow("type, value") << 0 << 1 << byType << QList<double>{0, 300, 3000.5};
    QTest::newRow("department, count") << 1 << 0 << byDepartment << QList<double>{3, 2};
    QTest::newRow("department, value") << 1 << 1 << byDepartment << QList<double>{2300, 1000.5};
    QTest::newRow("state, count") << 2 << 0 << byState << QList<double>{2, 1, 1, 1};
    QTest::newRow("state, value") << 2 << 1 << byState << QList<double>{1300.5, 0, 0, 2000};
}

void TestAssetCharts::sums()
{
    QFETCH(int, grouping);
    QFETCH(int, valueType);
    QFETCH(QStringList, rows);
    QFETCH(QList<double>, charted);
    addFiveAssets();
    TfrmGDZCTuBiaoStat screen;
    screen.start();
    // Each radio change re-reads the result and redraws; the chart kind stays as the screen
    // starts, which is expected to be a pie.
    screen.RadioGroupLeiBie->setItemIndex(grouping);
    screen.RadioGroupShuJu->setItemIndex(valueType);
    QCOMPARE(resultRows(*screen.ADOQryResult), rows);
    QCOMPARE(chartValues(screen.DBChart1->chart()), charted);
    QVERIFY(qobject_cast<QPieSeries *>(screen.DBChart1->chart()->series().value(0)));
    QVERIFY(screen.LabelChartNote->isHidden());
}

void TestAssetCharts::namesDifferingInCaseAreOneGroup()
{
    // Two names differing only in case; whichever spelling the group keeps, it holds 2 assets
    // worth 10 + 20 = 30, hence the lower-casing below.
    addAsset(u"ZC1"_s, u"PC"_s, u""_s, u"使用中"_s, u"10"_s);
    addAsset(u"ZC2"_s, u"pc"_s, u""_s, u"使用中"_s, u"20"_s);
    TfrmGDZCTuBiaoStat screen;
    screen.start();
    QCOMPARE(screen.ADOQryResult->recordCount(), 1);
    QCOMPARE(screen.ADOQryResult->text(u"mc"_s).toLower(), u"pc"_s);
    QCOMPARE(screen.ADOQryResult->integer(u"NUM"_s), 2);
    QCOMPARE(screen.ADOQryResult->real(u"JE"_s), 30.0);
}

void TestAssetCharts::switchingChartTypeKeepsTheChoices()
{
    addFiveAssets();
    TfrmGDZCTuBiaoStat screen;
    screen.start();
    screen.RadioGroupLeiBie->setItemIndex(1);
    screen.RadioGroupShuJu->setItemIndex(1);
    // By department and value: 2300 / (2300 + 1000.5) = 69.68% rounds to 69.7%, and 1000.5 /
    // 3300.5 to 30.3%.
    QCOMPARE(pieLabels(screen.DBChart1->chart()), (QStringList{u"(空) 69.7%"_s, u"财务部 30.3%"_s}));

    // Ending on Pie checks that the line's extras are gone after switching back; every pass checks
    // that the grouping and value choices survive and that one series is drawn.
    for (int kind : {Bar, Line, Pie}) {
        screen.RadioGroupTuBiao->setItemIndex(kind);
        QCOMPARE(screen.RadioGroupLeiBie->itemIndex(), 1);
        QCOMPARE(screen.RadioGroupShuJu->itemIndex(), 1);
        const QChart *chart = screen.DBChart1->chart();
        QCOMPARE(chart->series().size(), 1);
        QCOMPARE(chartValues(chart), (QList<double>{2300, 1000.5}));
        switch (kind) {
        case Bar: {
            auto *bars = qobject_cast<QBarSeries *>(chart->series().first());
            QVERIFY(bars && bars->isLabelsVisible());
            QCOMPARE(categories(chart), (QStringList{u"(空)"_s, u"财务部"_s}));
            break;
        }
        case Line:
            QVERIFY(qobject_cast<QLineSeries *>(chart->series().first()));
            QCOMPARE(categories(chart), (QStringList{u"(空)"_s, u"财务部"_s}));
            // A line's values are drawn as separate text items, compared sorted.
            QCOMPARE(pointLabels(chart), (QStringList{u"1000.5"_s, u"2300"_s}));
            break;
        case Pie:
            QVERIFY(qobject_cast<QPieSeries *>(chart->series().first()));
            // No axes left over from the bar or line chart.
            QVERIFY(chart->axes().isEmpty());
            QVERIFY(pointLabels(chart).isEmpty()); // the line's labels went with it
            break;
        }
    }
}

void TestAssetCharts::zeroTotalPieShowsANote()
{
    // ZC3 has a NULL price and ZC4 a price of 0, and both fall into the unnamed type group, so its
    // value sum is 0.
    addAsset(u"ZC3"_s, u""_s, u""_s, u"已删除"_s, u"NULL"_s);
    addAsset(u"ZC4"_s, u"NULL"_s, u"财务部"_s, u"清理完成"_s, u"0"_s);
    TfrmGDZCTuBiaoStat screen;
    screen.start();
    // A pie of a zero total cannot be drawn, so no series is shown and the note appears instead.
    screen.RadioGroupShuJu->setItemIndex(1);
    QVERIFY(screen.DBChart1->chart()->series().isEmpty());
    QVERIFY(!screen.LabelChartNote->isHidden());
    QCOMPARE(screen.LabelChartNote->text(), u"合计为0，无法绘制饼形图"_s);

    // A bar chart can show a 0 value, so the note goes.
    screen.RadioGroupTuBiao->setItemIndex(Bar);
    QCOMPARE(chartValues(screen.DBChart1->chart()), QList<double>{0});
    QVERIFY(screen.LabelChartNote->isHidden());

    screen.RadioGroupTuBiao->setItemIndex(Pie);
    // By count the one group holds both assets, the whole pie, hence 100.0%.
    screen.RadioGroupShuJu->setItemIndex(0);
    QCOMPARE(pieLabels(screen.DBChart1->chart()), QStringList{u"(空) 100.0%"_s});
    QVERIFY(screen.LabelChartNote->isHidden());
}

void TestAssetCharts::emptyRegisterExportsNothing()
{
    TfrmGDZCTuBiaoStat screen;
    screen.start();
    QCOMPARE(screen.ADOQryResult->recordCount(), 0);
    QCOMPARE(chartValues(screen.DBChart1->chart()), QList<double>());
    QVERIFY(screen.LabelChartNote->isHidden());
    // With no rows both export buttons do nothing: no file opened, no save dialog, no message.
    screen.ToolBtnExcel->click();
    screen.ToolBtnSaveChart->click();
    QVERIFY(m_opened.isEmpty());
    QVERIFY(m_fixture->prompt.fileDialogs.isEmpty());
    QVERIFY(m_fixture->prompt.messages.isEmpty());

    // With a result the same button writes the workbook.
    addAsset(u"ZC1"_s, u"电脑"_s, u"财务部"_s, u"使用中"_s, u"10"_s);
    // The asset went in after start; the grouping change re-reads the result and brings it in
    // before the export.
    screen.RadioGroupLeiBie->setItemIndex(2);
    screen.ToolBtnExcel->click();
    QCOMPARE(m_opened.size(), 1);
    QVERIFY(m_opened.first().endsWith(u".xlsx"_s));
    // The workbook is a real file, so it is removed here.
    QFile::remove(m_opened.first());
}

void TestAssetCharts::openedFromTheMenuWithItsHelp()
{
    ScreenRegistry registry;
    registerStatisticsScreens(registry);
    // Created by its menu name through the registry; its result is already open when it is
    // created.
    std::unique_ptr<QDialog> screen(registry.create(u"资产图表"_s, nullptr));
    QVERIFY(screen);
    QCOMPARE(screen->windowTitle(), u"资产图表分析"_s);
    auto *charts = qobject_cast<TfrmGDZCTuBiaoStat *>(screen.get());
    QVERIFY(charts);
    QVERIFY(charts->ADOQryResult->isOpen());
    screen->show();
    QVERIFY(!charts->ToolBtnBill->isVisible());
    QVERIFY(charts->ToolBtnExcel->isVisible());

    // F1 looks up the help page under this folder, which is reset at the end so later tests do not
    // see it.
    setHelpDir(QStringLiteral(HELP_SOURCE_DIR));
    QTest::keyClick(screen.get(), Qt::Key_F1);
    QVERIFY(m_fixture->prompt.messages.isEmpty());
    HelpWindow *help = nullptr;
    // When several help windows exist, the last one found is checked.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<HelpWindow *>(widget))
            help = window;
    }
    QVERIFY(help);
    QVERIFY2(help->currentPage().endsWith(u"/固定资产/zctj/资产统计.html"_s), qPrintable(help->currentPage()));
    setHelpDir(QString());
}

QTEST_MAIN(TestAssetCharts)
#include "tst_assetcharts.moc"
