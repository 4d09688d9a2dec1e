// The screen bases through small screens derived from them, on a real server.
#include <QtTest>

#include <QChartView>
#include <QImage>
#include <QLineEdit>
#include <QPieSeries>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "clientfixture.h"
#include "datagrid.h"
#include "datebox.h"
#include "environment.h"
#include "lifecycle.h"
#include "loginvalues.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "tfrmpattern_gdzc_add.h"
#include "tfrmpattern_gdzc_qry.h"
#include "tfrmpattern_stat.h"

namespace {

// Accessory items as a minimal document: key, name, date.
class ItemScreen : public Tfrmpattern_GDZC_Add
{
public:
    // The constructor lays the three editors into Panel2 and binds them to T_ZC_FS columns. The
    // key is read-only because ToolBtnNewClick fills it from nextKey.
    explicit ItemScreen(QWidget *parent = nullptr) : Tfrmpattern_GDZC_Add(parent)
    {
        setTitle(QStringLiteral("附属设备"));
        auto *layout = new QVBoxLayout(Panel2());
        layout->addWidget(key);
        layout->addWidget(name);
        layout->addWidget(date);
        key->setReadOnly(true);
        fields().bind(QStringLiteral("N_ID"), key);
        fields().bind(QStringLiteral("N_NAME"), name);
        fields().bind(QStringLiteral("D_REG_DATE"), date);
    }

    QLineEdit *key = new QLineEdit(this);
    QLineEdit *name = new QLineEdit(this);
    DateBox *date = new DateBox(this);
    // When set, WriteRecord runs an insert into a missing table after its real write, so the save
    // or delete fails after the row was already written. The tests then check that the row is
    // absent.
    bool failAfterWriting = false;
    // This is done by calling "Sting" with RollbackTrans on the server after the write.
    bool lostTransaction = false; // the transaction ends before its commit
    // Each screen instance starts at 1, so the first new document in a test is FS1, then FS2, and
    // so on.
    int nextKey = 1;

protected:
    QString browseSql() const override { return QStringLiteral("select * from T_ZC_FS order by N_ID"); }

    void WriteRecord(const QString &action) override
    {
        // Values pass through sqlEscape before being quoted. savesInOneTransactionWithItsLogRow
        // saves O'Brien and finds it with 'O''Brien'.
        const QString id = sqlEscape(fields().text(QStringLiteral("N_ID")));
        // Any action other than insert or update deletes. An update goes through expectOneRow, so
        // an update that matches no row fails with DocumentChangedMessage, as
        // documentChangedMeanwhileKeepsTheInput expects.
        if (action == u"insert")
            ExecSql(dataModule().ADOQryComm, QStringLiteral("insert into T_ZC_FS (N_ID, N_NAME, D_REG_DATE) values ('%1', '%2', '%3')")
                                                 .arg(id, sqlEscape(name->text()), date->text()));
        else if (action == u"update")
            lifecycle::expectOneRow(dataModule().ADOQryComm,
                                    QStringLiteral("update T_ZC_FS set N_NAME = '%1' where N_ID = '%2'").arg(sqlEscape(name->text()), id),
                                    lifecycle::DocumentChangedMessage);
        else
            ExecSql(dataModule().ADOQryComm, QStringLiteral("delete from T_ZC_FS where N_ID = '%1'").arg(id));
        if (failAfterWriting)
            ExecSql(dataModule().ADOQryComm, QStringLiteral("insert into NO_SUCH_TABLE values (1)"));
        if (lostTransaction)
            dataModule().SocketConnection1.call(QStringLiteral("Sting"), {QStringLiteral("RollbackTrans")});
    }

    void ToolBtnNewClick() override
    {
        // The base runs first; then the key is set, and LogRemark is built from that key, giving
        // "新增附属设备FS1" for the first new document.
        Tfrmpattern_GDZC_Add::ToolBtnNewClick();
        key->setText(QStringLiteral("FS%1").arg(nextKey++));
        loginValues().LogRemark = QStringLiteral("新增附属设备") + key->text();
        SetEditButtons();
        fields().setEditable(true);
    }

    void ToolBtnModClick() override
    {
        Tfrmpattern_GDZC_Add::ToolBtnModClick();
        loginValues().LogRemark = QStringLiteral("修改附属设备") + key->text();
        SetEditButtons();
        fields().setEditable(true);
    }

    // The remark is set before DeleteRecord, which asks for confirmation with DeletePrompt and
    // writes the delete.
    void ToolBtnDelClick() override
    {
        loginValues().LogRemark = QStringLiteral("删除附属设备") + key->text();
        DeleteRecord();
    }

