// Repair requests, maintenance and overhauls, their queries and the
// request picker, against a real server.
#include <QtTest>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <functional>

#include "amountedit.h"
#include "assetfields.h"
#include "clientfixture.h"
#include "datagrid.h"
#include "datebox.h"
#include "environment.h"
#include "lifecycle.h"
#include "pickeredit.h"
#include "pickers.h"
#include "printmenu.h"
#include "printtemplates.h"
#include "reportrenderer.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "tfrmgdzc_jianxiu.h"
#include "tfrmgdzc_jianxiu_qry.h"
#include "tfrmgdzcbaoyang.h"
#include "tfrmgdzcbaoyang_qry.h"
#include "tfrmgdzcweixiu.h"
#include "tfrmgdzcweixiu_qry.h"
#include "tfrmselect_qingxiu.h"
#include "upkeeptransitions.h"

namespace {

// Expected text whenever another workstation changed the asset row between the screen reading it
// and the screen writing: every row below that alters T_ENTERPRISE in "meanwhile" expects this
// message and an unchanged document.
const QString AssetStale = lifecycle::AssetChangedMessage;
// Expected text when the document row itself changed underneath the screen, for example an
// overhaul took up the request or another workstation completed the order; the screen's own write
// is then refused.
const QString DocumentStale = lifecycle::DocumentChangedMessage;

// Runs `act` on the next modal dialog once it shows (then the caller's
// exec() continues); `act` must close it.
void onNextModal(std::function<void(QWidget *)> act)
{
    // A zero-delay single shot only fires once an event loop runs, which here is the loop inside
    // the modal exec() that the caller's next click starts; so this must be armed before that
    // click. A failing QVERIFY only returns from the lambda, but the failure is still recorded for
    // the running test.
    QTimer::singleShot(0, qApp, [act] {
        QWidget *modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        act(modal);
    });
}

// Stands for a scan: the field is emptied first so typed keys never append to a shown barcode, and
// editingFinished is emitted directly because keyClicks without Return or a focus change does not
// emit it.
void typeBarcode(AssetFields *assets, const QString &barcode)
{
    assets->EditTiaoXingMa->clear();
    QTest::keyClicks(assets->EditTiaoXingMa, barcode);
    emit assets->EditTiaoXingMa->editingFinished();
}

} // namespace

// Each slot runs against a freshly started server with a clerk logged in, while m_other is a
// second connection that plays the administrator and the other workstation. Data-driven slots pair
// with a _data table whose rows Qt runs one by one, calling init and cleanup around each row.
class TestUpkeep : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void repairRequest_data();
    void repairRequest();
    void maintenance_data();
    void maintenance();
    void maintenanceEndsAfterItStarts();
    void maintenanceDatesOutliveTheDocument();
    void overhaul_data();
    void overhaul();
    void completeRightAfterSaving();
    void raceMovedRequestIsNotMovedBack();
    void raceOrderCompletedElsewhere();
    void requestTakenUpOnce();
    void requestPickerListsFreeRequests();
    void requestDocumentKeepsTheOverhaulBrowseSet();
    void newRequestForgetsTheShownBarcode();
    void requestCostIsItsOwn();
    void queries_data();
    void queries();
    void printLayouts();

private:
    // What the test finds in place: written by the administrator, since
    // the clerk's rights write only what the upkeep screens do.
    void sql(const QString &statement) { m_other->exec(QStringLiteral("DataSetProvider1"), statement); }
    // Another workstation: its own connection to the server.
    void other(const QString &statements);
    QVariantList row(const QString &query);
    // The key is spliced into the SQL as given; a missing asset yields an empty string, not a
    // failure.
    QString stateOf(const QString &asset) { return row("select N_STATE from T_ENTERPRISE where N_ID = '" + asset + "'").value(0).toString(); }
    int count(const QString &table) { return row("select count(*) from " + table).value(0).toInt(); }
    // N_ID and N_M_ID are both the key and the barcode is "TX-" plus the key, so asset A scans as
    // TX-A. Price 100 is the cost a new repair request proposes. Assets are inserted as not lent
    // unless a row passes another N_JIECHU.
    void addAsset(const QString &key, const QString &state, const QString &lending = QStringLiteral("未借出"));

    std::unique_ptr<ClientFixture> m_fixture;
    std::unique_ptr<RemoteClient> m_other;
};

// Runs before every test function and every data row, so no rows, prompts or screens carry over
// from one case to the next.
void TestUpkeep::init()
{
    m_fixture = std::make_unique<ClientFixture>();
    QVERIFY(m_fixture->start());
    // A clerk with the rights of the upkeep screens and their queries only.
    m_fixture->logInAsClerk({13, 14, 15, 27, 28, 29});
    m_other = m_fixture->server.connectToAccountSet();
    // Fixing today at 2026-12-10 makes every date default predictable: a new request stores
    // D_SJ_DATE 2026-12-10, a new maintenance opens with both dates on 2026-12-10, and the query
    // screens' default range runs from 2026-12-01 to 2026-12-10.
    environment::setToday([] { return QDate(2026, 12, 10); });
    // Called in both init and cleanup, so pickers starts empty for each test whatever the previous
    // one left in it.
    pickers::clear();
}

void TestUpkeep::cleanup()
{
    pickers::clear();
    // The second connection is dropped before the fixture whose server handed it out.
    m_other.reset();
    m_fixture.reset();
}

// Splits on semicolons and skips empty parts, so an empty string runs nothing and the joined pairs
// built from lifecycle::statement run one at a time. Each statement must change exactly one row; a
// statement that matches nothing fails here, in the same way a save that lost a race would.
void TestUpkeep::other(const QString &statements)
{
    // The other workstation's every statement goes through (its save came first).
    for (const QString &statement : statements.split(u';', Qt::SkipEmptyParts))
        QCOMPARE(m_other->exec(QStringLiteral("DataSetProvider1"), statement), 1);
}

// Returns the first row of the result, or an empty list when there is none; the maintenance and
// overhaul checks read an empty list as "gone".
QVariantList TestUpkeep::row(const QString &query)
{
    return m_other->open(QStringLiteral("DataSetProvider1"), query).rows.value(0);
}

void TestUpkeep::addAsset(const QString &key, const QString &state, const QString &lending)
{
    // %1 is used three times and replaced everywhere by the key; %2 and %3 give state and lending.
    sql(QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_TX_NUM, N_STATE, N_JIECHU, F_PRICE, N_LB_ID) "
                       "values ('%1', '%1', 'TX-%1', '%2', '%3', 100, '电脑')").arg(key, state, lending));
}

