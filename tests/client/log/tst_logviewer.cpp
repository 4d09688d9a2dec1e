// The client's operation-log viewer against a real server: filters, the
// count footer, and 删除 of exactly the rows shown.
#include <QtTest>

#include <QComboBox>
#include <QDateEdit>
#include <QLocale>
#include <QToolBar>

#include <algorithm>

#include "clientfixture.h"
#include "clientlogsite.h"
#include "datagrid.h"
#include "environment.h"
#include "logscreens.h"
#include "operationlog.h"
#include "sheetreader.h"
#include "screenregistry.h"
#include "tfrmlogfile.h"

using namespace Qt::StringLiterals;

namespace {

// The provider name is used both to run statements and to open queries against the server's
// LogFile table.
const QString LogProvider = u"DataSetProviderLogFile"_s;

// One LogFile row. The fields are in the order of the insert's column list: Time_CZ, Table_CZ,
// Person, Ting, Computer, Remark.
struct LogRow
{
    const char *time;
    const char *module;
    const char *person;
    const char *event;
    const char *computer;
    const char *remark;
};

// Remarks name the rows; the viewer shows them newest first.
const QList<LogRow> Rows = {
    {"2026-03-09 23:59:59", "系统功能", "张三", "登陆系统", "pc-a", "r1"},
    {"2026-03-10 00:00:00", "固定资产", "张三丰", "新增", "pc-b", "r2"},
    {"2026-03-11 12:00:00", "固定资产", "O'Brien", "修改", "pc-a", "r3"},
    {"2026-03-12 23:59:59", "系统功能", "李四", "删除", "pc-c", "r4"},
    {"2026-03-13 00:00:00", "系统功能", "张三", "退出系统", "pc-b", "r5"},
};

// Formats dates in the default locale's short format, so the expected prompt text follows the
// locale the test runs under.
QString shortDate(const QDate &date)
{
    return QLocale().toString(date, QLocale::ShortFormat);
}

} // namespace

class TestLogViewer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void opensOnTodayNewestFirst();
    void filters_data();
    void filters();
    void deleteRemovesOnlyTheRowsShown_data();
    void deleteRemovesOnlyTheRowsShown();
    void logWritesElsewhereLeaveTheGrid();
    void exportWritesTheRowsShown();

private:
    QStringList remarksInLog();
    static QStringList shownRemarks(TfrmLogFile &viewer);
    void setFilters(TfrmLogFile &viewer, const QDate &from, const QDate &to, const QString &person,
                    const QString &computer, const QString &event, const QString &subsystem);

    ClientFixture m_fixture;
    // Created in initTestCase after the admin login, because it wraps the data module's socket
    // connection.
    std::unique_ptr<ClientLogSite> m_site;
};

void TestLogViewer::initTestCase()
{
    // The server is started and the admin logged in once for all tests. init() only resets the log
    // rows and the prompt.
    QVERIFY(m_fixture.start());
    m_fixture.logInAsAdmin();
    m_site = std::make_unique<ClientLogSite>(dataModule().SocketConnection1);
}

void TestLogViewer::init()
{
    // Clearing recorded messages and scripted answers means each test sees only the prompts it
    // causes itself.
    m_fixture.prompt.messages.clear();
    m_fixture.prompt.answers.clear();
    RemoteClient &server = dataModule().SocketConnection1;
    server.exec(LogProvider, u"delete from LogFile"_s);
    // Rows of other users, computers and days: only the server writes log
    // rows, so they go in below it.
    QString script;
    for (const LogRow &row : Rows) {
        QStringList values;
        for (const char *value : {row.time, row.module, row.person, row.event, row.computer, row.remark})
            values << QString::fromUtf8(value).replace(u'\'', u"''"_s);
        script += u"insert into LogFile(Time_CZ, Table_CZ, Person, Ting, Computer, Remark)values('"_s
                  + values.join(u"','"_s) + u"');"_s;
    }
    QVERIFY(m_fixture.server.runAsOwner(-1, script));
}