    // An empty or blank name is refused before SaveRecord runs. The result is only the message
    // 名称不能为空！, with EditMode still 1 (see missingRequiredFieldStaysInEdit).
    void ToolBtnSaveClick() override
    {
        if (name->text().trimmed().isEmpty()) {
            inform(this, QStringLiteral("名称不能为空！"));
            name->setFocus();
            return;
        }
        // The key is read before saving, and after a successful save the screen reopens at it, so
        // it shows the stored document; a failed save reopens nothing.
        const QString saved = key->text();
        if (SaveRecord())
            reopenAt(QStringLiteral("N_ID"), saved);
    }
};

// A query screen over T_ZC_FS that records its last SQL. Its document screen reports what it
// showed and then accepts itself.
class ItemQuery : public TfrmPattern_GDZC_Qry
{
public:
    using TfrmPattern_GDZC_Qry::TfrmPattern_GDZC_Qry;
    QString lastSql;
    QLineEdit *nameFilter = new QLineEdit(this);
    // What the document screen showed while it was open.
    QString openedName;
    // True when Save was disabled at the moment the document screen was read, meaning it was
    // opened for browsing, not editing.
    bool openedInBrowse = false;

protected:
    void fillFilters() override { filterRow()->addWidget(nameFilter); }
    // "where 1=1" lets each condition be appended as its own AND clause. dateConditions gives an
    // empty string when both date boxes are empty.
    void ToolBtnQryClick() override
    {
        lastSql = QStringLiteral("select * from T_ZC_FS where 1=1") + dateConditions(QStringLiteral("D_REG_DATE"))
                  + likeCondition(QStringLiteral("N_NAME"), nameFilter->text());
        OpenSql(*ADOQryTotal, lastSql);
    }
    Tfrmpattern_GDZC_Add *createDocumentScreen() override
    {
        auto *screen = new ItemScreen;
        // The zero timer fires on the next pass of an event loop. It reads the name the screen
        // shows and whether Save is enabled, then accepts the screen so the query screen carries
        // on.
        QTimer::singleShot(0, screen, [this, screen] {
            openedName = screen->name->text();
            openedInBrowse = !screen->ToolBtnSave->isEnabled();
            screen->accept();
        });
        return screen;
    }
    // Names the column of the selected row used to pick which document to open.
    QString documentKeyColumn() const override { return QStringLiteral("N_ID"); }
};

// Counts T_ZC_FS rows per name and draws one pie slice per name. For example, 甲, 乙, 甲 gives two
// slices summing to 3.
class CountStat : public TfrmPattern_stat
{
public:
    using TfrmPattern_stat::TfrmPattern_stat;

protected:
    void runStatistics() override
    {
        OpenSql(*ADOQryResult, QStringLiteral("select N_NAME, count(*) as NUM from T_ZC_FS group by N_NAME order by N_NAME"));
    }
    void fillChart() override
    {
        auto *pie = new QPieSeries;
        // Walks the result from first to eof, one slice per row, valued by NUM.
        for (ADOQryResult->first(); !ADOQryResult->eof(); ADOQryResult->next())
            pie->append(ADOQryResult->text(QStringLiteral("N_NAME")), ADOQryResult->real(QStringLiteral("NUM")));
        DBChart1->chart()->addSeries(pie);
    }
};

} // namespace

// Unlike the error guard test, each test function gets a fresh fixture in init and releases it in
// cleanup, so tables and the log start empty each time.
class TestFramework : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensNewOnAnEmptyTableAndCancelsToBrowse();
    void savesInOneTransactionWithItsLogRow();
    void failedSaveKeepsInputAndWritesNothing();
    void missingRequiredFieldStaysInEdit();
    void documentChangedMeanwhileKeepsTheInput();
    void openingAtAKeyThatIsGone();
    void failedCommitWritesNoLogRow();
    void cancellingAModificationShowsTheStoredDocument();
    void deleteShowsTheFirstRemainingDocument();
    void failedDeleteKeepsTheDocument();
    void closingAsksOnlyInEdit();
    void queryDateConditions_data();
    void queryDateConditions();
    void queryOpensTheChosenDocument();
    void statisticsFeedTheChart();
    void statisticsChartSavesAsPng();
    void dateBoxCanBeEmpty();