// Repair request: (event, row, asset state) -> message, resulting states.
void TestUpkeep::repairRequest_data()
{
    // The event is one of new, move, modify or delete. stateA and stateB are the N_STATE values of
    // assets A and B afterwards, and requests is the number of rows left in T_ZC_SQXL.
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("before");    // data another workstation wrote before the screen opened
    QTest::addColumn<QString>("meanwhile"); // ... while the screen edits
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stateA");
    QTest::addColumn<QString>("stateB");
    QTest::addColumn<int>("requests");

    // An overhaul row pointing at request ZCQX00000001 on asset A is what marks the request as
    // taken up. Put in "before", the screen sees it when it opens; put in "meanwhile", only the
    // save or delete can find it.
    const QString takenUp = "insert into T_ZC_JX (N_JX_ID, N_JX_D_ID, N_JX_SB_ID) values ('ZCJX9', 'ZCQX00000001', 'A')";
    // Example: A starts in 使用中, the new request is saved, A becomes 维修中, B keeps 未使用 and one
    // request row exists.
    QTest::newRow("new: available -> 维修中") << "new" << "" << "" << "" << "维修中" << "未使用" << 1;
    // The lending changes after the barcode was read, so the insert is refused: A keeps its
    // starting 使用中 and no request row is written.
    QTest::newRow("new: lent meanwhile") << "new" << "" << "update T_ENTERPRISE set N_JIECHU = '已借出' where N_ID = 'A'"
                                         << AssetStale << "使用中" << "未使用" << 0;
    QTest::newRow("new: in maintenance meanwhile") << "new" << "" << "update T_ENTERPRISE set N_STATE = '保养中' where N_ID = 'A'"
                                                   << AssetStale << "保养中" << "未使用" << 0;
    // The stored request on A is moved to B: A is released to 未使用 and B is taken to 维修中.
    QTest::newRow("move: old 未使用, new 维修中") << "move" << "" << "" << "" << "未使用" << "维修中" << 1;
    // B is taken by another workstation before the save, so nothing moves: A stays 维修中 and B keeps
    // the other workstation's 清理中.
    QTest::newRow("move: new asset taken meanwhile") << "move" << "" << "update T_ENTERPRISE set N_STATE = '清理中' where N_ID = 'B'"
                                                     << AssetStale << "维修中" << "清理中" << 1;
    QTest::newRow("modify: taken up meanwhile") << "modify" << "" << takenUp << DocumentStale << "维修中" << "未使用" << 1;
    // Here the refusal comes when 修改 is pressed, so Save never becomes enabled and the typing
    // branch is skipped.
    QTest::newRow("modify: shown taken up") << "modify" << takenUp << "" << "此资产已经检修通过，不允许修改！" << "维修中" << "未使用" << 1;
    QTest::newRow("delete: 维修中 -> 未使用") << "delete" << "" << "" << "" << "未使用" << "未使用" << 0;
    QTest::newRow("delete: taken up meanwhile") << "delete" << "" << takenUp << DocumentStale << "维修中" << "未使用" << 1;
    QTest::newRow("delete: shown taken up") << "delete" << takenUp << "" << "此资产已经检修通过，不允许删除！" << "维修中" << "未使用" << 1;
    // Another workstation ended the repair by setting A to 使用中, so the delete must not put A back
    // to 未使用; the request row stays.
    QTest::newRow("delete: repair ended meanwhile") << "delete" << "" << "update T_ENTERPRISE set N_STATE = '使用中' where N_ID = 'A'"
                                                    << AssetStale << "使用中" << "未使用" << 1;
}