QStringList TestLogViewer::remarksInLog()
{
    // Rows come back ordered by NO, which follows insertion order: r1 to r5, then any row added
    // later.
    const ResultSet rows = dataModule().SocketConnection1.open(LogProvider, u"select Remark from LogFile order by NO"_s);
    QStringList remarks;
    for (const QVariantList &row : rows.rows)
        remarks << row.value(0).toString();
    return remarks;
}

// Reads the Remark column of the grid's data set row by row, in the order the grid holds them.
QStringList TestLogViewer::shownRemarks(TfrmLogFile &viewer)
{
    QStringList remarks;
    const ClientDataSet *rows = viewer.grid()->dataSet();
    for (int row = 0; row < rows->recordCount(); ++row)
        remarks << rows->valueAt(row, rows->fieldIndex(u"Remark"_s)).toString();
    return remarks;
}

// Only sets the controls. Nothing is queried until runQuery is called.
void TestLogViewer::setFilters(TfrmLogFile &viewer, const QDate &from, const QDate &to, const QString &person,
                               const QString &computer, const QString &event, const QString &subsystem)
{
    viewer.fromDate()->setDate(from);
    viewer.toDate()->setDate(to);
    viewer.personFilter()->setEditText(person);
    viewer.computerFilter()->setEditText(computer);
    viewer.eventFilter()->setEditText(event);
    viewer.subsystemFilter()->setEditText(subsystem);
}

void TestLogViewer::opensOnTodayNewestFirst()
{
    // Today is fixed to 2026-03-13 only while the screen is created. It is reset before any check,
    // so a failed check cannot leave the date fixed for later tests.
    environment::setToday([] { return QDate(2026, 3, 13); });
    ScreenRegistry registry;
    registerLogScreens(registry);
    std::unique_ptr<QDialog> screen(registry.create(u"系统操作日志"_s, nullptr));
    environment::setToday({});
    auto *viewer = qobject_cast<TfrmLogFile *>(screen.get());
    QVERIFY(viewer);
    QCOMPARE(viewer->windowTitle(), u"操作日志"_s);
    // The toolbar looks as the document screens' do: an icon over each caption.
    auto *toolBar = viewer->findChild<QToolBar *>();
    QVERIFY(toolBar);
    QCOMPARE(toolBar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    for (QAction *action : toolBar->actions())
        QVERIFY2(!action->icon().isNull(), qPrintable(action->text()));
    // With today's date range, only r5, logged at 00:00:00 on the 13th, is shown. Footer column 0
    // holds the label and column 1 the count.
    QCOMPARE(shownRemarks(*viewer), QStringList({u"r5"_s}));
    QCOMPARE(viewer->grid()->footerText(0), u" 合计："_s);
    QCOMPARE(viewer->grid()->footerText(1), u"1"_s);
    // The drop-downs offer what the log holds, and start empty.
    QCOMPARE(viewer->personFilter()->count(), 4);
    QCOMPARE(viewer->personFilter()->currentText(), QString());

    viewer->fromDate()->setDate(QDate(2026, 3, 1));
    viewer->runQuery();
    QCOMPARE(shownRemarks(*viewer), QStringList({u"r5"_s, u"r4"_s, u"r3"_s, u"r2"_s, u"r1"_s}));
    QCOMPARE(viewer->grid()->footerText(1), u"5"_s);
}

void TestLogViewer::filters_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("person");
    QTest::addColumn<QString>("computer");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("subsystem");
    QTest::addColumn<QStringList>("shown");
    const QDate march1(2026, 3, 1), march31(2026, 3, 31);
    // Both edges count: r2 at 00:00:00 on the 10th and r4 at 23:59:59 on the 12th are shown, while
    // r1 at 23:59:59 on the 9th is not.
    QTest::newRow("boundary days included") << QDate(2026, 3, 10) << QDate(2026, 3, 12) << QString() << QString()
                                            << QString() << QString() << QStringList{u"r4"_s, u"r3"_s, u"r2"_s};
    QTest::newRow("one day") << QDate(2026, 3, 9) << QDate(2026, 3, 9) << QString() << QString() << QString()
                             << QString() << QStringList{u"r1"_s};
    // An inverted range must show nothing and raise no prompt, which the check on the prompt texts
    // confirms.
    QTest::newRow("from after to") << QDate(2026, 3, 12) << QDate(2026, 3, 10) << QString() << QString() << QString()
                                   << QString() << QStringList{};
    // 张三 is also part of 张三丰, so the person filter matches r2 along with r1 and r5.
    QTest::newRow("part of several users") << march1 << march31 << u"张三"_s << QString() << QString() << QString()
                                           << QStringList{u"r5"_s, u"r2"_s, u"r1"_s};
    QTest::newRow("quote in the text") << march1 << march31 << u"O'Brien"_s << QString() << QString() << QString()
                                       << QStringList{u"r3"_s};
    QTest::newRow("blank filter ignored") << march1 << march31 << u"   "_s << QString() << QString() << QString()
                                          << QStringList{u"r5"_s, u"r4"_s, u"r3"_s, u"r2"_s, u"r1"_s};
    // r3 is also on pc-a, but its event does not contain 登陆, so only r1 remains.
    QTest::newRow("computer and event") << march1 << march31 << QString() << u"pc-a"_s << u"登陆"_s << QString()
                                        << QStringList{u"r1"_s};
    QTest::newRow("subsystem") << march1 << march31 << QString() << QString() << QString() << u"固定资产"_s
                               << QStringList{u"r3"_s, u"r2"_s};
}