private:
    // Reads the first column of the first row of a count query, on its own connection apart from
    // the screen's.
    int count(const QString &sql);
    void addItems(const QStringList &names);
    std::unique_ptr<ClientFixture> m_fixture;
};

void TestFramework::init()
{
    m_fixture = std::make_unique<ClientFixture>();
    QVERIFY(m_fixture->start());
    m_fixture->logInAsAdmin();
    // Today is fixed at 2026-12-12, so new documents are dated 2026-12-12 and the query's default
    // range runs from 2026-12-01 to 2026-12-12.
    environment::setToday([] { return QDate(2026, 12, 12); });
}

void TestFramework::cleanup()
{
    m_fixture.reset();
}

int TestFramework::count(const QString &sql)
{
    auto client = m_fixture->server.connectToAccountSet();
    client->call(QStringLiteral("SetZT"), {QStringLiteral("1")});
    return client->open(QStringLiteral("DataSetProvider1"), sql).rows.first().first().toInt();
}

// Keys and dates follow the position: three names give A1 to A3, dated 2026-12-01 to 2026-12-03.
// The single-digit day keeps dates valid only up to nine names.
void TestFramework::addItems(const QStringList &names)
{
    for (int i = 0; i < names.size(); ++i)
        ExecSql(dataModule().ADOQryComm, QStringLiteral("insert into T_ZC_FS (N_ID, N_NAME, D_REG_DATE) values ('A%1', '%2', '2026-12-0%1')")
                                             .arg(i + 1).arg(names[i]));
}

void TestFramework::opensNewOnAnEmptyTableAndCancelsToBrowse()
{
    ItemScreen screen;
    screen.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    // As the tests use it, EditMode is 1 for a new document, 0 while modifying, and -1 when
    // browsing.
    QCOMPARE(screen.EditMode, 1);
    QVERIFY(screen.ToolBtnSave->isEnabled());
    QVERIFY(!screen.ToolBtnNew->isEnabled());
    QCOMPARE(screen.statusText(1), QStringLiteral("制单人:admin"));
    QCOMPARE(screen.date->text(), QStringLiteral("2026-12-12"));

    // No answer is queued, and the cancel goes ahead. Because the table is empty, every navigation
    // and edit button is disabled afterwards except New.
    screen.ToolBtnCancel->click();
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("确实要取消当前单据的填写吗?")});
    QCOMPARE(m_fixture->prompt.messages.first().caption, QString());
    QCOMPARE(screen.EditMode, -1);
    for (QToolButton *button : {screen.ToolBtnFirst, screen.ToolBtnPrior, screen.ToolBtnNext, screen.ToolBtnLast,
                                screen.ToolBtnMod, screen.ToolBtnDel, screen.ToolBtnPrint, screen.ToolBtnSave})
        QVERIFY2(!button->isEnabled(), qPrintable(button->text()));
    QVERIFY(screen.ToolBtnNew->isEnabled());
    QVERIFY(screen.name->isReadOnly());
}

void TestFramework::savesInOneTransactionWithItsLogRow()
{
    ItemScreen screen;
    screen.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    screen.name->setText(QStringLiteral("O'Brien 显示器"));
    screen.ToolBtnSave->click();

    QVERIFY(m_fixture->prompt.messages.isEmpty());
    QVERIFY(!screen.ToolBtnSave->isEnabled());
    QCOMPARE(screen.key->text(), QStringLiteral("FS1"));
    QCOMPARE(screen.name->text(), QStringLiteral("O'Brien 显示器"));
    QCOMPARE(count(QStringLiteral("select count(*) from T_ZC_FS where N_NAME = 'O''Brien 显示器'")), 1);
    auto client = m_fixture->server.connectToAccountSet();
    const ResultSet log = client->open(QStringLiteral("DataSetProviderLogFile"), QStringLiteral("select Table_CZ, Ting, Remark from LogFile"));
    QCOMPARE(log.rows.size(), 1);
    // The log row records the table 固定资产, the operation 新增 and the LogRemark set in
    // ToolBtnNewClick.
    QCOMPARE(log.rows.first(), QVariantList({QStringLiteral("固定资产"), QStringLiteral("新增"), QStringLiteral("新增附属设备FS1")}));
}