void TestUpkeep::repairRequest()
{
    QFETCH(QString, event);
    QFETCH(QString, before);
    QFETCH(QString, meanwhile);
    QFETCH(QString, message);
    QFETCH(QString, stateA);
    QFETCH(QString, stateB);
    QFETCH(int, requests);

    const bool isNew = event == u"new";
    // For a new request A starts in 使用中; for every other event A starts in 维修中, which matches the
    // stored request.
    addAsset(QStringLiteral("A"), isNew ? QStringLiteral("使用中") : QStringLiteral("维修中"));
    addAsset(QStringLiteral("B"), QStringLiteral("未使用"));
    // The stored request is the only row in T_ZC_SQXL, so opening in Browse shows it.
    if (!isNew)
        sql("insert into T_ZC_SQXL (N_SQXL_ID, N_ZC_ID_FK, N_SQXL_FZ_REN, N_SQXL_BUMEN, D_SJ_DATE, D_WC_DATE) "
            "values ('ZCQX00000001', 'A', '张三', '财务部', '2026-12-01', '2026-12-20')");
    if (!before.isEmpty())
        other(before);

    TfrmGDZCWeiXiu screen;
    screen.start(isNew ? Tfrmpattern_GDZC_Add::Opening::NewDocument : Tfrmpattern_GDZC_Add::Opening::Browse);
    // For delete, the other workstation writes after the screen has read the request, so only the
    // delete itself can notice the change.
    if (event == u"delete") {
        other(meanwhile);
        screen.ToolBtnDel->click();
    } else {
        if (isNew) {
            typeBarcode(screen.assets(), QStringLiteral("TX-A"));
            screen.EditBuMen->setText(QStringLiteral("财务部"));
        } else {
            screen.ToolBtnMod->click();
        }
        // Save is enabled only if the request was entered anew or 修改 was accepted; the "shown
        // taken up" row leaves it disabled.
        if (screen.ToolBtnSave->isEnabled()) {
            if (event == u"move")
                typeBarcode(screen.assets(), QStringLiteral("TX-B"));
            // A name with an apostrophe must reach storage unchanged; the row check below expects
            // O'Neil.
            screen.EditFZRen->setText(QStringLiteral("O'Neil"));
            // Running "meanwhile" after the input and just before Save makes the save itself
            // detect the change.
            other(meanwhile);
            screen.ToolBtnSave->click();
            // A refused save stays in edit with the input as typed.
            QCOMPARE(screen.ToolBtnSave->isEnabled(), !message.isEmpty());
            QCOMPARE(screen.EditFZRen->text(), QStringLiteral("O'Neil"));
        }
    }
    // The delete question shows up in every delete row that gets past the early checks, so it is
    // dropped; what remains must be exactly the expected refusal, or nothing.
    QStringList texts = m_fixture->prompt.texts();
    texts.removeAll(QStringLiteral("确实要删除整张单子吗？"));
    QCOMPARE(texts, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(stateOf(QStringLiteral("A")), stateA);
    QCOMPARE(stateOf(QStringLiteral("B")), stateB);
    QCOMPARE(count(QStringLiteral("T_ZC_SQXL")), requests);
    if (isNew && message.isEmpty()) {
        // 2026-12-10 is the fixed today, 100.0 is the cost proposed from A's price, and typeof
        // checks that F_MONEY is stored as a real number rather than as text.
        QCOMPARE(row("select N_SQXL_ID, N_ZC_ID_FK, N_SQXL_FZ_REN, D_SJ_DATE, F_CHENGBEN, typeof(F_MONEY) from T_ZC_SQXL"),
                 QVariantList({"ZCQX00000001", "A", "O'Neil", "2026-12-10", 100.0, "real"}));
        QCOMPARE(screen.LabelState->text(), QStringLiteral("未检修"));
    }
}

// Maintenance: (event, row, asset state) -> message, resulting states.
void TestUpkeep::maintenance_data()
{
    // Same columns as the repair request table, except that the result is the state of the single
    // maintenance order rather than a row count.
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stateA");
    QTest::addColumn<QString>("stateB");
    // order is "open" when N_WC_STATE is NULL, the stored text when it is set, and "gone" when no
    // T_ZC_BY row exists.
    QTest::addColumn<QString>("order"); // "open", "完成" or "gone"

    // Marks every maintenance row as completed without touching the asset, so A stays 保养中; used in
    // "before" to show the screen an order that is already completed.
    const QString done = "update T_ZC_BY set N_WC_STATE = '完成'";
    // What a second workstation's "完成" writes: the same conditional statements.
    const QString completed = lifecycle::statement(upkeep::maintenanceOrderCompletes(), "ZCBY00000001") + u';'
                              + lifecycle::statement(upkeep::maintenanceEnds(), "A");
    QTest::newRow("new: available -> 保养中") << "new" << "" << "" << "" << "保养中" << "未使用" << "open";
    // The asset changes after the barcode was read: the save is refused, A keeps 维修中 and no order
    // row is written.
    QTest::newRow("new: in repair meanwhile") << "new" << "" << "update T_ENTERPRISE set N_STATE = '维修中' where N_ID = 'A'"
                                              << AssetStale << "维修中" << "未使用" << "gone";
    QTest::newRow("move: old 未使用, new 保养中") << "move" << "" << "" << "" << "未使用" << "保养中" << "open";
    QTest::newRow("modify: completed") << "modify" << done << "" << "此资产已保养完成, 不允许修改！" << "保养中" << "未使用" << "完成";
    QTest::newRow("delete: 保养中 -> 未使用") << "delete" << "" << "" << "" << "未使用" << "未使用" << "gone";
    QTest::newRow("delete: completed") << "delete" << done << "" << "此资产已保养完成, 不允许删除！" << "保养中" << "未使用" << "完成";
    // The other workstation completes the order first, which releases A to 未使用; the screen's
    // delete is then refused and the completed row stays.
    QTest::newRow("delete: completed meanwhile") << "delete" << "" << completed << DocumentStale << "未使用" << "未使用" << "完成";
    QTest::newRow("complete: 保养中 -> 未使用") << "complete" << "" << "" << "" << "未使用" << "未使用" << "完成";
    QTest::newRow("complete: twice, the second is refused") << "complete" << "" << completed << DocumentStale << "未使用" << "未使用" << "完成";
    // A was moved out of 保养中 by another workstation, so 完成 is refused: the order stays open and A
    // keeps 使用中.
    QTest::newRow("complete: asset changed meanwhile") << "complete" << "" << "update T_ENTERPRISE set N_STATE = '使用中' where N_ID = 'A'"
                                                       << AssetStale << "使用中" << "未使用" << "open";
}

void TestUpkeep::maintenance()
{
    QFETCH(QString, event);
    QFETCH(QString, before);
    QFETCH(QString, meanwhile);
    QFETCH(QString, message);
    QFETCH(QString, stateA);
    QFETCH(QString, stateB);
    QFETCH(QString, order);

    const bool isNew = event == u"new";
    // Except for new orders, A starts in 保养中 to match the stored order inserted below.
    addAsset(QStringLiteral("A"), isNew ? QStringLiteral("使用中") : QStringLiteral("保养中"));
    addAsset(QStringLiteral("B"), QStringLiteral("未使用"));
    if (!isNew)
        sql("insert into T_ZC_BY (N_BY_ID, N_ZC_ID, N_BY_FZ_REN, D_QY_DATE, D_BY_DATE) "
            "values ('ZCBY00000001', 'A', '张三', '2026-12-01', '2026-12-09')");
    if (!before.isEmpty())
        other(before);

    TfrmGDZCBaoYang screen;
    screen.start(isNew ? Tfrmpattern_GDZC_Add::Opening::NewDocument : Tfrmpattern_GDZC_Add::Opening::Browse);
    if (event == u"delete" || event == u"complete") {
        // 完成 starts enabled only for an order that is still open when the screen opens; "before"
        // is non-empty only in the rows that mark it completed.
        QVERIFY(screen.ToolButton2->isEnabled() == (before.isEmpty()));
        // Passing through the bar code field empties it; the stored row still names the asset.
        screen.assets()->EditTiaoXingMa->clear();
        other(meanwhile);
        (event == u"delete" ? screen.ToolBtnDel : screen.ToolButton2)->click();
    } else {
        if (isNew)
            typeBarcode(screen.assets(), QStringLiteral("TX-A"));
        else
            screen.ToolBtnMod->click();
        if (screen.ToolBtnSave->isEnabled()) {
            if (event == u"move")
                typeBarcode(screen.assets(), QStringLiteral("TX-B"));
            screen.EditFZRen->setText(QStringLiteral("李四"));
            // The amount is typed with one decimal; the check after the save shows whether the
            // document was reloaded in its two-decimal form.
            screen.EditMoney->setText(QStringLiteral("12.5"));
            other(meanwhile);
            screen.ToolBtnSave->click();
            QCOMPARE(screen.ToolBtnSave->isEnabled(), !message.isEmpty());
            // Saved, the document is browsed and shows the amount as prints do.
            QCOMPARE(screen.EditMoney->text(), message.isEmpty() ? QStringLiteral("12.50") : QStringLiteral("12.5"));
        }
    }
    // The question comes only when the action gets past its early checks: an order already
    // completed at opening is refused before any question, while a change made meanwhile is found
    // after the question.
    QStringList expected;
    if (event == u"complete" && before.isEmpty())
        expected << QStringLiteral("该操作不可恢复，还要继续吗?");
    if (event == u"delete" && before.isEmpty())
        expected << QStringLiteral("确实要删除整张单子吗？");
    if (!message.isEmpty())
        expected << message;
    QCOMPARE(m_fixture->prompt.texts(), expected);
    QCOMPARE(stateOf(QStringLiteral("A")), stateA);
    QCOMPARE(stateOf(QStringLiteral("B")), stateB);
    const QVariantList stored = row("select N_WC_STATE from T_ZC_BY");
    // Example: no row gives "gone", a NULL N_WC_STATE gives "open", and 完成 stays 完成.
    QCOMPARE(stored.isEmpty() ? QStringLiteral("gone") : stored.value(0).isNull() ? QStringLiteral("open") : stored.value(0).toString(), order);
    // Once the order is completed, 完成 is disabled, so it cannot be pressed twice from this screen.
    if (event == u"complete" && message.isEmpty())
        QVERIFY(!screen.ToolButton2->isEnabled());
}

// An end date before the start date is refused before anything is written; the same day for both
// dates is accepted.
void TestUpkeep::maintenanceEndsAfterItStarts()
{
    addAsset(QStringLiteral("A"), QStringLiteral("使用中"));
    TfrmGDZCBaoYang screen;
    screen.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    typeBarcode(screen.assets(), QStringLiteral("TX-A"));
    screen.EditFZRen->setText(QStringLiteral("李四"));
    // Start 2026-12-12 and end 2026-12-11: the end is one day too early.
    screen.DateTimePickerQY->setValue(QDate(2026, 12, 12));
    screen.DateTimePickerBY->setValue(QDate(2026, 12, 11));
    screen.ToolBtnSave->click();
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("终止日期不能早于启用日期！")});
    QVERIFY(screen.ToolBtnSave->isEnabled());
    QCOMPARE(count(QStringLiteral("T_ZC_BY")), 0);
    QCOMPARE(stateOf(QStringLiteral("A")), QStringLiteral("使用中"));

    // One day of maintenance is a range too.
    screen.DateTimePickerBY->setValue(QDate(2026, 12, 12));
    screen.ToolBtnSave->click();
    // messages still holds only the earlier refusal, so the second save showed nothing.
    QCOMPARE(m_fixture->prompt.messages.size(), 1);
    QCOMPARE(row("select D_QY_DATE, D_BY_DATE from T_ZC_BY"),
             QVariantList({QStringLiteral("2026-12-12"), QStringLiteral("2026-12-12")}));
}