void TestLogViewer::filters()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, person);
    QFETCH(QString, computer);
    QFETCH(QString, event);
    QFETCH(QString, subsystem);
    QFETCH(QStringList, shown);
    TfrmLogFile viewer(*m_site, *m_site, true);
    setFilters(viewer, from, to, person, computer, event, subsystem);
    viewer.runQuery();
    QCOMPARE(shownRemarks(viewer), shown);
    QCOMPARE(m_fixture.prompt.texts(), QStringList());
    // The footer count must match the number of rows shown for every filter.
    QCOMPARE(viewer.grid()->footerText(1), QString::number(shown.size()));
}

void TestLogViewer::deleteRemovesOnlyTheRowsShown_data()
{
    QTest::addColumn<QString>("person");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<int>("count");
    // 10 to 11 March shows r2 and r3, so two are deleted. With the person filter only r2 matches,
    // because O'Brien does not contain 张三.
    QTest::newRow("dates only") << QString() << QStringList{u"r1"_s, u"r4"_s, u"r5"_s, u"late"_s} << 2;
    QTest::newRow("with a user filter")
        << u"张三"_s << QStringList{u"r1"_s, u"r3"_s, u"r4"_s, u"r5"_s, u"late"_s} << 1;
}

void TestLogViewer::deleteRemovesOnlyTheRowsShown()
{
    QFETCH(QString, person);
    QFETCH(QStringList, kept);
    QFETCH(int, count);
    TfrmLogFile viewer(*m_site, *m_site, true);
    const QDate from(2026, 3, 10), to(2026, 3, 11);
    setFilters(viewer, from, to, person, QString(), QString(), QString());
    viewer.runQuery();
    QCOMPARE(viewer.grid()->dataSet()->recordCount(), count);
    // Typed after the query, and a row written since: neither counts.
    setFilters(viewer, QDate(2026, 1, 1), QDate(2026, 12, 31), QString(), QString(), QString(), QString());
    QVERIFY(m_fixture.server.runAsOwner(-1, u"insert into LogFile(Time_CZ, Table_CZ, Person, Ting, Computer, Remark)"
                                            "values('2026-03-10 09:00:00', '固定资产', '张三', '新增', 'pc-a', 'late')"_s));

    // The first confirmation is answered No, so no row is removed and the log still holds all of
    // Rows plus late.
    m_fixture.prompt.answers = {QMessageBox::No};
    viewer.deleteShown();
    QCOMPARE(remarksInLog().size(), Rows.size() + 1);

    viewer.deleteShown();
    // Both confirmations name the queried dates and the shown count, not the widened controls. The
    // second deletion goes through and is followed by the success message.
    QCOMPARE(m_fixture.prompt.texts(),
             QStringList({u"你确定要删除 %1 至 %2 的 %3 条日志内容吗？"_s.arg(shortDate(from), shortDate(to)).arg(count),
                          u"你确定要删除 %1 至 %2 的 %3 条日志内容吗？"_s.arg(shortDate(from), shortDate(to)).arg(count),
                          u"删除成功!"_s}));
    QCOMPARE(remarksInLog(), kept);
    // Then 查询 runs with the controls as they read now: all that is left, newest first.
    QStringList newestFirst = kept;
    // The expected order is the reverse of the log's NO order, so late, inserted last, comes
    // first.
    std::reverse(newestFirst.begin(), newestFirst.end());
    QCOMPARE(shownRemarks(viewer), newestFirst);
}