void TestFramework::failedSaveKeepsInputAndWritesNothing()
{
    ItemScreen screen;
    screen.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    screen.failAfterWriting = true;
    screen.name->setText(QStringLiteral("打印机"));
    screen.ToolBtnSave->click();

    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("保存失败!")});
    QVERIFY(screen.ToolBtnSave->isEnabled());
    QCOMPARE(screen.name->text(), QStringLiteral("打印机"));
    // The row written before the failure is not in the table, so the write was undone.
    QCOMPARE(count(QStringLiteral("select count(*) from T_ZC_FS")), 0);
    // The connection is usable again: no transaction was left open.
    screen.failAfterWriting = false;
    screen.ToolBtnSave->click();
    QCOMPARE(count(QStringLiteral("select count(*) from T_ZC_FS")), 1);
}

void TestFramework::missingRequiredFieldStaysInEdit()
{
    ItemScreen screen;
    screen.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    screen.ToolBtnSave->click();
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("名称不能为空！")});
    QVERIFY(screen.ToolBtnSave->isEnabled());
    QCOMPARE(screen.EditMode, 1);
}

void TestFramework::documentChangedMeanwhileKeepsTheInput()
{
    addItems({QStringLiteral("甲")});
    ItemScreen screen;
    screen.start(Tfrmpattern_GDZC_Add::Opening::Browse);
    screen.ToolBtnMod->click();
    screen.name->setText(QStringLiteral("乙"));
    // Another connection deletes the row between 修改 and 保存, so the update matches no row.
    m_fixture->server.connectToAccountSet()->exec(QStringLiteral("DataSetProvider1"), QStringLiteral("delete from T_ZC_FS"));
    screen.ToolBtnSave->click();

    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("该单据已被其他用户修改或处理，请刷新后重试！")});
    // The screen stays in modify mode with the typed name, so the user can retry.
    QCOMPARE(screen.EditMode, 0);
    QVERIFY(screen.ToolBtnSave->isEnabled());
    QCOMPARE(screen.name->text(), QStringLiteral("乙"));
    auto client = m_fixture->server.connectToAccountSet();
    const ResultSet log = client->open(QStringLiteral("DataSetProviderLogFile"), QStringLiteral("select count(*) from LogFile"));
    QCOMPARE(log.rows.first().first().toInt(), 0); // no log row for a save that failed
}

void TestFramework::failedCommitWritesNoLogRow()
{
    ItemScreen screen;
    screen.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    // The transaction is rolled back inside WriteRecord, so the commit fails and the save reports
    // 保存失败!.
    screen.lostTransaction = true;
    screen.name->setText(QStringLiteral("打印机"));
    screen.ToolBtnSave->click();
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("保存失败!")});
    QVERIFY(screen.ToolBtnSave->isEnabled());
    auto client = m_fixture->server.connectToAccountSet();
    const ResultSet log = client->open(QStringLiteral("DataSetProviderLogFile"), QStringLiteral("select count(*) from LogFile"));
    QCOMPARE(log.rows.first().first().toInt(), 0);
}

void TestFramework::openingAtAKeyThatIsGone()
{
    addItems({QStringLiteral("甲"), QStringLiteral("乙")});
    {
        ItemScreen screen;
        // start returns false for a key that is not there. The block ends this screen before the
        // query part begins.
        QVERIFY(!screen.start(Tfrmpattern_GDZC_Add::Opening::Browse, QStringLiteral("N_ID"), QStringLiteral("nope")));
        QVERIFY(screen.key->text().isEmpty()); // never another document in its place
    }
    ItemQuery query;
    query.start();
    query.ADOQryTotal->setCurrentRow(1);
    const QString gone = query.ADOQryTotal->text(QStringLiteral("N_ID"));
    // The second listed row is deleted behind the query's back; opening it reports the document is
    // gone and requeries, leaving one row.
    m_fixture->server.connectToAccountSet()->exec(QStringLiteral("DataSetProvider1"),
                                                  QStringLiteral("delete from T_ZC_FS where N_ID = '%1'").arg(gone));
    query.ToolBtnBill->click();
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("该单据已不存在！")});
    QVERIFY(query.openedName.isEmpty());
    QCOMPARE(query.ADOQryTotal->recordCount(), 1); // the list was refreshed
}

void TestFramework::cancellingAModificationShowsTheStoredDocument()
{
    addItems({QStringLiteral("键盘")});
    ItemScreen screen;
    screen.start(Tfrmpattern_GDZC_Add::Opening::Browse);
    QCOMPARE(screen.name->text(), QStringLiteral("键盘"));
    QVERIFY(screen.name->isReadOnly());
    screen.ToolBtnMod->click();
    QCOMPARE(screen.EditMode, 0);
    screen.name->setText(QStringLiteral("鼠标"));

    // The first cancel is answered Cancel and editing continues. The second has no queued answer,
    // proceeds, and shows the stored name 键盘 again.
    m_fixture->prompt.answers = {QMessageBox::Cancel};
    screen.ToolBtnCancel->click();
    QCOMPARE(screen.name->text(), QStringLiteral("鼠标")); // Cancel: still editing
    screen.ToolBtnCancel->click();
    QCOMPARE(m_fixture->prompt.texts(), QStringList({"确实要取消修改吗?", "确实要取消修改吗?"}));
    QCOMPARE(screen.name->text(), QStringLiteral("键盘"));
    QCOMPARE(screen.EditMode, -1);
}