// A new document opens on today's dates, while 新增 pressed on a browsed order clears its other
// fields but keeps the dates it shows.
void TestUpkeep::maintenanceDatesOutliveTheDocument()
{
    addAsset(QStringLiteral("A"), QStringLiteral("保养中"));
    sql("insert into T_ZC_BY (N_BY_ID, N_ZC_ID, N_BY_FZ_REN, D_QY_DATE, D_BY_DATE) "
        "values ('ZCBY00000001', 'A', '张三', '2026-12-01', '2026-12-09')");
    TfrmGDZCBaoYang opened;
    opened.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    // 2026-12-10 is the fixed today, not a stored date.
    QCOMPARE(opened.DateTimePickerQY->text(), QStringLiteral("2026-12-10"));
    QCOMPARE(opened.DateTimePickerBY->text(), QStringLiteral("2026-12-10"));

    // Neither 新增 nor clearing the shown order changes them.
    TfrmGDZCBaoYang screen;
    screen.start(Tfrmpattern_GDZC_Add::Opening::Browse);
    QCOMPARE(screen.DateTimePickerQY->text(), QStringLiteral("2026-12-01"));
    screen.ToolBtnNew->click();
    QVERIFY(screen.EditFZRen->text().isEmpty());
    QCOMPARE(screen.DateTimePickerQY->text(), QStringLiteral("2026-12-01"));
    QCOMPARE(screen.DateTimePickerBY->text(), QStringLiteral("2026-12-09"));
}

// Overhaul: (event, row, asset state) -> message, resulting states.
void TestUpkeep::overhaul_data()
{
    QTest::addColumn<QString>("event");
    // fromRequest decides whether the overhaul is made from request ZCQX00000001, whose key ends
    // up in N_JX_D_ID, or from the asset's barcode.
    QTest::addColumn<bool>("fromRequest");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stateA");
    QTest::addColumn<QString>("order"); // "open", "完成" or "gone"

    // The other workstation's completion of overhaul ZCJX00000001, built by the lifecycle, with
    // 使用中 as the state after repair.
    const QString completed = lifecycle::statement(upkeep::overhaulOrderCompletes(), "ZCJX00000001") + u';'
                              + lifecycle::statement(upkeep::overhaulCompletes("使用中"), "A");
    QTest::newRow("new from asset: available -> 检修中") << "new" << false << "" << "" << "" << "检修中" << "open";
    // Without a where clause the update still changes one row, because A is the only asset;
    // other() requires exactly that.
    QTest::newRow("new from asset: lent meanwhile") << "new" << false << "" << "update T_ENTERPRISE set N_JIECHU = '已借出'"
                                                    << AssetStale << "使用中" << "gone";
    QTest::newRow("new from request: 维修中 -> 检修中") << "new" << true << "" << "" << "" << "检修中" << "open";
    QTest::newRow("new from request: lent meanwhile") << "new" << true << "" << "update T_ENTERPRISE set N_JIECHU = '已借出'"
                                                      << AssetStale << "维修中" << "gone";
    // A deleted overhaul returns the asset to the state it came from: 维修中 when a request is still
    // pending, 未使用 otherwise.
    QTest::newRow("delete from request: back to 维修中") << "delete" << true << "" << "" << "" << "维修中" << "gone";
    QTest::newRow("delete from asset: back to 未使用") << "delete" << false << "" << "" << "" << "未使用" << "gone";
    QTest::newRow("delete: completed meanwhile") << "delete" << true << "" << completed << DocumentStale << "使用中" << "完成";
    // An asset that moved into a change request cannot leave overhaul, so the delete is refused
    // and the overhaul stays open.
    QTest::newRow("delete: asset in a change request") << "delete" << false << "update T_ENTERPRISE set N_STATE = '变更中'" << ""
                                                       << "此资产正在变更申请中, 不允许取消检修！" << "变更中" << "open";
    QTest::newRow("modify: asset lent") << "modify" << false << "update T_ENTERPRISE set N_JIECHU = '已借出'" << ""
                                        << "此资产已借出, 不允许修改检修资料！" << "检修中" << "open";
    QTest::newRow("modify: completed") << "modify" << false << "update T_ZC_JX set N_WC_STATE = '完成'" << ""
                                       << "此资产已检修完成, 不允许修改！" << "检修中" << "完成";
    QTest::newRow("modify: open, asset and request kept") << "modify" << true << "" << "" << "" << "检修中" << "open";
    // The stored state after repair is not one of the allowed two, so an edit that leaves it as it
    // is cannot be saved.
    QTest::newRow("modify: a stored odd state after repair is not saved") << "modify" << false
        << "update T_ZC_JX set N_WXH_STATE = '维修中'" << "" << "维修后状态只能是未使用或使用中！" << "检修中" << "open";
    // 完成 puts A into the stored N_WXH_STATE, here 使用中.
    QTest::newRow("complete: the chosen 使用中") << "complete" << true << "" << "" << "" << "使用中" << "完成";
    QTest::newRow("complete: only 未使用 or 使用中") << "complete" << true << "update T_ZC_JX set N_WXH_STATE = '维修中'" << ""
                                                    << "维修后状态只能是未使用或使用中，请先修改检修单！" << "检修中" << "open";
    // The other workstation completes first, so this screen's 完成 is refused; A already has the
    // other workstation's 使用中.
    QTest::newRow("complete: twice, the second is refused") << "complete" << false << "" << completed << DocumentStale << "使用中" << "完成";
}