void TestLogViewer::logWritesElsewhereLeaveTheGrid()
{
    TfrmLogFile viewer(*m_site, *m_site, true);
    setFilters(viewer, QDate(2026, 3, 1), QDate(2026, 3, 31), QString(), QString(), QString(), QString());
    viewer.runQuery();
    // A log row written elsewhere while the viewer is open must not reach the grid until the next
    // query.
    WriteLog(u"系统功能"_s, u"别处"_s, u"新增"_s);
    QCOMPARE(shownRemarks(viewer).size(), Rows.size());
    QCOMPARE(viewer.grid()->footerText(1), QString::number(Rows.size()));
}

void TestLogViewer::exportWritesTheRowsShown()
{
    QStringList opened;
    // The opener records each path instead of opening a document, and reports success.
    environment::setDocumentOpener([&opened](const QString &path) {
        opened << path;
        return true;
    });
    TfrmLogFile viewer(*m_site, *m_site, true);
    setFilters(viewer, QDate(2026, 2, 1), QDate(2026, 2, 28), QString(), QString(), QString(), QString());
    viewer.runQuery();
    viewer.exportToExcel();
    // February holds no rows, so exporting it must open nothing.
    QCOMPARE(opened, QStringList());

    setFilters(viewer, QDate(2026, 3, 11), QDate(2026, 3, 12), QString(), QString(), QString(), QString());
    viewer.runQuery();
    viewer.exportToExcel();
    // The opener is restored before the checks, so a failed check cannot leave the recorder in
    // place.
    environment::setDocumentOpener({});
    QCOMPARE(opened.size(), 1);
    SheetTable sheet;
    QString error;
    QVERIFY2(readSheet(opened[0], u"系统操作日志"_s, &sheet, &error), qPrintable(error));
    QCOMPARE(sheet.headers, QStringList({u"操作子系统"_s, u"操作时间"_s, u"操作用户"_s, u"操作事件"_s, u"操作客户机"_s,
                                         u"备注"_s}));
    // The two rows shown, then the footer's 合计 row.
    QCOMPARE(sheet.rows.size(), 3);
    // The 11th and 12th show r4 (李四) and r3 (O'Brien), newest first. Column 2 is 操作用户 in the
    // headers above.
    QCOMPARE(sheet.rows[0].value(2), u"李四"_s);
    QCOMPARE(sheet.rows[1].value(2), u"O'Brien"_s);
    QCOMPARE(sheet.rows[2].value(0), u"合计："_s);
    QFile::remove(opened[0]);
}

QTEST_MAIN(TestLogViewer)
#include "tst_logviewer.moc"