void TestFramework::deleteShowsTheFirstRemainingDocument()
{
    addItems({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
    ItemScreen screen;
    screen.start(Tfrmpattern_GDZC_Add::Opening::Browse);
    screen.ToolBtnLast->click();
    QCOMPARE(screen.name->text(), QStringLiteral("丙"));
    // Deleting the last document, 丙, shows the first remaining one, 甲. The next delete is answered
    // Cancel and removes nothing.
    screen.ToolBtnDel->click();
    QCOMPARE(m_fixture->prompt.texts(), QStringList{DeletePrompt});
    QCOMPARE(screen.name->text(), QStringLiteral("甲"));
    QCOMPARE(count(QStringLiteral("select count(*) from T_ZC_FS")), 2);

    m_fixture->prompt.answers = {QMessageBox::Cancel};
    screen.ToolBtnDel->click();
    QCOMPARE(count(QStringLiteral("select count(*) from T_ZC_FS")), 2);
}

void TestFramework::failedDeleteKeepsTheDocument()
{
    addItems({QStringLiteral("甲")});
    ItemScreen screen;
    screen.start(Tfrmpattern_GDZC_Add::Opening::Browse);
    screen.failAfterWriting = true;
    screen.ToolBtnDel->click();
    // The confirmation comes first, then the failure text with its padding spaces kept. The row is
    // still there.
    QCOMPARE(m_fixture->prompt.texts(), QStringList({DeletePrompt, QStringLiteral("   删除失败!  ")}));
    QCOMPARE(count(QStringLiteral("select count(*) from T_ZC_FS")), 1);
    QCOMPARE(screen.name->text(), QStringLiteral("甲"));
}

void TestFramework::closingAsksOnlyInEdit()
{
    addItems({QStringLiteral("甲")});
    ItemScreen screen;
    screen.start(Tfrmpattern_GDZC_Add::Opening::Browse);
    screen.show();
    QVERIFY(screen.close());
    QVERIFY(m_fixture->prompt.messages.isEmpty());

    // A new document nobody typed into closes without a question.
    ItemScreen untouched;
    untouched.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    untouched.show();
    QVERIFY(untouched.close());
    QVERIFY(m_fixture->prompt.messages.isEmpty());

    ItemScreen editing;
    editing.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    editing.show();
    editing.name->setText(QStringLiteral("乙"));
    m_fixture->prompt.answers = {QMessageBox::No};
    // Answered No, the close is refused and the screen stays visible. The following close has no
    // answer, asks again and closes.
    QVERIFY(!editing.close());
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("当前单据信息未保存，确定要关闭吗?")});
    QVERIFY(editing.isVisible());
    QVERIFY(editing.close());

    // Nor does a document opened for 修改 and left as it was.
    screen.show();
    screen.ToolBtnMod->click();
    QVERIFY(screen.close());
    // The two messages are the refused question and the one from the second close; closing a 修改
    // document that was left unchanged adds none.
    QCOMPARE(m_fixture->prompt.messages.size(), 2);
}

void TestFramework::queryDateConditions_data()
{
    QTest::addColumn<bool>("from");
    QTest::addColumn<bool>("to");
    QTest::addColumn<QString>("conditions");
    QTest::addColumn<int>("rows");
    QTest::newRow("opening range: this month to today")
        << true << true << " AND datediff('d',D_REG_DATE,'2026-12-01') <= 0 AND datediff('d',D_REG_DATE,'2026-12-12') >= 0" << 3;
    QTest::newRow("from only") << true << false << " AND datediff('d',D_REG_DATE,'2026-12-01') <= 0" << 4;
    QTest::newRow("empty boxes: no date condition") << false << false << "" << 5;
}