void TestUpkeep::overhaul()
{
    QFETCH(QString, event);
    QFETCH(bool, fromRequest);
    QFETCH(QString, before);
    QFETCH(QString, meanwhile);
    QFETCH(QString, message);
    QFETCH(QString, stateA);
    QFETCH(QString, order);

    const bool isNew = event == u"new";
    // New from a request: A waits in 维修中. New from the asset: A is in 使用中. Existing overhaul: A is
    // in 检修中.
    addAsset(QStringLiteral("A"), isNew ? (fromRequest ? QStringLiteral("维修中") : QStringLiteral("使用中")) : QStringLiteral("检修中"));
    if (fromRequest)
        sql("insert into T_ZC_SQXL (N_SQXL_ID, N_ZC_ID_FK, N_SQXL_BUMEN, N_SQXL_SH, N_CPCS, D_SJ_DATE) "
            "values ('ZCQX00000001', 'A', '财务部', '紧急', '维修站', '2026-12-01')");
    // Without a request N_JX_D_ID is stored as an empty string; the check at the end reads both
    // that and NULL as an empty QString.
    if (!isNew)
        sql(QStringLiteral("insert into T_ZC_JX (N_JX_ID, N_JX_D_ID, N_JX_SB_ID, N_WXH_STATE, N_FZ_REN, N_WX_DANWEI, "
                           "N_JX_DANWEI, D_PG_DATE, D_FS_DATE, D_WX_DATE) values ('ZCJX00000001', '%1', 'A', '使用中', '张三', "
                           "'维修站', '主板', '2026-12-01', '2026-12-02', '2026-12-09')").arg(fromRequest ? "ZCQX00000001" : ""));
    if (!before.isEmpty())
        other(before);

    TfrmGdZc_JianXiu screen;
    screen.start(isNew ? Tfrmpattern_GDZC_Add::Opening::NewDocument : Tfrmpattern_GDZC_Add::Opening::Browse);
    if (isNew) {
        QVERIFY(!screen.DateTimePickerWX->hasValue()); // the dates start empty
        if (fromRequest) {
            // choose() must close the picker, as onNextModal requires. The fields checked below
            // come from the request row: N_CPCS fills the repair unit and D_SJ_DATE fills the
            // first date.
            onNextModal([](QWidget *modal) { qobject_cast<TfrmSelect_QingXiu *>(modal)->choose(); });
            screen.BtnQX->click();
            QCOMPARE(screen.EditQXNo->text(), QStringLiteral("ZCQX00000001"));
            QCOMPARE(screen.EditWXDanWei->text(), QStringLiteral("维修站"));
            QCOMPARE(screen.DateTimePickerPG->text(), QStringLiteral("2026-12-01"));
        } else {
            typeBarcode(screen.assets(), QStringLiteral("TX-A"));
            screen.EditWXDanWei->setText(QStringLiteral("维修站"));
            screen.DateTimePickerPG->setValue(QDate(2026, 12, 1));
        }
        // Both ways of starting must end on asset A before the remaining input is typed.
        QCOMPARE(screen.assets()->key(), QStringLiteral("A"));
        screen.DateTimePickerFS->setValue(QDate(2026, 12, 2));
        screen.DateTimePickerWX->setValue(QDate(2026, 12, 9));
        screen.EditJXDanWei->setText(QStringLiteral("主板"));
        screen.EditFZRen->setText(QStringLiteral("张三"));
        other(meanwhile);
        screen.ToolBtnSave->click();
        QCOMPARE(screen.ToolBtnSave->isEnabled(), !message.isEmpty());
        // Whether the save was accepted or refused, the typed input stays in the field.
        QCOMPARE(screen.EditJXDanWei->text(), QStringLiteral("主板"));
    } else if (event == u"modify") {
        screen.ToolBtnMod->click();
        if (screen.ToolBtnSave->isEnabled()) {
            screen.EditGHPart->setText(QStringLiteral("电源"));
            screen.ToolBtnSave->click();
            QCOMPARE(screen.ToolBtnSave->isEnabled(), !message.isEmpty());
            // N_GH_PART is written only by an accepted save, so refused rows expect NULL;
            // N_JX_SB_ID must stay A either way.
            QCOMPARE(row("select N_GH_PART, N_JX_SB_ID from T_ZC_JX"),
                     QVariantList({message.isEmpty() ? QVariant("电源") : QVariant(), "A"}));
        }
    } else {
        // Delete and 完成 act on what the screen read when it opened, so "meanwhile" runs after
        // opening.
        other(meanwhile);
        (event == u"delete" ? screen.ToolBtnDel : screen.ToolButton2)->click();
    }
    QStringList texts = m_fixture->prompt.texts();
    // The 完成 and delete questions appear whenever the early checks pass, so only the refusal
    // messages are compared.
    texts.removeAll(QStringLiteral("该操作不可恢复，还要继续吗?"));
    texts.removeAll(QStringLiteral("确实要删除整张单子吗？"));
    QCOMPARE(texts, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(stateOf(QStringLiteral("A")), stateA);
    const QVariantList stored = row("select N_WC_STATE, N_JX_D_ID from T_ZC_JX");
    QCOMPARE(stored.isEmpty() ? QStringLiteral("gone") : stored.value(0).isNull() ? QStringLiteral("open") : stored.value(0).toString(), order);
    // A new overhaul keeps the request it was made from, or none.
    if (isNew && message.isEmpty())
        QCOMPARE(stored.value(1).toString(), fromRequest ? QStringLiteral("ZCQX00000001") : QString());
}

// After a save the screen browses: passing through the bar code field
// looks nothing up, and "完成" ends the maintenance of the stored asset.
void TestUpkeep::completeRightAfterSaving()
{
    addAsset(QStringLiteral("A"), QStringLiteral("使用中"));
    TfrmGDZCBaoYang screen;
    screen.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    typeBarcode(screen.assets(), QStringLiteral("TX-A"));
    screen.EditFZRen->setText(QStringLiteral("李四"));
    screen.ToolBtnSave->click();
    QCOMPARE(stateOf(QStringLiteral("A")), QStringLiteral("保养中"));
    // textEdited with an empty string and then editingFinished is what a user clearing the field
    // produces; after the save this must not drop asset A.
    emit screen.assets()->EditTiaoXingMa->textEdited(QString());
    emit screen.assets()->EditTiaoXingMa->editingFinished();
    QCOMPARE(screen.assets()->key(), QStringLiteral("A"));
    screen.ToolButton2->click();
    QCOMPARE(stateOf(QStringLiteral("A")), QStringLiteral("未使用"));
    QCOMPARE(row("select N_WC_STATE from T_ZC_BY").value(0).toString(), QStringLiteral("完成"));
    QVERIFY(!screen.ToolButton2->isEnabled());
    // 修改 on the completed order is refused, so the screen does not enter edit.
    screen.ToolBtnMod->click();
    QCOMPARE(m_fixture->prompt.lastText(), QStringLiteral("此资产已保养完成, 不允许修改！"));
    QVERIFY(!screen.ToolBtnSave->isEnabled());
}

// Two workstations modify one repair request; the second save, from the
// request as it was before the first moved it to another asset, is refused.
void TestUpkeep::raceMovedRequestIsNotMovedBack()
{
    addAsset(QStringLiteral("A"), QStringLiteral("维修中"));
    addAsset(QStringLiteral("B"), QStringLiteral("未使用"));
    sql("insert into T_ZC_SQXL (N_SQXL_ID, N_ZC_ID_FK, N_SQXL_FZ_REN, N_SQXL_BUMEN, D_SJ_DATE, D_WC_DATE) "
        "values ('ZCQX00000001', 'A', '张三', '财务部', '2026-12-01', '2026-12-20')");
    const QString key = QStringLiteral("ZCQX00000001");
    TfrmGDZCWeiXiu late;
    // late enters edit first and keeps the request as it was before first changed it.
    QVERIFY(late.start(Tfrmpattern_GDZC_Add::Opening::Browse, QStringLiteral("N_SQXL_ID"), key));
    late.ToolBtnMod->click();
    late.EditFZRen->setText(QStringLiteral("李四"));
    {
        // first lives only inside this block, so its screen is gone before late saves.
        TfrmGDZCWeiXiu first;
        QVERIFY(first.start(Tfrmpattern_GDZC_Add::Opening::Browse, QStringLiteral("N_SQXL_ID"), key));
        first.ToolBtnMod->click();
        typeBarcode(first.assets(), QStringLiteral("TX-B"));
        first.ToolBtnSave->click();
        QVERIFY2(m_fixture->prompt.messages.isEmpty(), qPrintable(m_fixture->prompt.lastText()));
    }

    late.ToolBtnSave->click();
    QCOMPARE(m_fixture->prompt.texts(), QStringList{DocumentStale});
    QVERIFY(late.ToolBtnSave->isEnabled());
    QCOMPARE(late.EditFZRen->text(), QStringLiteral("李四"));
    // The refused save leaves the request as first saved it: moved to B and still with 张三, not
    // late's 李四.
    QCOMPARE(row("select N_ZC_ID_FK, N_SQXL_FZ_REN from T_ZC_SQXL"), QVariantList({"B", "张三"}));
    QCOMPARE(stateOf(QStringLiteral("A")), QStringLiteral("未使用"));
    QCOMPARE(stateOf(QStringLiteral("B")), QStringLiteral("维修中"));
    QCOMPARE(count(QStringLiteral("T_ZC_SQXL")), 1);

    // "取消" shows the request as stored now.
    late.ToolBtnCancel->click();
    // After 取消 the screen shows the stored request: asset B and 张三.
    QCOMPARE(late.assets()->key(), QStringLiteral("B"));
    QCOMPARE(late.EditFZRen->text(), QStringLiteral("张三"));
    QVERIFY(late.ToolBtnMod->isEnabled());
}

// "完成" pressed on an order another workstation completed meanwhile:
// refused, and the screen then shows the order done.
void TestUpkeep::raceOrderCompletedElsewhere()
{
    addAsset(QStringLiteral("A"), QStringLiteral("保养中"));
    sql("insert into T_ZC_BY (N_BY_ID, N_ZC_ID, N_BY_FZ_REN, D_QY_DATE, D_BY_DATE) "
        "values ('ZCBY00000001', 'A', '张三', '2026-12-01', '2026-12-20')");
    const QString key = QStringLiteral("ZCBY00000001");
    TfrmGDZCBaoYang late;
    QVERIFY(late.start(Tfrmpattern_GDZC_Add::Opening::Browse, QStringLiteral("N_BY_ID"), key));
    QVERIFY(late.ToolButton2->isEnabled());
    {
        TfrmGDZCBaoYang first;
        QVERIFY(first.start(Tfrmpattern_GDZC_Add::Opening::Browse, QStringLiteral("N_BY_ID"), key));
        // first completes the order, which releases A to 未使用.
        first.ToolButton2->click();
    }
    QCOMPARE(stateOf(QStringLiteral("A")), QStringLiteral("未使用"));
    // Prompts from first are dropped so that only late's prompts are compared.
    m_fixture->prompt.messages.clear();

    late.ToolButton2->click();
    // The question is asked first, and then the refusal.
    QCOMPARE(m_fixture->prompt.texts(), QStringList({UpkeepDocument::CompleteQuestion, DocumentStale}));
    // After the refusal the screen shows the order as completed, so 完成 is disabled.
    QVERIFY(!late.ToolButton2->isEnabled());
    QCOMPARE(row("select N_WC_STATE from T_ZC_BY").value(0).toString(), QStringLiteral("完成"));
    QCOMPARE(stateOf(QStringLiteral("A")), QStringLiteral("未使用"));
    // Modify and delete now say why, instead of failing for good.
    late.ToolBtnDel->click();
    QCOMPARE(m_fixture->prompt.lastText(), QStringLiteral("此资产已保养完成, 不允许删除！"));
}

void TestUpkeep::requestTakenUpOnce()
{
    addAsset(QStringLiteral("A"), QStringLiteral("维修中"));
    sql("insert into T_ZC_SQXL (N_SQXL_ID, N_ZC_ID_FK, D_SJ_DATE) values ('ZCQX00000001', 'A', '2026-12-01')");
    // Each screen takes up the same request through the picker and fills the fields a save needs,
    // but does not save.
    const auto startFromRequest = [](TfrmGdZc_JianXiu &screen) {
        screen.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
        onNextModal([](QWidget *modal) { qobject_cast<TfrmSelect_QingXiu *>(modal)->choose(); });
        screen.BtnQX->click();
        screen.EditWXDanWei->setText(QStringLiteral("维修站"));
        for (DateBox *date : {screen.DateTimePickerPG, screen.DateTimePickerFS, screen.DateTimePickerWX})
            date->setValue(QDate(2026, 12, 5));
        screen.EditJXDanWei->setText(QStringLiteral("主板"));
        screen.EditFZRen->setText(QStringLiteral("张三"));
    };
    // Both take the request up before either saves.
    TfrmGdZc_JianXiu first;
    startFromRequest(first);
    TfrmGdZc_JianXiu second;
    startFromRequest(second);
    // The second screen holds the request even though the first one took it up before.
    QCOMPARE(second.requestKey(), QStringLiteral("ZCQX00000001"));
    first.ToolBtnSave->click();
    // Even with the asset put back under repair, the request stays taken.
    other("update T_ENTERPRISE set N_STATE = '维修中'");
    second.ToolBtnSave->click();
    QCOMPARE(m_fixture->prompt.texts(), QStringList{DocumentStale});
    QVERIFY(second.ToolBtnSave->isEnabled());
    // One overhaul exists, with the number the first save received.
    QCOMPARE(row("select count(*), max(N_JX_ID) from T_ZC_JX"), QVariantList({1, "ZCJX00000001"}));
}

void TestUpkeep::requestPickerListsFreeRequests()
{
    addAsset(QStringLiteral("A"), QStringLiteral("维修中"));
    addAsset(QStringLiteral("B"), QStringLiteral("检修中"));
    addAsset(QStringLiteral("C"), QStringLiteral("维修中"), QStringLiteral("已借出"));
    addAsset(QStringLiteral("D"), QStringLiteral("清理完成"));
    // Each asset gets one request, keyed Q plus the asset: QA, QB, QC, QD, all dated 2026-12-03.
    for (const char *asset : {"A", "B", "C", "D"})
        sql(QStringLiteral("insert into T_ZC_SQXL (N_SQXL_ID, N_ZC_ID_FK, D_SJ_DATE) values ('Q%1', '%1', '2026-12-03')").arg(asset));
    sql("insert into T_ZC_SQXL (N_SQXL_ID, N_ZC_ID_FK, D_SJ_DATE) values ('QA2', 'A', '2026-11-03')");
    // The overhaul row X1 references QB, which makes B's request taken up.
    sql("insert into T_ZC_JX (N_JX_ID, N_JX_D_ID, N_JX_SB_ID) values ('X1', 'QB', 'B')");
    TfrmSelect_QingXiu picker;
    picker.start();
    // Only A's requests: B's is taken up, C is lent, D is disposed; QA2 is before the period.
    QCOMPARE(picker.ADOQryTotal->recordCount(), 1);
    QCOMPARE(picker.ADOQryTotal->text(QStringLiteral("N_SQXL_ID")), QStringLiteral("QA"));
    // Clearing removes the date range, so A's earlier request QA2 is listed too: QA and QA2.
    picker.ToolBtnClear->click();
    picker.ToolBtnQry->click();
    QCOMPARE(picker.ADOQryTotal->recordCount(), 2);
}

void TestUpkeep::requestDocumentKeepsTheOverhaulBrowseSet()
{
    addAsset(QStringLiteral("A"), QStringLiteral("维修中"));
    addAsset(QStringLiteral("B"), QStringLiteral("检修中"));
    sql("insert into T_ZC_SQXL (N_SQXL_ID, N_ZC_ID_FK, D_SJ_DATE, N_SQXL_FZ_REN) values ('ZCQX00000001', 'A', '2026-12-03', '王五')");
    sql("insert into T_ZC_JX (N_JX_ID, N_JX_SB_ID, N_FZ_REN) values ('ZCJX00000007', 'B', '张三')");
    TfrmGdZc_JianXiu screen;
    // Browse opens on ZCJX00000007, the only overhaul row.
    screen.start(Tfrmpattern_GDZC_Add::Opening::Browse);
    screen.ToolBtnMod->click();
    QVERIFY(!screen.BtnQX->isEnabled()); // a modified overhaul keeps its request
    // 取消 leaves edit before 新增 starts a new overhaul.
    screen.ToolBtnCancel->click();
    screen.ToolBtnNew->click();
    // A repaired asset usually goes back into use.
    QCOMPARE(screen.ComboBoxState->currentText(), QStringLiteral("使用中"));
    QString shownRequest;
    // The outer handler runs inside the picker's exec() and arms the inner one before 单据 opens the
    // request document, so the inner one runs inside the document's own exec(). Reading the number
    // before closing the document shows which request was opened; the picker is then rejected, so
    // nothing is chosen.
    onNextModal([&shownRequest](QWidget *modal) {
        auto *picker = qobject_cast<TfrmSelect_QingXiu *>(modal);
        onNextModal([&shownRequest](QWidget *document) {
            shownRequest = qobject_cast<TfrmGDZCWeiXiu *>(document)->number();
            document->close();
        });
        picker->ToolBtnBill->click();
        picker->reject();
    });
    screen.BtnQX->click();
    QCOMPARE(shownRequest, QStringLiteral("ZCQX00000001"));
    // Back in the overhaul: its own browse set, on the overhaul shown before.
    QVERIFY(screen.ToolBtnSave->isEnabled());
    // Opening the request document did not change the overhaul's browse set: it still stands on
    // ZCJX00000007.
    QCOMPARE(screen.browseSet().text(QStringLiteral("N_JX_ID")), QStringLiteral("ZCJX00000007"));
    screen.ToolBtnCancel->click();
    QCOMPARE(screen.number(), QStringLiteral("ZCJX00000007"));
    QCOMPARE(screen.EditFZRen->text(), QStringLiteral("张三"));
}

void TestUpkeep::newRequestForgetsTheShownBarcode()
{
    addAsset(QStringLiteral("A"), QStringLiteral("维修中"));
    sql("insert into T_ZC_SQXL (N_SQXL_ID, N_ZC_ID_FK) values ('ZCQX00000001', 'A')");
    TfrmGDZCWeiXiu screen;
    screen.start(Tfrmpattern_GDZC_Add::Opening::Browse);
    QCOMPARE(screen.assets()->EditTiaoXingMa->text(), QStringLiteral("TX-A"));
    // 新增 clears the barcode that showed for the browsed request.
    screen.ToolBtnNew->click();
    QVERIFY(screen.assets()->EditTiaoXingMa->text().isEmpty());
    // The asset already under repair is not found again by its bar code.
    typeBarcode(screen.assets(), QStringLiteral("TX-A"));
    QVERIFY(screen.assets()->key().isEmpty());
    screen.EditFZRen->setText(QStringLiteral("张三"));
    screen.EditBuMen->setText(QStringLiteral("财务部"));
    // The lookup refused TX-A at once, before any save.
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("没有找到该条形码的资产！")});
    // Without an asset the save is refused and no second request row is written.
    screen.ToolBtnSave->click();
    QCOMPARE(m_fixture->prompt.texts(),
             QStringList({QStringLiteral("没有找到该条形码的资产！"), QStringLiteral("资产编号不能为空！")}));
    QCOMPARE(count(QStringLiteral("T_ZC_SQXL")), 1);
}

void TestUpkeep::requestCostIsItsOwn()
{
    addAsset(QStringLiteral("A"), QStringLiteral("使用中"));
    TfrmGDZCWeiXiu screen;
    screen.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    typeBarcode(screen.assets(), QStringLiteral("TX-A"));
    QCOMPARE(screen.EditChengBen->text(), QStringLiteral("100")); // proposed from the asset's price
    screen.EditChengBen->setText(QStringLiteral("35.5"));
    screen.EditFZRen->setText(QStringLiteral("张三"));
    screen.EditBuMen->setText(QStringLiteral("财务部"));
    screen.ToolBtnSave->click();
    // The saved cost is shown again with two decimals.
    QCOMPARE(screen.EditChengBen->text(), QStringLiteral("35.50"));
    screen.ToolBtnMod->click();
    screen.EditCPCS->setText(QStringLiteral("维修站"));
    screen.ToolBtnSave->click();
    // A later edit of another field keeps the cost that was typed, and the asset's price of 100 is
    // left unchanged.
    QCOMPARE(row("select F_CHENGBEN, N_CPCS from T_ZC_SQXL"), QVariantList({35.5, "维修站"}));
    QCOMPARE(row("select F_PRICE from T_ENTERPRISE").value(0).toDouble(), 100.0);
}