void TestFramework::queryDateConditions()
{
    QFETCH(bool, from);
    QFETCH(bool, to);
    QFETCH(QString, conditions);
    QFETCH(int, rows);
    for (const char *row : {"('B1', 'x', '2026-12-01')", "('B2', 'x', '2026-12-12 18:30:00')", "('B3', 'x', '2026/12/5')",
                            "('B4', 'x', '2026-12-13')", "('B5', 'x', '2026-11-30')"})
        ExecSql(dataModule().ADOQryComm, QStringLiteral("insert into T_ZC_FS (N_ID, N_NAME, D_REG_DATE) values ") + QString::fromLatin1(row));
    ItemQuery query;
    query.start();
    QCOMPARE(query.DBDateTimeEditEh1->text(), QStringLiteral("2026-12-01"));
    QCOMPARE(query.DBDateTimeEditEh2->text(), QStringLiteral("2026-12-12"));
    if (!from)
        query.DBDateTimeEditEh1->clearValue();
    if (!to)
        query.DBDateTimeEditEh2->clearValue();
    query.ToolBtnQry->click();
    QCOMPARE(query.dateConditions(QStringLiteral("D_REG_DATE")), conditions);
    QCOMPARE(query.ADOQryTotal->recordCount(), rows);

    // The quote in the filter is doubled in the SQL; no name contains y', so no rows come back.
    query.nameFilter->setText(QStringLiteral("y'"));
    query.ToolBtnQry->click();
    QCOMPARE(query.ADOQryTotal->recordCount(), 0);
    QVERIFY(query.lastSql.endsWith(QStringLiteral("and N_NAME like '%y''%' ")));
}

void TestFramework::queryOpensTheChosenDocument()
{
    ItemQuery query;
    query.start();
    // With an empty result, opening a document and exporting both do nothing, and no message is
    // shown.
    query.ToolBtnBill->click(); // empty result: nothing
    QVERIFY(query.openedName.isEmpty());
    query.ToolBtnExcel->click();
    QVERIFY(m_fixture->prompt.messages.isEmpty());

    addItems({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
    query.ToolBtnQry->click();
    query.ADOQryTotal->setCurrentRow(1);
    query.ToolBtnBill->click();
    QCOMPARE(query.openedName, QStringLiteral("乙"));
    QVERIFY(query.openedInBrowse);
}

void TestFramework::statisticsFeedTheChart()
{
    addItems({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("甲")});
    CountStat stat;
    stat.start();
    QCOMPARE(stat.ADOQryResult->recordCount(), 2);
    auto *pie = qobject_cast<QPieSeries *>(stat.DBChart1->chart()->series().value(0));
    QVERIFY(pie);
    QCOMPARE(pie->count(), 2);
    QCOMPARE(pie->sum(), 3.0);
    // start has already run the statistics and filled the chart; the query button is hidden on
    // this screen.
    QVERIFY(!stat.ToolBtnQry->isVisible());
}

void TestFramework::statisticsChartSavesAsPng()
{
    addItems({QStringLiteral("甲"), QStringLiteral("乙")});
    CountStat stat;
    stat.start();
    QTemporaryDir dir;
    ScriptedPrompt &prompt = m_fixture->prompt;

    // The suffix is added when the name has none.
    prompt.fileAnswers << dir.filePath(QStringLiteral("chart"));
    stat.ToolBtnSaveChart->click();
    QCOMPARE(prompt.fileDialogs, QStringList{QStringLiteral("保存图表")});
    const QImage picture(dir.filePath(QStringLiteral("chart.png")), "PNG");
    QVERIFY(!picture.isNull());

    // Cancelled: nothing written, nothing said.
    stat.ToolBtnSaveChart->click();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("chart.png")});

    // The folder does not exist, so writing fails and the message names the path with native
    // separators.
    const QString unwritable = dir.filePath(QStringLiteral("missing/chart.png"));
    prompt.fileAnswers << unwritable;
    stat.ToolBtnSaveChart->click();
    QCOMPARE(prompt.texts(), QStringList{QStringLiteral("保存图表失败：") + QDir::toNativeSeparators(unwritable)});
    QVERIFY(!QFileInfo::exists(unwritable));
}

void TestFramework::dateBoxCanBeEmpty()
{
    DateBox box;
    QVERIFY(!box.hasValue());
    QCOMPARE(box.text(), QString());
    QVERIFY(!box.value().isValid());
    box.setValue(QDate(2026, 2, 28));
    QCOMPARE(box.text(), QStringLiteral("2026-02-28"));
    // Setting a null date empties the box again.
    box.setValue(QDate());
    QVERIFY(!box.hasValue());
}

QTEST_MAIN(TestFramework)
#include "tst_framework.moc"