// The three queries: the date range includes both ends, footers count and
// sum, the asset filter matches parts of numbers, "单据" opens exactly the
// chosen document and does nothing on an empty result.
void TestUpkeep::queries_data()
{
    // screen picks the query class by index (0, 1, 2), countColumn and sumColumn are the grid
    // columns whose footers are checked, and keyPrefix starts each document number.
    QTest::addColumn<int>("screen");
    QTest::addColumn<QString>("insert"); // %1 number suffix, %2 asset, %3 date, %4 amount
    QTest::addColumn<int>("countColumn");
    QTest::addColumn<int>("sumColumn");
    QTest::addColumn<QString>("keyPrefix");

    // F_MONEY is a constant 1, so the summed column is the cost F_CHENGBEN.
    QTest::newRow("资产请修查询") << 0
                            << "insert into T_ZC_SQXL (N_SQXL_ID, N_ZC_ID_FK, D_SJ_DATE, F_CHENGBEN, F_MONEY) values ('ZCQX%1', '%2', '%3', %4, 1)"
                            << 1 << 10 << "ZCQX";
    QTest::newRow("资产保养查询") << 1
                            << "insert into T_ZC_BY (N_BY_ID, N_ZC_ID, D_QY_DATE, F_BY_MONEY) values ('ZCBY%1', '%2', '%3', %4)"
                            << 2 << 10 << "ZCBY";
    // N_JX_D_ID is set to the placeholder key 'Q' for every row.
    QTest::newRow("资产检修查询") << 2
                            << "insert into T_ZC_JX (N_JX_ID, N_JX_SB_ID, D_WX_DATE, F_WX_MONEY, N_JX_D_ID) values ('ZCJX%1', '%2', '%3', %4, 'Q')"
                            << 1 << 13 << "ZCJX";
}

void TestUpkeep::queries()
{
    QFETCH(int, screen);
    QFETCH(QString, insert);
    QFETCH(int, countColumn);
    QFETCH(int, sumColumn);
    QFETCH(QString, keyPrefix);

    // The dates sit on both sides of the default range 2026-12-01 to 2026-12-10: one day before,
    // both ends, and one day after.
    const QStringList dates = {"2026-11-30", "2026-12-01", "2026-12-10", "2026-12-11"};
    for (int i = 0; i < dates.size(); ++i) {
        const QString asset = QStringLiteral("ZC00%1").arg(i + 1);
        addAsset(asset, QStringLiteral("使用中"));
        // Row i gets number suffix i+1, asset ZC00(i+1), and amount 1<<i, giving 1, 2, 4 and 8; so
        // any set of rows sums to a unique total.
        sql(insert.arg(QString::number(i + 1), asset, dates[i], QString::number(1 << i)));
    }
    std::unique_ptr<UpkeepQuery> query;
    if (screen == 0)
        query = std::make_unique<TfrmGDZCWeiXiu_Qry>();
    else if (screen == 1)
        query = std::make_unique<TfrmGDZCBaoYang_Qry>();
    else
        query = std::make_unique<TfrmGdZc_JianXiu_Qry>();
    query->start();

    // From the first of the month to today, both ends included.
    QCOMPARE(query->ADOQryTotal->recordCount(), 2);
    // The two rows on the range ends, 2026-12-01 and 2026-12-10, carry amounts 2 and 4, so the
    // footer sum is 6.00.
    QCOMPARE(query->DBGridTotal->footerText(sumColumn), QStringLiteral("6.00"));
    QCOMPARE(query->DBGridTotal->footerText(countColumn), QStringLiteral("2"));
    QVERIFY(query->DBGridTotal->columns().value(sumColumn).visible);

    query->ToolBtnClear->click();
    query->ToolBtnQry->click();
    QCOMPARE(query->ADOQryTotal->recordCount(), 4);
    // All four rows: 1 + 2 + 4 + 8 = 15.00.
    QCOMPARE(query->DBGridTotal->footerText(sumColumn), QStringLiteral("15.00"));

    query->DBDateTimeEditEh2->setValue(QDate(2026, 12, 10));
    // '03' matches only ZC003, which is dated 2026-12-10 and lies inside the date set above, so
    // one row remains.
    query->EditZCBH->setText(QStringLiteral("03"));
    query->ToolBtnQry->click();
    QVERIFY(query->querySql().contains(QStringLiteral("') >= 0 and N_M_ID like '%03%' ")));
    QCOMPARE(query->ADOQryTotal->recordCount(), 1);

    QString opened;
    onNextModal([&opened](QWidget *modal) {
        opened = qobject_cast<UpkeepDocument *>(modal)->number();
        modal->close();
    });
    query->ToolBtnBill->click();
    // The single remaining row carries number suffix 3, so 单据 opens, for example, ZCQX3 on the
    // request query.
    QCOMPARE(opened, keyPrefix + u'3');

    query->EditZCBH->setText(QStringLiteral("nothing"));
    query->ToolBtnQry->click();
    QVERIFY(query->ADOQryTotal->isEmpty());
    query->ToolBtnBill->click(); // would block on a modal screen if it opened one
    query->ToolBtnExcel->click();
    // Export on an empty result shows no message and no file dialog.
    QVERIFY(m_fixture->prompt.messages.isEmpty() && m_fixture->prompt.fileDialogs.isEmpty());
}

// Each document prints on its own layout with the shown document's fields.
void TestUpkeep::printLayouts()
{
    addAsset(QStringLiteral("A"), QStringLiteral("检修中"));
    sql("insert into T_ZC_SQXL (N_SQXL_ID, N_ZC_ID_FK, F_CHENGBEN, N_REMARK) values ('ZCQX00000001', 'A', 35.5, '<不开机>')");
    sql("insert into T_ZC_BY (N_BY_ID, N_ZC_ID, N_BY_SHUOMING) values ('ZCBY00000001', 'A', '<清洁>')");
    sql("insert into T_ZC_JX (N_JX_ID, N_JX_SB_ID, N_REMARK) values ('ZCJX00000001', 'A', '<主板>')");
    // Each screen opens in Browse on its only row; a render error is returned in place of the HTML
    // so that a failing QVERIFY2 shows it.
    const auto rendered = [](UpkeepDocument &screen) {
        screen.start(Tfrmpattern_GDZC_Add::Opening::Browse);
        QString error;
        const QString html = ReportRenderer::render(QStringLiteral(REPORT_DIR "/") + screen.printMenu()->layoutName(),
                                                    screen.printMenu()->reportData(), &error);
        return error.isEmpty() ? html : error;
    };
    TfrmGDZCWeiXiu request;
    TfrmGDZCBaoYang maintenance;
    TfrmGdZc_JianXiu overhaul;
    // The remarks contain angle brackets, so the rendered HTML must hold them escaped.
    const QList<QPair<UpkeepDocument *, QStringList>> expected = {
        {&request, {"资产请修单", "ZCQX00000001", "TX-A", "35.5", "&lt;不开机&gt;"}},
        {&maintenance, {"资产保养单", "ZCBY00000001", "TX-A", "&lt;清洁&gt;"}},
        {&overhaul, {"资产检修单", "ZCJX00000001", "TX-A", "&lt;主板&gt;"}},
    };
    for (const auto &[screen, texts] : expected) {
        const QString html = rendered(*screen);
        for (const QString &text : texts)
            QVERIFY2(html.contains(text), qPrintable(screen->printMenu()->layoutName() + u' ' + text));
    }

    // "恢复默认格式" with these screens' own sentences: the factory copy
    // there, then gone.
    QTemporaryDir root;
    // The layout root gets a report folder into which the copies are made.
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("report")));
    setLayoutRoot(root.path());
    for (UpkeepDocument *screen : {static_cast<UpkeepDocument *>(&request), static_cast<UpkeepDocument *>(&maintenance),
                                   static_cast<UpkeepDocument *>(&overhaul)}) {
        const QString factory = root.filePath(QStringLiteral("report/")) + screen->printMenu()->layoutName();
        // The shipped layout is copied in as the copy that 恢复默认格式 restores from.
        QVERIFY(QFile::copy(QStringLiteral(REPORT_DIR "/") + screen->printMenu()->layoutName(), factory));
        m_fixture->prompt.messages.clear();
        // The first restore finds the copy and succeeds; once it is removed, the second restore
        // fails.
        screen->printMenu()->restoreDefault();
        QVERIFY(QFile::remove(factory));
        screen->printMenu()->restoreDefault();
        const QList<ScriptedPrompt::Message> &asked = m_fixture->prompt.messages;
        QCOMPARE(m_fixture->prompt.texts(), QStringList({QStringLiteral("确定要恢复默认打印格式吗?"),
                                                         QStringLiteral("成功恢复了默认打印格式！"),
                                                         QStringLiteral("确定要恢复默认打印格式吗?"),
                                                         QStringLiteral("恢复失败，找不到打印格式备份文件！")}));
        QCOMPARE(asked[1].caption, QStringLiteral("提示"));
        QCOMPARE(asked[3].caption, QStringLiteral("示"));
    }
    // The layout root is reset to an empty string, so later tests do not use the temporary folder,
    // which is deleted at the end of the scope.
    setLayoutRoot(QString());
}

// QTEST_MAIN builds the application object the screens need and runs each private slot in the
// order it is declared.
QTEST_MAIN(TestUpkeep)
#include "tst_upkeep.moc"
