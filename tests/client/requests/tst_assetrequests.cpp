// Change and disposal requests, their approval and query, against a real server.
#include <QtTest>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QToolButton>

#include "amountedit.h"
#include "assetrequesttransitions.h"
#include "changesql.h"
#include "clientdataset.h"
#include "clientfixture.h"
#include "datagrid.h"
#include "datebox.h"
#include "datetext.h"
#include "disposalsql.h"
#include "environment.h"
#include "lifecycle.h"
#include "loginvalues.h"
#include "pickeredit.h"
#include "pickers.h"
#include "printmenu.h"
#include "reportprinter.h"
#include "reportrenderer.h"
#include "registerscreens.h"
#include "rightcheckbox.h"
#include "screenregistry.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "tfrmgdzc_clear_apply.h"
#include "tfrmgdzc_clear_apply_qry.h"
#include "tfrmgdzc_clear_shenhe.h"
#include "tfrmgdzcbiangeng_qry.h"
#include "tfrmgdzcbiangengdji.h"
#include "tfrmgdzcbiangengshenhe.h"
#include "tfrmgdzcshengoudji.h"
#include "tfrmgdzcshengoushenhe.h"
#include "tfrmselect_asset.h"

namespace {

// Expected verbatim as a prompt text when the asset's state changed between the screen reading it
// and the save. The tests compare whole strings, so it must match the screen's message character
// for character.
const QString AssetChanged = QStringLiteral("该资产的状态已被其他用户改变，请刷新后重试！");
// Expected when the request row was decided, changed or moved by another connection before this
// screen's save or verdict.
const QString DocumentChanged = QStringLiteral("该单据已被其他用户修改或处理，请刷新后重试！");

// Both documents, as the tests drive them.
void fillRequired(TfrmGDZCBianGengDJi &screen)
{
    // Fills every field the change screen's save checks, apart from the asset. These are the same
    // new department, location, keeper and applicant that addRequest stores, so an approved change
    // leaves ZC1 reading 技术部/二楼/李四 in either path.
    screen.LabeledEditNewBM->setText(QStringLiteral("技术部"));
    // The location is set as edit text on the combo rather than chosen from its list, so the value
    // need not be one of the combo's entries.
    screen.LabeledEditNewWZ->setEditText(QStringLiteral("二楼"));
    screen.EditBaoGY->setText(QStringLiteral("李四"));
    screen.LabeledEditCZR->setText(QStringLiteral("王五"));
}

// The disposal screen's required fields, apart from the asset: the first entry of ComboBox1 and
// the person in Edit5. The asset comes separately, from the pick button or the bar code.
void fillRequired(TfrmGdZc_clear_Apply &screen)
{
    screen.ComboBox1->setCurrentIndex(0);
    screen.Edit5->setText(QStringLiteral("王五"));
}

// The person a request names, and its column.
PickerEdit *personEdit(TfrmGDZCBianGengDJi &screen)
{
    // The applicant field whose stored value personColumn reads back, so a test can check that an
    // unsaved edit here never reached the row.
    return screen.LabeledEditCZR;
}

PickerEdit *personEdit(TfrmGdZc_clear_Apply &screen)
{
    return screen.Edit5;
}

// Only the two request tables occur in these tests. Anything other than T_ZC_ZYSQ is treated as
// T_ZC_BFSQ, whose person column is N_JS_REN.
QString personColumn(const ApprovalTable &table)
{
    return table.table == u"T_ZC_ZYSQ" ? QStringLiteral("N_CZ_REN") : QStringLiteral("N_JS_REN");
}

// The button that opens the available-asset picker. The tests register a function for that picker,
// so a click loads the registered asset without showing a dialog.
QToolButton *pickButton(TfrmGDZCBianGengDJi &screen)
{
    return screen.BitBtnBM;
}

QToolButton *pickButton(TfrmGdZc_clear_Apply &screen)
{
    return screen.Button1;
}

// The bar code field. Leaving it looks the asset up, which typeAndLeave triggers.
QLineEdit *barcodeEdit(TfrmGDZCBianGengDJi &screen)
{
    return screen.LabeledEditTXM;
}

QLineEdit *barcodeEdit(TfrmGdZc_clear_Apply &screen)
{
    return screen.LabeledEditTXM;
}

// Types into a field as a user does, then leaves it.
void typeAndLeave(QLineEdit *edit, const QString &text)
{
    // Selecting first makes the typed text replace what is there. After TX2, typing TX1 gives
    // "TX1", not "TX2TX1".
    edit->selectAll();
    QTest::keyClicks(edit, text);
    // keyClicks does not move focus away, so editingFinished is emitted by hand. This runs the
    // screen's lookup as if the user had tabbed out.
    emit edit->editingFinished();
}

} // namespace

// Each test starts its own server fixture in init and drops it in cleanup, so rows inserted by one
// test never reach the next.
class TestAssetRequests : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void changeEvents_data();
    void changeEvents();
    void disposalEvents_data();
    void disposalEvents();
    void releasedAssetGetsItsStateBack_data();
    void releasedAssetGetsItsStateBack();
    void decidedRequestsAreFinal_data();
    void decidedRequestsAreFinal();
    void twoWorkstationsRace_data();
    void twoWorkstationsRace();
    void raceMovedRequestIsNotMovedBack_data();
    void raceMovedRequestIsNotMovedBack();
    void heldAssetCannotStartASecondRequest_data();
    void heldAssetCannotStartASecondRequest();
    void requiredFieldsKeepTheInput_data();
    void requiredFieldsKeepTheInput();
    void numberTypedJustBeforeSavingIsLookedUp();
    void disposalShowsItsOwnCostAndBarcode();
    void disposalTakesWhatIsPosted();
    void approvalListNamesEachColumnOnce();
    void approvalFiltersShowTheirWholeCaptions_data();
    void approvalFiltersShowTheirWholeCaptions();
    void disposalApprovalSumsTheOriginalValue();
    void storedDateIsFoundByTheQuery_data();
    void storedDateIsFoundByTheQuery();
    void newRequestStartsWithTheShownDate_data();
    void newRequestStartsWithTheShownDate();
    void approvalKeepsWhatTheRequestLeavesEmpty_data();
    void approvalKeepsWhatTheRequestLeavesEmpty();
    void disposalVerdictOnOlderData();
    void previewShowsTheWholeBrowseSet_data();
    void previewShowsTheWholeBrowseSet();

private:
    // A snapshot read back from the database after a test acts, compared field by field with the
    // expected columns.
    struct Outcome
    {
        QString request; // the request's state; "" when it is gone
        QString asset;   // ZC1
        // ZC1's department, location and keeper joined with '/', such as "财务部/一楼/张三", so one
        // compare checks all three.
        QString department;
        QString other;   // ZC2
    };
    // Declares the columns shared by changeEvents_data and disposalEvents_data. Their order is the
    // order each newRow streams its values in.
    static void eventColumns();
    template<typename Screen, typename Approval>
    void runEvent(const ApprovalTable &table, const QString &heldState);
    template<typename Screen>
    void runMoveRace(const ApprovalTable &table, const QString &heldState);
    template<typename Screen>
    void runRelease(const QString &heldState);
    // Reads the request's state, ZC1's state and place, and ZC2's state through fresh queries,
    // independent of what any screen holds.
    Outcome outcome(const ApprovalTable &table);
    // Returns the first row of a query, or an empty list when there is none. value(0) on that
    // empty list gives an invalid QVariant, which reads as "".
    QVariantList row(const QString &sql);
    void exec(const QString &sql);
    void addAsset(const QString &key, const QString &state, const QString &barcode);
    // Pending request R1 for ZC1, every required field filled.
    void addRequest(const ApprovalTable &table);
    // Owns the server, the login and the prompt recorder. Its prompt texts and answers are what
    // the tests inspect and preset around message boxes.
    std::unique_ptr<ClientFixture> m_fixture;
};

void TestAssetRequests::init()
{
    // A new fixture for each test, replacing the previous one if cleanup did not run.
    m_fixture = std::make_unique<ClientFixture>();
    // A failed QVERIFY returns from init, and Qt then skips the test function and runs cleanup.
    QVERIFY(m_fixture->start());
    // A clerk with the rights of the change and disposal screens only
    // (request, approval, query, and approving at entry).
    m_fixture->logInAsClerk({8, 9, 17, 18, 23, 30, 67, 76});
    // A fixed today makes the dates deterministic. New screens show 2026-12-12, and the query's
    // default range runs from 2026-12-01 to 2026-12-12.
    environment::setToday([] { return QDate(2026, 12, 12); });
    // Drops picker functions registered elsewhere, so each test sees only the ones it adds itself.
    pickers::clear();
}

void TestAssetRequests::cleanup()
{
    // Removes this test's picker functions before the fixture and its data module go away.
    pickers::clear();
    m_fixture.reset();
}

QVariantList TestAssetRequests::row(const QString &sql)
{
    // Reads through the DataSetProvider1 provider on the connection connectToAccountSet returns,
    // separate from the screens' own data sets.
    return m_fixture->server.connectToAccountSet()->open(QStringLiteral("DataSetProvider1"), sql).rows.value(0);
}

void TestAssetRequests::exec(const QString &sql)
{
    // Runs one statement through the same provider. The tests use it to seed rows and to play
    // another workstation changing data behind a screen.
    m_fixture->server.connectToAccountSet()->exec(QStringLiteral("DataSetProvider1"), sql);
}

void TestAssetRequests::addAsset(const QString &key, const QString &state, const QString &barcode)
{
    // Inserts one asset with a fixed department 财务部, location 一楼, keeper 张三 and price 500.
    // QString::arg fills by placeholder number, not by position in the text. With key ZC1, state
    // 使用中 and bar code TX1, %3 becomes TX1 and %2 becomes 使用中, and N_M_ID becomes M-ZC1.
    exec(QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_TX_NUM, N_LB_ID, N_BUMEN, N_ADD, N_BAOGUANYUN, F_PRICE, "
                           "N_STATE, N_JIECHU) values ('%1', 'M-%1', '%3', '电子设备', '财务部', '一楼', '张三', 500, '%2', '未借出')")
                .arg(key, state, barcode));
}

void TestAssetRequests::addRequest(const ApprovalTable &table)
{
    // The change row stores the new values 技术部/二楼/李四 beside the old ones addAsset gave ZC1.
    // Approval therefore yields "after" and rejection keeps "before". The disposal row stores an
    // original price of 500, equal to the asset's F_PRICE.
    const QString sql = table.table == u"T_ZC_ZYSQ"
        ? QStringLiteral("insert into T_ZC_ZYSQ (N_ZYSQ_ID, N_ZC_ID, N_STATE, N_BUMEN, N_ADD, N_BGYUAN, N_BUMEN_Old, N_ADD_Old, "
                         "N_BGYUAN_Old, N_CZ_REN, D_ZR_DATE) values ('R1', 'ZC1', '审核中', '技术部', '二楼', '李四', '财务部', "
                         "'一楼', '张三', '王五', '2026-12-05')")
        : QStringLiteral("insert into T_ZC_BFSQ (N_BFSQ_ID, N_ZC_ID, N_STATE, N_BF_TYPE, N_JS_REN, D_BF_DATE, F_Y_PRICE) "
                         "values ('R1', 'ZC1', '审核中', '报废', '王五', '2026-12-05', 500)");
    // Inserted directly, so no screen has held ZC1 for it. The caller sets ZC1's held state itself
    // through addAsset.
    exec(sql);
}

TestAssetRequests::Outcome TestAssetRequests::outcome(const ApprovalTable &table)
{
    // The '/' concatenation gives the department field of Outcome in one column.
    const QVariantList asset = row(QStringLiteral("select N_STATE, N_BUMEN || '/' || N_ADD || '/' || N_BAOGUANYUN from T_ENTERPRISE "
                                                  "where N_ID = 'ZC1'"));
    // max() over the whole table is the single row's state when there is one. On an empty table it
    // yields NULL, which reads as "", so "" means the request is gone. ZC2's state is read
    // separately as the other asset.
    return {row(QStringLiteral("select max(%1) from %2").arg(table.stateColumn, table.table)).value(0).toString(),
            asset.value(0).toString(), asset.value(1).toString(),
            row(QStringLiteral("select N_STATE from T_ENTERPRISE where N_ID = 'ZC2'")).value(0).toString()};
}

void TestAssetRequests::eventColumns()
{
    QTest::addColumn<QString>("event");        // new, ticked, approve, reject, modify, move, delete
    QTest::addColumn<QString>("rowMeanwhile"); // the request's state another workstation left before the save; "" unchanged
    QTest::addColumn<QString>("assetMeanwhile"); // ZC1's state then; "" unchanged
    QTest::addColumn<QString>("otherMeanwhile"); // ZC2's state then; "" unchanged
    // The one prompt text expected once the two confirmation questions are removed. An empty
    // string means no message at all.
    QTest::addColumn<QString>("message");
    // The request's expected state afterwards, or "" when no row should remain.
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("asset");
    QTest::addColumn<QString>("department");
    QTest::addColumn<QString>("other");
}

// One event on a request for ZC1 (ZC2 is free, 未使用). Existing requests
// are stored pending with ZC1 held; another workstation may change the
// request or an asset just before the save.
template<typename Screen, typename Approval>
void TestAssetRequests::runEvent(const ApprovalTable &table, const QString &heldState)
{
    // Each event fetches all nine columns, even the ones it leaves unused.
    QFETCH(QString, event);
    QFETCH(QString, rowMeanwhile);
    QFETCH(QString, assetMeanwhile);
    QFETCH(QString, otherMeanwhile);
    QFETCH(QString, message);
    QFETCH(QString, request);
    QFETCH(QString, asset);
    QFETCH(QString, department);
    QFETCH(QString, other);

    // Existing-request events work on R1 stored pending with ZC1 already held. "new" and "ticked"
    // start from ZC1 free in 使用中 with no request row.
    const bool existing = event != u"new" && event != u"ticked";
    // ZC1 carries bar code TX1 and ZC2 carries TX2. The approval check types TX2 to prove the
    // asset cannot be swapped.
    addAsset(QStringLiteral("ZC1"), existing ? heldState : QStringLiteral("使用中"), QStringLiteral("TX1"));
    addAsset(QStringLiteral("ZC2"), QStringLiteral("未使用"), QStringLiteral("TX2"));
    if (existing)
        addRequest(table);
    // Plays another workstation. It runs after the screen has read its data and just before the
    // save or delete click, so the save has to find the stale state itself. The updates carry no
    // where on the request table, which holds only R1 here.
    const auto meanwhile = [&] {
        if (!rowMeanwhile.isEmpty())
            exec(QStringLiteral("update %1 set %2 = '%3'").arg(table.table, table.stateColumn, rowMeanwhile));
        if (!assetMeanwhile.isEmpty())
            exec(QStringLiteral("update T_ENTERPRISE set N_STATE = '%1' where N_ID = 'ZC1'").arg(assetMeanwhile));
        if (!otherMeanwhile.isEmpty())
            exec(QStringLiteral("update T_ENTERPRISE set N_STATE = '%1' where N_ID = 'ZC2'").arg(otherMeanwhile));
    };
    // A move picks ZC2, so saving shifts the request from ZC1 to ZC2. Every other event picks ZC1.
    const QString picked = event == u"move" ? QStringLiteral("ZC2") : QStringLiteral("ZC1");
    // Registers a function for the available-asset picker that returns the chosen asset's whole
    // row. The lambda captures picked by value, so later changes to the local have no effect.
    pickers::add(pickers::AvailableAsset, [picked](QWidget *) {
        // Uses the data module's ADOQryComm2 query to read the row the picker hands back.
        ClientDataSet &query = dataModule().ADOQryComm2;
        OpenSql(query, QStringLiteral("select * from T_ENTERPRISE where N_ID = '%1'").arg(picked));
        return std::optional<QVariantMap>(query.rowMap());
    });

    // Approve and reject go through the approval list. Its button opens the request screen
    // modally, so the checks are queued with singleShot(0) and run inside that modal loop once the
    // screen is active.
    if (event == u"approve" || event == u"reject") {
        Approval approval;
        approval.start();
        // A zero timer fires on the next pass of the event loop, which is the modal loop started
        // by the pass or reject click.
        QTimer::singleShot(0, [&] {
            auto *screen = qobject_cast<Screen *>(QApplication::activeModalWidget());
            // A failing QVERIFY here returns only from the lambda. The failure is still recorded
            // against the test.
            QVERIFY(screen);
            // Only approver and reply can be changed; no asset is looked up.
            QVERIFY(!pickButton(*screen)->isEnabled() && barcodeEdit(*screen)->isReadOnly());
            // LabeledEditPiZHiuF stays editable for the approver.
            QVERIFY(!screen->LabeledEditPiZHiuF->isReadOnly());
            // Even with editingFinished emitted on the read-only bar code field, the asset must
            // stay ZC1.
            typeAndLeave(barcodeEdit(*screen), QStringLiteral("TX2"));
            QCOMPARE(screen->currentAsset(), QStringLiteral("ZC1"));
            meanwhile();
            // When the verdict is refused, the screen stays visible. The Yes answer is preset
            // before Cancel so the cancel question is answered, and its text is filtered out
            // later.
            screen->ToolBtnSave->click();
            if (screen->isVisible()) {
                m_fixture->prompt.answers = {QMessageBox::Yes};
                screen->ToolBtnCancel->click();
            }
        });
        (event == u"approve" ? approval.passButton : approval.rejectButton)->click();
    } else {
        Screen screen;
        if (existing) {
            // Browse opening positions the screen on R1 by the table's key column. It returns
            // false when it cannot.
            QVERIFY(screen.start(Tfrmpattern_GDZC_Add::Opening::Browse, table.keyColumn, QStringLiteral("R1")));
        } else {
            // A new document starts with no asset; the pick button or bar code supplies one.
            screen.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
            fillRequired(screen);
        }
        // Ticking CheckBoxSH approves the request at entry. The data rows expect it stored as 已批准
        // and the verdict applied to the asset at once.
        if (event == u"ticked")
            screen.CheckBoxSH->click();
        if (event == u"delete") {
            // For delete, the other workstation acts before the delete click, not before a save.
            meanwhile();
            screen.ToolBtnDel->click();
        } else {
            // A stored request must enter modify mode before Save does anything.
            if (existing)
                screen.ToolBtnMod->click();
            // Modify re-saves without picking, so its asset stays ZC1.
            if (event == u"new" || event == u"ticked" || event == u"move")
                pickButton(screen)->click();
            meanwhile();
            screen.ToolBtnSave->click();
        }
    }
    // removeAll drops every occurrence of the two confirmation questions, leaving only error
    // messages to compare.
    QStringList shown = m_fixture->prompt.texts();
    shown.removeAll(QStringLiteral("确实要删除整张单子吗？"));
    shown.removeAll(QStringLiteral("     确定要取消审核吗?"));
    // Either exactly the expected message or none at all; a second message fails the compare.
    QCOMPARE(shown, message.isEmpty() ? QStringList() : QStringList{message});
    const Outcome result = outcome(table);
    // Each part of the outcome is compared separately, so a failure names the part that differs.
    QCOMPARE(result.request, request);
    QCOMPARE(result.asset, asset);
    QCOMPARE(result.department, department);
    QCOMPARE(result.other, other);
}

// Streams values in eventColumns' order. "approve, rejected meanwhile" shows how: the other
// workstation sets the request to 未通过 and ZC1 to 使用中 before the pass, the save is refused with
// DocumentChanged, and ZC1 keeps its old place.
void TestAssetRequests::changeEvents_data()
{
    eventColumns();
    const QString before = QStringLiteral("财务部/一楼/张三");
    const QString after = QStringLiteral("技术部/二楼/李四");
    // A saved change holds ZC1 in 变更中. Department, location and keeper change only when the change
    // is approved.
    QTest::newRow("new") << "new" << "" << "" << "" << "" << "审核中" << "变更中" << before << "未使用";
    // The asset taken in the meantime makes the save fail. No row is written, so the request reads
    // "", and ZC1 keeps the state the other workstation gave it.
    QTest::newRow("new, asset taken meanwhile") << "new" << "" << "清理中" << "" << AssetChanged << "" << "清理中" << before << "未使用";
    // Approval at entry stores 已批准, applies the new place and gives ZC1 back 使用中 in one save.
    QTest::newRow("new, approved at entry") << "ticked" << "" << "" << "" << "" << "已批准" << "使用中" << after << "未使用";
    QTest::newRow("approve") << "approve" << "" << "" << "" << "" << "已批准" << "使用中" << after << "未使用";
    QTest::newRow("approve, rejected meanwhile") << "approve" << "未通过" << "使用中" << "" << DocumentChanged << "未通过" << "使用中" << before << "未使用";
    QTest::newRow("reject") << "reject" << "" << "" << "" << "" << "未通过" << "使用中" << before << "未使用";
    QTest::newRow("modify") << "modify" << "" << "" << "" << "" << "审核中" << "变更中" << before << "未使用";
    // ZC1 was inserted already held, and its release here yields 未使用 while ZC2 becomes held.
    QTest::newRow("move to another asset") << "move" << "" << "" << "" << "" << "审核中" << "未使用" << before << "变更中";
    // ZC2 was taken just before the move, so the request stays on ZC1 and ZC1 stays held.
    QTest::newRow("move, other asset taken meanwhile") << "move" << "" << "" << "维修中" << AssetChanged << "审核中" << "变更中" << before << "维修中";
    QTest::newRow("delete") << "delete" << "" << "" << "" << "" << "" << "未使用" << before << "未使用";
    // The request was approved meanwhile, so deletion is refused and the approved state stands.
    QTest::newRow("delete, approved meanwhile") << "delete" << "已批准" << "使用中" << "" << DocumentChanged << "已批准" << "使用中" << before << "未使用";
}

void TestAssetRequests::changeEvents()
{
    // 变更中 is the state stored requests hold ZC1 in for this document type.
    runEvent<TfrmGDZCBianGengDJi, TFrmGDZCBianGengShenHe>(changesql::table(), QStringLiteral("变更中"));
}

void TestAssetRequests::disposalEvents_data()
{
    eventColumns();
    const QString before = QStringLiteral("财务部/一楼/张三");
    // Unlike a change, a disposal never alters the place. Approval ends ZC1 in 清理完成 and rejection
    // frees it to 未使用.
    QTest::newRow("new") << "new" << "" << "" << "" << "" << "审核中" << "清理中" << before << "未使用";
    QTest::newRow("new, asset lent meanwhile") << "new" << "" << "维修中" << "" << AssetChanged << "" << "维修中" << before << "未使用";
    QTest::newRow("new, approved at entry") << "ticked" << "" << "" << "" << "" << "已批准" << "清理完成" << before << "未使用";
    QTest::newRow("approve") << "approve" << "" << "" << "" << "" << "已批准" << "清理完成" << before << "未使用";
    QTest::newRow("reject") << "reject" << "" << "" << "" << "" << "未通过" << "未使用" << before << "未使用";
    QTest::newRow("reject, approved meanwhile") << "reject" << "已批准" << "清理完成" << "" << DocumentChanged << "已批准" << "清理完成" << before << "未使用";
    QTest::newRow("modify") << "modify" << "" << "" << "" << "" << "审核中" << "清理中" << before << "未使用";
    QTest::newRow("move to another asset") << "move" << "" << "" << "" << "" << "审核中" << "未使用" << before << "清理中";
    QTest::newRow("delete") << "delete" << "" << "" << "" << "" << "" << "未使用" << before << "未使用";
    QTest::newRow("delete, approved meanwhile") << "delete" << "已批准" << "清理完成" << "" << DocumentChanged << "已批准" << "清理完成" << before << "未使用";
}

void TestAssetRequests::disposalEvents()
{
    // 清理中 is the state stored disposal requests hold ZC1 in.
    runEvent<TfrmGdZc_clear_Apply, TfrmGdZc_clear_ShenHe>(disposalsql::table(), QStringLiteral("清理中"));
}

void TestAssetRequests::releasedAssetGetsItsStateBack_data()
{
    QTest::addColumn<QString>("document"); // change or disposal
    QTest::addColumn<QString>("event");    // move or delete
    QTest::addColumn<QString>("before");   // ZC1's state before its request
    // Eight rows, one for each document, event and prior state, named like "change, move, 使用中
    // before".
    for (const char *document : {"change", "disposal"}) {
        for (const char *event : {"move", "delete"}) {
            for (const char *before : {"使用中", "未使用"}) {
                QTest::addRow("%s, %s, %s before", document, event, before)
                    << QString::fromLatin1(document) << QString::fromLatin1(event) << QString::fromUtf8(before);
            }
        }
    }
}

// A request that lets its asset go (deleted, or moved to another asset)
// gives it back the state it had before the request held it.
void TestAssetRequests::releasedAssetGetsItsStateBack()
{
    // The document column picks the screen type and its held state. The other two columns are
    // fetched inside runRelease.
    QFETCH(QString, document);
    if (document == u"change")
        runRelease<TfrmGDZCBianGengDJi>(QStringLiteral("变更中"));
    else
        runRelease<TfrmGdZc_clear_Apply>(QStringLiteral("清理中"));
}

// Unlike runEvent, the request is made through the screen here, so the state ZC1 had before being
// held is known.
template<typename Screen>
void TestAssetRequests::runRelease(const QString &heldState)
{
    QFETCH(QString, event);
    QFETCH(QString, before);
    addAsset(QStringLiteral("ZC1"), before, QStringLiteral("TX1"));
    addAsset(QStringLiteral("ZC2"), QStringLiteral("使用中"), QStringLiteral("TX2"));
    // A shared pointer lets the test change which asset the registered picker returns after
    // registering it, since the lambda holds a copy of the pointer.
    auto picked = std::make_shared<QString>(QStringLiteral("ZC1"));
    pickers::add(pickers::AvailableAsset, [picked](QWidget *) {
        ClientDataSet &query = dataModule().ADOQryComm2;
        OpenSql(query, QStringLiteral("select * from T_ENTERPRISE where N_ID = '%1'").arg(*picked));
        return std::optional<QVariantMap>(query.rowMap());
    });
    // Reads an asset's current state straight from the database.
    const auto state = [this](const char *asset) {
        return row(QStringLiteral("select N_STATE from T_ENTERPRISE where N_ID = '%1'").arg(QLatin1String(asset))).value(0).toString();
    };
    Screen screen;
    screen.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    fillRequired(screen);
    pickButton(screen)->click();
    screen.ToolBtnSave->click();
    // The saved request must put ZC1 into the held state.
    QCOMPARE(state("ZC1"), heldState);

    if (event == u"move") {
        // Modify, repoint the picker to ZC2, pick and save. This moves the request while the
        // screen still shows it.
        screen.ToolBtnMod->click();
        *picked = QStringLiteral("ZC2");
        pickButton(screen)->click();
        screen.ToolBtnSave->click();
        // The move holds ZC2 and gives ZC1 back the prior state the row named, such as 未使用 rather
        // than 使用中.
        QCOMPARE(state("ZC2"), heldState);
        QCOMPARE(state("ZC1"), before);
        // Deleted from there, the second asset gets its own state back.
        screen.ToolBtnDel->click();
        // ZC2's own prior state was 使用中, and deleting the moved request restores exactly that, not
        // ZC1's.
        QCOMPARE(state("ZC2"), QStringLiteral("使用中"));
    } else {
        screen.ToolBtnDel->click();
        QCOMPARE(state("ZC1"), before);
    }
    // Apart from the delete confirmation, neither the move nor the delete shows any message.
    QStringList shown = m_fixture->prompt.texts();
    shown.removeAll(QStringLiteral("确实要删除整张单子吗？"));
    QCOMPARE(shown, QStringList());
}

void TestAssetRequests::decidedRequestsAreFinal_data()
{
    // Each row sets a decided state on R1, the asset state that verdict leaves, whether to try
    // delete or modify, and the refusal text expected.
    QTest::addColumn<bool>("disposal");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("assetState");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<QString>("message");
    const QString modify = QStringLiteral("已审核的单据不允许修改！");
    const QString remove = QStringLiteral("已审核的单据不允许删除！");
    QTest::newRow("change approved: modify") << false << "已批准" << "使用中" << false << modify;
    QTest::newRow("change rejected: delete") << false << "未通过" << "使用中" << true << remove;
    QTest::newRow("disposal approved: delete") << true << "已批准" << "清理完成" << true << remove;
    QTest::newRow("disposal rejected: modify") << true << "未通过" << "未使用" << false << modify;
}

void TestAssetRequests::decidedRequestsAreFinal()
{
    QFETCH(bool, disposal);
    QFETCH(QString, state);
    QFETCH(QString, assetState);
    QFETCH(bool, remove);
    QFETCH(QString, message);
    const ApprovalTable table = disposal ? disposalsql::table() : changesql::table();
    addAsset(QStringLiteral("ZC1"), assetState, QStringLiteral("TX1"));
    addRequest(table);
    // Decides R1 after addRequest stored it pending, without going through any screen.
    exec(QStringLiteral("update %1 set %2 = '%3'").arg(table.table, table.stateColumn, state));
    // The base-class pointer lets both screens share the Browse, button and Save handling below.
    std::unique_ptr<Tfrmpattern_GDZC_Add> screen;
    if (disposal)
        screen = std::make_unique<TfrmGdZc_clear_Apply>();
    else
        screen = std::make_unique<TfrmGDZCBianGengDJi>();
    QVERIFY(screen->start(Tfrmpattern_GDZC_Add::Opening::Browse, table.keyColumn, QStringLiteral("R1")));
    (remove ? screen->ToolBtnDel : screen->ToolBtnMod)->click();
    QCOMPARE(m_fixture->prompt.texts(), QStringList{message});
    // After the refusal, Save stays disabled, so the screen has not entered edit mode.
    QVERIFY(!screen->ToolBtnSave->isEnabled());
    const Outcome result = outcome(table);
    // Neither the request nor the asset changes after the refused action.
    QCOMPARE(result.request, state);
    QCOMPARE(result.asset, assetState);
}

void TestAssetRequests::twoWorkstationsRace_data()
{
    QTest::addColumn<bool>("disposal");
    // When otherDeletes is false, the other workstation approves instead.
    QTest::addColumn<bool>("otherDeletes"); // else the other workstation approves too
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("asset");
    QTest::newRow("change: both approve") << false << false << "已批准" << "使用中";
    QTest::newRow("change: delete while approving") << false << true << "" << "未使用";
    QTest::newRow("disposal: both approve") << true << false << "已批准" << "清理完成";
    QTest::newRow("disposal: delete while approving") << true << true << "" << "未使用";
}

// The other workstation runs the same rules on its own connection, in its
// own transaction, and commits first; this one's verdict then finds the
// request decided or gone and changes nothing.
void TestAssetRequests::twoWorkstationsRace()
{
    QFETCH(bool, disposal);
    QFETCH(bool, otherDeletes);
    QFETCH(QString, request);
    QFETCH(QString, asset);
    const ApprovalTable table = disposal ? disposalsql::table() : changesql::table();
    // The state moves for this document type. release frees the asset and approve applies the
    // verdict to it.
    const AssetRequestTransitions moves = disposal ? AssetRequestTransitions::disposal() : AssetRequestTransitions::change();
    // ZC1 starts held, as a pending request leaves it.
    addAsset(QStringLiteral("ZC1"), disposal ? QStringLiteral("清理中") : QStringLiteral("变更中"), QStringLiteral("TX1"));
    addRequest(table);

    // A second connection, kept across BeginTrans and CommitTrans so its statements share one
    // transaction.
    auto other = m_fixture->server.connectToAccountSet();
    const QString provider = QStringLiteral("DataSetProvider1");
    const auto otherWorkstation = [&] {
        other->call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
        if (otherDeletes) {
            // Each statement must touch exactly one row. deletePendingSql targets R1, and the
            // release frees ZC1.
            QCOMPARE(other->exec(provider, table.deletePendingSql(QStringLiteral("R1"))), 1);
            QCOMPARE(other->exec(provider, lifecycle::statement(moves.release, QStringLiteral("ZC1"))), 1);
        } else {
            // Records an approval by 李四 on R1, then applies the approve move to ZC1, both in the
            // same transaction.
            QCOMPARE(other->exec(provider, lifecycle::statement(table.verdict(QStringLiteral("已批准"), QStringLiteral("李四"), {}),
                                                                QStringLiteral("R1"))),
                     1);
            QCOMPARE(other->exec(provider, lifecycle::statement(moves.approve, QStringLiteral("ZC1"))), 1);
        }
        other->call(QStringLiteral("Sting"), {QStringLiteral("CommitTrans")});
    };
    // A base-class pointer over the approval list, so both documents share the flow below.
    std::unique_ptr<TfrmPattern_GDZC_ShenHe> approval;
    if (disposal)
        approval = std::make_unique<TfrmGdZc_clear_ShenHe>();
    else
        approval = std::make_unique<TFrmGDZCBianGengShenHe>();
    approval->start();
    bool opened = false;
    // Inside the modal request screen opened by the pass click, the other workstation commits
    // first. Only then is Save clicked, so the verdict meets the committed change.
    QTimer::singleShot(0, [&] {
        auto *screen = qobject_cast<Tfrmpattern_GDZC_Add *>(QApplication::activeModalWidget());
        QVERIFY(screen);
        opened = true;
        otherWorkstation();
        screen->ToolBtnSave->click();
        // A refused verdict keeps the screen open. Cancel then closes it, with Yes preset for its
        // question.
        QVERIFY(screen->isVisible());
        m_fixture->prompt.answers = {QMessageBox::Yes};
        screen->ToolBtnCancel->click();
    });
    approval->passButton->click();
    // Proves the modal screen was reached. Without it, the lambda's checks might never have run
    // while the test still passed.
    QVERIFY(opened);
    // A request deleted meanwhile is told as deleted.
    QCOMPARE(m_fixture->prompt.texts().value(0), otherDeletes ? QStringLiteral("该单据已被其他用户删除！") : DocumentChanged);
    // The committed work of the other workstation stands unchanged.
    QCOMPARE(outcome(table).request, request);
    QCOMPARE(outcome(table).asset, asset);
    // Afterwards the approval list shows no rows, since R1 is decided or gone in both cases.
    QCOMPARE(approval->ADOQryTotal->recordCount(), 0);
    // LogFile must still hold no rows, so the refused verdict added no log entry.
    QCOMPARE(m_fixture->server.connectToAccountSet()
                 ->open(QStringLiteral("DataSetProviderLogFile"), QStringLiteral("select count(*) from LogFile"))
                 .rows.value(0).value(0).toInt(),
             0);
}

void TestAssetRequests::raceMovedRequestIsNotMovedBack_data()
{
    // One row for each document type; runMoveRace does the work.
    QTest::addColumn<bool>("disposal");
    QTest::newRow("change request") << false;
    QTest::newRow("disposal request") << true;
}

// Workstation 1 moves the pending request from ZC1 to ZC2; workstation 2,
// which read it before, saves another change and is refused.
void TestAssetRequests::raceMovedRequestIsNotMovedBack()
{
    QFETCH(bool, disposal);
    if (disposal)
        runMoveRace<TfrmGdZc_clear_Apply>(disposalsql::table(), QStringLiteral("清理中"));
    else
        runMoveRace<TfrmGDZCBianGengDJi>(changesql::table(), QStringLiteral("变更中"));
}

template<typename Screen>
void TestAssetRequests::runMoveRace(const ApprovalTable &table, const QString &heldState)
{
    // ZC1 starts held by the pending R1, while ZC2 is free.
    addAsset(QStringLiteral("ZC1"), heldState, QStringLiteral("TX1"));
    addAsset(QStringLiteral("ZC2"), QStringLiteral("未使用"), QStringLiteral("TX2"));
    addRequest(table);
    // Every pick in this test returns ZC2.
    pickers::add(pickers::AvailableAsset, [](QWidget *) {
        ClientDataSet &query = dataModule().ADOQryComm2;
        OpenSql(query, QStringLiteral("select * from T_ENTERPRISE where N_ID = 'ZC2'"));
        return std::optional<QVariantMap>(query.rowMap());
    });
    // The late screen reads R1 while it is still on ZC1 and enters modify mode before the first
    // screen moves it.
    Screen late;
    QVERIFY(late.start(Tfrmpattern_GDZC_Add::Opening::Browse, table.keyColumn, QStringLiteral("R1")));
    late.ToolBtnMod->click();
    // An unsaved edit that must survive the refusal without being written.
    personEdit(late)->setText(QStringLiteral("赵六"));
    {
        // Scoped so the first screen is gone before the late one saves.
        Screen first;
        QVERIFY(first.start(Tfrmpattern_GDZC_Add::Opening::Browse, table.keyColumn, QStringLiteral("R1")));
        first.ToolBtnMod->click();
        pickButton(first)->click();
        first.ToolBtnSave->click();
    }
    // The move itself succeeds silently. On failure, the last prompt text is printed.
    QVERIFY2(m_fixture->prompt.messages.isEmpty(), qPrintable(m_fixture->prompt.lastText()));
    QCOMPARE(row(QStringLiteral("select N_ZC_ID from %1").arg(table.table)).value(0).toString(), QStringLiteral("ZC2"));

    // The late save is refused with DocumentChanged. The screen stays in edit mode, and the typed
    // person is kept.
    late.ToolBtnSave->click();
    QCOMPARE(m_fixture->prompt.texts(), QStringList{DocumentChanged});
    QVERIFY(late.ToolBtnSave->isEnabled());
    QCOMPARE(personEdit(late)->text(), QStringLiteral("赵六"));
    // The row still names ZC2 and the 王五 that addRequest stored, so nothing from the late screen
    // was written.
    QCOMPARE(row(QStringLiteral("select N_ZC_ID, %1 from %2").arg(personColumn(table), table.table)),
             QVariantList({QStringLiteral("ZC2"), QStringLiteral("王五")}));
    // ZC1 released once, ZC2 held by the request.
    QCOMPARE(outcome(table).asset, QStringLiteral("未使用"));
    // ZC2 is held by the moved request.
    QCOMPARE(outcome(table).other, heldState);

    // After Cancel, the screen shows the request's stored asset ZC2 instead of the ZC1 it had
    // read.
    late.ToolBtnCancel->click();
    QCOMPARE(late.currentAsset(), QStringLiteral("ZC2"));
}

void TestAssetRequests::heldAssetCannotStartASecondRequest_data()
{
    // Both document types, each facing an asset already held by either kind of request.
    QTest::addColumn<bool>("disposal");
    QTest::addColumn<QString>("state");
    QTest::newRow("change, asset 变更中") << false << "变更中";
    QTest::newRow("change, asset 清理中") << false << "清理中";
    QTest::newRow("disposal, asset 变更中") << true << "变更中";
    QTest::newRow("disposal, asset 清理中") << true << "清理中";
}

void TestAssetRequests::heldAssetCannotStartASecondRequest()
{
    QFETCH(bool, disposal);
    QFETCH(QString, state);
    addAsset(QStringLiteral("ZC1"), state, QStringLiteral("TX1"));
    addAsset(QStringLiteral("ZC2"), QStringLiteral("使用中"), QStringLiteral("TX2"));
    // The picker of available assets does not list it.
    Tfrmselect_Asset picker(Tfrmselect_Asset::Mode::AvailableOnly);
    QCOMPARE(picker.result().recordCount(), 1);
    QCOMPARE(picker.result().text(QStringLiteral("N_ID")), QStringLiteral("ZC2"));

    // A generic lambda, so the fillRequired and barcodeEdit overloads are chosen for each screen
    // type at instantiation.
    const auto scanAndSave = [&](auto &screen) {
        screen.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
        fillRequired(screen);
        // A free asset first, then the held one: the first must not stay behind the new text.
        typeAndLeave(barcodeEdit(screen), QStringLiteral("TX2"));
        QCOMPARE(screen.currentAsset(), QStringLiteral("ZC2"));
        // A bar code that finds nothing clears the current asset but keeps the typed text.
        typeAndLeave(barcodeEdit(screen), QStringLiteral("TX1"));
        QCOMPARE(screen.currentAsset(), QString());
        QCOMPARE(barcodeEdit(screen)->text(), QStringLiteral("TX1"));
        // The save fails with no asset, which gives the second expected message.
        screen.ToolBtnSave->click();
    };
    if (disposal) {
        TfrmGdZc_clear_Apply screen;
        scanAndSave(screen);
        // The disposal screen's Edit1 is also left empty.
        QCOMPARE(screen.Edit1->text(), QString());
    } else {
        TfrmGDZCBianGengDJi screen;
        scanAndSave(screen);
    }
    // The held asset's bar code is said to find nothing when it is left.
    QCOMPARE(m_fixture->prompt.texts(),
             QStringList({QStringLiteral("没有找到该条形码的资产！"), QStringLiteral("资产编号不能为空！")}));
    const ApprovalTable table = disposal ? disposalsql::table() : changesql::table();
    // No request row was written, and ZC1 keeps the state it was held in.
    QCOMPARE(row(QStringLiteral("select count(*) from ") + table.table).value(0).toInt(), 0);
    QCOMPARE(row(QStringLiteral("select N_STATE from T_ENTERPRISE where N_ID = 'ZC1'")).value(0).toString(), state);
}

void TestAssetRequests::requiredFieldsKeepTheInput_data()
{
    // Each row names one field to empty and gives the prompts expected, in order.
    QTest::addColumn<QString>("empty"); // the field left empty
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("number") << "number" << QStringList{QStringLiteral("资产编号不能为空！")};
    // Said when the number is left, and again when saving.
    QTest::newRow("unknown number") << "unknown"
                                    << QStringList({QStringLiteral("没有找到该编号的资产！"),
                                                    QStringLiteral("没有找到可用的资产，请重新选择！")});
    QTest::newRow("department") << "department" << QStringList{QStringLiteral("变更部门名称不能为空！")};
    QTest::newRow("keeper") << "keeper" << QStringList{QStringLiteral("变更保管员名称不能为空！")};
    QTest::newRow("applicant") << "applicant" << QStringList{QStringLiteral("申请人名称不能为空！")};
    QTest::newRow("date") << "date" << QStringList{QStringLiteral("申请日期不能为空！")};
}

void TestAssetRequests::requiredFieldsKeepTheInput()
{
    // Each refused save must keep the whole input, including the remark in MemoBeiZhu that no
    // check involves.
    QFETCH(QString, empty);
    QFETCH(QStringList, messages);
    addAsset(QStringLiteral("ZC1"), QStringLiteral("使用中"), QStringLiteral("TX1"));
    TfrmGDZCBianGengDJi screen;
    screen.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    fillRequired(screen);
    screen.MemoBeiZhu->setPlainText(QStringLiteral("typed"));
    // "unknown" types M-NONE, which addAsset never creates. The other rows type M-ZC1, looked up
    // when the field is left.
    typeAndLeave(screen.LabeledEditBH, empty == u"unknown" ? QStringLiteral("M-NONE") : QStringLiteral("M-ZC1"));
    // The chosen field is emptied after the lookup, so only that one check fails.
    if (empty == u"number")
        screen.LabeledEditBH->clear();
    if (empty == u"department")
        screen.LabeledEditNewBM->clear();
    if (empty == u"keeper")
        screen.EditBaoGY->clear();
    if (empty == u"applicant")
        screen.LabeledEditCZR->clear();
    if (empty == u"date")
        screen.DateTimePickerBianG->clearValue();
    screen.ToolBtnSave->click();
    QCOMPARE(m_fixture->prompt.texts(), messages);
    // The screen stays in edit mode after the refusal.
    QVERIFY(screen.ToolBtnSave->isEnabled());
    QCOMPARE(screen.MemoBeiZhu->toPlainText(), QStringLiteral("typed"));
    // Nothing is stored, and ZC1 is not held.
    QCOMPARE(row(QStringLiteral("select count(*) from T_ZC_ZYSQ")).value(0).toInt(), 0);
    QCOMPARE(row(QStringLiteral("select N_STATE from T_ENTERPRISE")).value(0).toString(), QStringLiteral("使用中"));
}

void TestAssetRequests::numberTypedJustBeforeSavingIsLookedUp()
{
    addAsset(QStringLiteral("ZC1"), QStringLiteral("使用中"), QStringLiteral("TX1"));
    TfrmGDZCBianGengDJi screen;
    screen.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    fillRequired(screen);
    // Typed, then "保存" at once: the field is never left.
    QTest::keyClicks(screen.LabeledEditBH, QStringLiteral("M-ZC1"));
    screen.ToolBtnSave->click();
    QVERIFY2(m_fixture->prompt.messages.isEmpty(), qPrintable(m_fixture->prompt.lastText()));
    QCOMPARE(row(QStringLiteral("select N_ZC_ID from T_ZC_ZYSQ")).value(0).toString(), QStringLiteral("ZC1"));
}

void TestAssetRequests::disposalShowsItsOwnCostAndBarcode()
{
    addAsset(QStringLiteral("ZC1"), QStringLiteral("清理中"), QStringLiteral("TX1"));
    addAsset(QStringLiteral("ZC2"), QStringLiteral("清理中"), QStringLiteral("TX2"));
    // Two pending requests whose stored prices, 480 and 300, differ from each other and from the
    // asset price.
    for (const char *values : {"('R1', 'ZC1', '审核中', 480, '2026-12-03')", "('R2', 'ZC2', '审核中', 300, '2026-12-04')"})
        exec(QStringLiteral("insert into T_ZC_BFSQ (N_BFSQ_ID, N_ZC_ID, N_STATE, F_Y_PRICE, D_BF_DATE) values ")
                    + QString::fromUtf8(values));
    // Every asset's price becomes 999, so any 999 on screen would show the asset's current price
    // rather than the request's stored one.
    exec(QStringLiteral("update T_ENTERPRISE set F_PRICE = 999"));
    TfrmGdZc_clear_Apply screen;
    QVERIFY(screen.start(Tfrmpattern_GDZC_Add::Opening::Browse, QStringLiteral("N_BFSQ_ID"), QStringLiteral("R1")));
    // Cost is shown with two decimals, so the stored 480 appears as "480.00".
    QCOMPARE(screen.Edit7->text(), QStringLiteral("480.00"));
    QCOMPARE(screen.LabeledEditTXM->text(), QStringLiteral("TX1"));
    // Next moves to R2 in the browse set, showing its bar code TX2 and its date 2026-12-04.
    screen.ToolBtnNext->click();
    QCOMPARE(screen.LabeledEditTXM->text(), QStringLiteral("TX2"));
    QCOMPARE(screen.DBDateTimeEditEh1->text(), QStringLiteral("2026-12-04"));

    // Modifying keeps the stored cost; the request's own (held) asset stays valid when its barcode is typed.
    screen.ToolBtnMod->click();
    // While modifying, typing the request's own bar code TX2 is accepted even though ZC2 is held
    // in 清理中.
    fillRequired(screen);
    typeAndLeave(screen.LabeledEditTXM, QStringLiteral("TX2"));
    QCOMPARE(screen.currentAsset(), QStringLiteral("ZC2"));
    screen.ToolBtnSave->click();
    QVERIFY2(m_fixture->prompt.messages.isEmpty(), qPrintable(m_fixture->prompt.lastText()));
    // The save keeps the stored 300, not 999, and the asset ZC2.
    QCOMPARE(row(QStringLiteral("select F_Y_PRICE, N_ZC_ID from T_ZC_BFSQ where N_BFSQ_ID = 'R2'")),
             QVariantList({300.0, QStringLiteral("ZC2")}));
}

// 已提折旧 is what the monthly runs posted, or the schedule where nothing
// is posted, and the screen says which; the approver sees the posted figure.
void TestAssetRequests::disposalTakesWhatIsPosted()
{
    addAsset(QStringLiteral("ZC1"), QStringLiteral("使用中"), QStringLiteral("TX1"));
    addAsset(QStringLiteral("ZC2"), QStringLiteral("使用中"), QStringLiteral("TX2"));
    // ZC1 gets months 2026-01 to 2026-03. For month i the accumulated amount is 100*i and the
    // remainder 500-100*i, so the last posted accumulation is 300.
    for (int i = 1; i <= 3; ++i) {
        exec(QStringLiteral("insert into T_ZC_ZJ_MONTH (N_PERIOD, N_ZC_ID, F_ZJ_MONEY, F_ZJ_A_MONEY, F_ZJ_Y_MONEY) "
                            "values ('2026-0%1', 'ZC1', 100, %2, %3)")
                 .arg(i)
                 .arg(100 * i)
                 .arg(500 - 100 * i));
    }
    // Two whole years in use, nothing posted.
    exec(QStringLiteral("update T_ENTERPRISE set D_S_QIYONG = '%1' where N_ID = 'ZC2'")
             .arg(datetext::date(environment::today().addDays(-800))));
    for (int year = 1; year <= 3; ++year) {
        // %1 is used twice, in the key 'Z%1' and in N_ZJ_DANWEI. Years 1 to 3 accumulate 100, 200
        // and 300.
        exec(QStringLiteral("insert into T_ZC_ZHEJIOU (N_ZJ_ID, N_ZC_ID_FK, N_ZJ_TYPE, N_ZJ_DANWEI, F_ZJ_MONEY, "
                            "F_ZJ_A_MONEY, F_ZJ_Y_MONEY) values ('Z%1', 'ZC2', ' ', '%1', 100, %2, %3)")
                 .arg(year)
                 .arg(100 * year)
                 .arg(500 - 100 * year));
    }

    TfrmGdZc_clear_Apply screen;
    screen.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    typeAndLeave(barcodeEdit(screen), QStringLiteral("TX2"));
    // ZC2 takes the scheduled 200, and the label marks it as an estimate.
    QCOMPARE(screen.Edit8->value(), 200.0);
    QCOMPARE(screen.LabelZJBasis->text(), QStringLiteral("按折旧表估算（未计提）"));
    typeAndLeave(barcodeEdit(screen), QStringLiteral("TX1"));
    // ZC1 takes the posted 300, and the label names the last posted period.
    QCOMPARE(screen.Edit8->value(), 300.0);
    QCOMPARE(screen.LabelZJBasis->text(), QStringLiteral("已计提至2026-03"));
    fillRequired(screen);
    screen.ToolBtnSave->click();
    QVERIFY2(m_fixture->prompt.messages.isEmpty(), qPrintable(m_fixture->prompt.lastText()));
    // The request stores the 300 it showed at entry.
    QCOMPARE(row(QStringLiteral("select F_ZJ_PRICE from T_ZC_BFSQ where N_ZC_ID = 'ZC1'")), QVariantList({300.0}));

    // A fourth month posted later: the approver sees it beside the request's figure.
    exec(QStringLiteral("insert into T_ZC_ZJ_MONTH (N_PERIOD, N_ZC_ID, F_ZJ_MONEY, F_ZJ_A_MONEY, F_ZJ_Y_MONEY) "
                        "values ('2026-04', 'ZC1', 100, 400, 100)"));
    TfrmGdZc_clear_ShenHe approval;
    approval.start();
    QCOMPARE(approval.ADOQryTotal->recordCount(), 1);
    // The approver sees the request's 300 next to the newer posted 400 and its period.
    QCOMPARE(approval.ADOQryTotal->value(QStringLiteral("F_ZJ_PRICE")).toDouble(), 300.0);
    QCOMPARE(approval.ADOQryTotal->value(QStringLiteral("F_ZJ_POSTED")).toDouble(), 400.0);
    QCOMPARE(approval.ADOQryTotal->text(QStringLiteral("N_ZJ_PERIOD")), QStringLiteral("2026-04"));
    // Showing the request again, the label reports the newer posting with its amount.
    screen.ToolBtnFirst->click();
    QCOMPARE(screen.LabelZJBasis->text(), QStringLiteral("已计提至2026-04：400.00"));
}

void TestAssetRequests::approvalListNamesEachColumnOnce()
{
    addAsset(QStringLiteral("ZC1"), QStringLiteral("变更中"), QStringLiteral("TX1"));
    // Only the old department is set, so the list must take N_BUMEN_Old from the request row.
    exec(QStringLiteral("insert into T_ZC_ZYSQ (N_ZYSQ_ID, N_ZC_ID, N_STATE, N_BUMEN_Old) "
                                                    "values ('R1', 'ZC1', '审核中', '原来的部门')"));
    TFrmGDZCBianGengShenHe approval;
    approval.start();
    QStringList names;
    for (const Column &column : approval.ADOQryTotal->columns())
        names << column.name.toUpper();
    // Names are upper-cased, so two columns differing only in case also count as duplicates.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
    QCOMPARE(approval.ADOQryTotal->text(QStringLiteral("N_BUMEN_Old")), QStringLiteral("原来的部门"));
    // N_M_ID comes from the asset, so the list joins in T_ENTERPRISE.
    QCOMPARE(approval.ADOQryTotal->text(QStringLiteral("N_M_ID")), QStringLiteral("M-ZC1"));
    // 财务部 is the department addAsset gives ZC1, and with this filter the list still holds R1.
    approval.LabeledEditOldBM->setText(QStringLiteral("财务部"));
    approval.ToolBtnQry->click();
    QCOMPARE(approval.ADOQryTotal->recordCount(), 1);
    // A name with an apostrophe must still run as a filter and match nothing.
    approval.LabeledEditOldBM->setText(QStringLiteral("O'Neil"));
    approval.ToolBtnQry->click();
    QCOMPARE(approval.ADOQryTotal->recordCount(), 0);
}

void TestAssetRequests::approvalFiltersShowTheirWholeCaptions_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("purchase") << "purchase";
    QTest::newRow("change") << "change";
    QTest::newRow("disposal") << "disposal";
}

// The approval window has no margin of its own: its filter captions keep
// one, and each shows its whole text.
void TestAssetRequests::approvalFiltersShowTheirWholeCaptions()
{
    // One row for each approval list, including purchase.
    QFETCH(QString, kind);
    std::unique_ptr<TfrmPattern_GDZC_ShenHe> approval;
    if (kind == u"purchase")
        approval = std::make_unique<TFrmGDZCShenGouShenHe>();
    else if (kind == u"change")
        approval = std::make_unique<TFrmGDZCBianGengShenHe>();
    else
        approval = std::make_unique<TfrmGdZc_clear_ShenHe>();
    approval->start();
    approval->show();
    // Waiting for exposure makes sure layout has run before positions and widths are read.
    QVERIFY(QTest::qWaitForWindowExposed(approval.get()));
    const QList<QLabel *> captions = approval->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(!captions.isEmpty());
    for (const QLabel *caption : captions) {
        // x above zero means the caption keeps a margin, and a width at least the size hint means
        // its text is not cut.
        QVERIFY2(caption->x() > 0, qPrintable(caption->text()));
        QVERIFY2(caption->width() >= caption->sizeHint().width(), qPrintable(caption->text()));
    }
}

void TestAssetRequests::disposalApprovalSumsTheOriginalValue()
{
    addAsset(QStringLiteral("ZC1"), QStringLiteral("清理中"), QStringLiteral("TX1"));
    addAsset(QStringLiteral("ZC2"), QStringLiteral("清理中"), QStringLiteral("TX2"));
    // Two pending disposals whose original values sum to 500 + 1234.5 = 1734.5.
    exec(QStringLiteral("insert into T_ZC_BFSQ (N_BFSQ_ID, N_ZC_ID, N_STATE, N_BF_TYPE, N_JS_REN, D_BF_DATE, F_Y_PRICE) values "
                        "('R1', 'ZC1', '审核中', '报废', '王五', '2026-12-05', 500), "
                        "('R2', 'ZC2', '审核中', '报废', '王五', '2026-12-06', 1234.5)"));
    TfrmGdZc_clear_ShenHe approval;
    approval.start();
    const QList<GridColumn> &columns = approval.DBGridTotal->columns();
    // Finds a grid column by field name, or returns -1 when the field is absent.
    const auto index = [&columns](const char *field) {
        for (int i = 0; i < columns.size(); ++i) {
            if (columns[i].field == QLatin1String(field))
                return i;
        }
        return -1;
    };
    // The N_M_ID footer counts the rows, which gives "2".
    QCOMPARE(approval.DBGridTotal->footerText(index("N_M_ID")), QStringLiteral("2"));
    // The F_Y_PRICE footer sums the values and formats them with a thousands separator and two
    // decimals: "1,734.50".
    QCOMPARE(approval.DBGridTotal->footerText(index("F_Y_PRICE")), QStringLiteral("1,734.50"));
}

void TestAssetRequests::previewShowsTheWholeBrowseSet_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("purchase") << "purchase";
    QTest::newRow("change") << "change";
    QTest::newRow("disposal") << "disposal";
}

// 打印预览 of a request shows every request of the browse set, one a page,
// whichever is shown.
void TestAssetRequests::previewShowsTheWholeBrowseSet()
{
    QFETCH(QString, kind);
    addAsset(QStringLiteral("ZC1"), QStringLiteral("变更中"), QStringLiteral("TX1"));
    addAsset(QStringLiteral("ZC2"), QStringLiteral("清理中"), QStringLiteral("TX2"));
    // The same two keys serve all three tables, so the check on keys in the text is the same for
    // every kind.
    const QStringList keys = {QStringLiteral("ZCSG20261201001"), QStringLiteral("ZCSG20261202001")};
    std::unique_ptr<Tfrmpattern_GDZC_Add> screen;
    PrintMenu *print = nullptr;
    QString keyColumn;
    // The text each request's page must contain: the specification for a purchase, the asset
    // number for a change, and the formatted price for a disposal.
    QStringList shown; // what each request's page names
    if (kind == u"purchase") {
        exec(QStringLiteral("insert into T_ZC_SG (N_SG_ID, N_SG_M_ID, N_SG_STATE, N_GUIG, D_SG_DATE) values "
                            "('ZCSG20261201001', 'ZCSG20261201001', '审核中', '笔记本', '2026-12-01'), "
                            "('ZCSG20261202001', 'ZCSG20261202001', '已批准', '打印机', '2026-12-02')"));
        // The print menu is taken from the screen before the unique_ptr takes it over, and is used
        // only while the screen lives.
        auto *request = new TfrmGDZCShenGouDJi;
        print = request->printMenu();
        screen.reset(request);
        keyColumn = QStringLiteral("N_SG_ID");
        shown = {QStringLiteral("笔记本"), QStringLiteral("打印机")};
    } else if (kind == u"change") {
        exec(QStringLiteral("insert into T_ZC_ZYSQ (N_ZYSQ_ID, N_ZC_ID, N_STATE, N_BUMEN, D_ZR_DATE) values "
                            "('ZCSG20261201001', 'ZC1', '审核中', '技术部', '2026-12-01'), "
                            "('ZCSG20261202001', 'ZC2', '审核中', '行政部', '2026-12-02')"));
        auto *request = new TfrmGDZCBianGengDJi;
        print = request->printMenu();
        screen.reset(request);
        keyColumn = QStringLiteral("N_ZYSQ_ID");
        shown = {QStringLiteral("M-ZC1"), QStringLiteral("M-ZC2")};
    } else {
        exec(QStringLiteral("insert into T_ZC_BFSQ (N_BFSQ_ID, N_ZC_ID, N_STATE, F_Y_PRICE, D_BF_DATE) values "
                            "('ZCSG20261201001', 'ZC1', '审核中', 480, '2026-12-01'), "
                            "('ZCSG20261202001', 'ZC2', '审核中', 1300, '2026-12-02')"));
        auto *request = new TfrmGdZc_clear_Apply;
        print = request->printMenu();
        screen.reset(request);
        keyColumn = QStringLiteral("N_BFSQ_ID");
        shown = {QStringLiteral("480.00"), QStringLiteral("1,300.00")};
    }
    // The screen is opened on the last key, yet the preview must still cover both requests.
    QVERIFY(screen->start(Tfrmpattern_GDZC_Add::Opening::Browse, keyColumn, keys.last()));
    QString error;
    // REPORT_DIR "/" joins into one literal, the directory the layout file is read from.
    const QString html = ReportRenderer::render(QStringLiteral(REPORT_DIR "/") + print->layoutName(), print->reportData(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QTextDocument document;
    ReportPrinter::setUp(document, html);
    // A4 in points. Two requests give two pages, separated by a single page-break-before.
    document.setPageSize(QSizeF(595, 842)); // A4 in points
    QCOMPARE(document.pageCount(), 2);
    QCOMPARE(html.count(QStringLiteral("page-break-before")), 1);
    const QString text = document.toPlainText();
    // Every key and every shown value must appear in the text.
    for (const QString &words : keys + shown)
        QVERIFY2(text.contains(words), qPrintable(words));
    QVERIFY(text.indexOf(shown.first()) < text.indexOf(shown.last())); // in the browse set's order
}

void TestAssetRequests::storedDateIsFoundByTheQuery_data()
{
    QTest::addColumn<bool>("disposal");
    QTest::newRow("change") << false;
    QTest::newRow("disposal") << true;
}

void TestAssetRequests::storedDateIsFoundByTheQuery()
{
    QFETCH(bool, disposal);
    addAsset(QStringLiteral("ZC1"), QStringLiteral("使用中"), QStringLiteral("TX1"));
    // Enters a new request on the given date through the screen's own date box, then saves it.
    const auto enter = [](auto &screen, DateBox *date) {
        screen.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
        fillRequired(screen);
        typeAndLeave(barcodeEdit(screen), QStringLiteral("TX1"));
        date->setValue(QDate(2026, 12, 3));
        screen.ToolBtnSave->click();
    };
    std::unique_ptr<TfrmPattern_GDZC_Qry> query;
    if (disposal) {
        TfrmGdZc_clear_Apply screen;
        enter(screen, screen.DBDateTimeEditEh1);
        // The printed request must show what was just saved.
        QVERIFY(screen.printMenu()->render().contains(QStringLiteral("M-ZC1")));
        query = std::make_unique<TfrmGdZc_clear_Apply_Qry>();
    } else {
        TfrmGDZCBianGengDJi screen;
        enter(screen, screen.DateTimePickerBianG);
        QVERIFY(screen.printMenu()->render().contains(QStringLiteral("技术部")));
        query = std::make_unique<TfrmGDZCBianGeng_Qry>();
    }
    QVERIFY2(m_fixture->prompt.messages.isEmpty(), qPrintable(m_fixture->prompt.lastText()));
    const QString column = disposal ? QStringLiteral("D_BF_DATE") : QStringLiteral("D_ZR_DATE");
    // The date is stored as the text 2026-12-03.
    QCOMPARE(row(QStringLiteral("select %1 from %2").arg(column, disposal ? "T_ZC_BFSQ" : "T_ZC_ZYSQ")).value(0).toString(),
             QStringLiteral("2026-12-03"));
    query->start();
    QCOMPARE(query->ADOQryTotal->recordCount(), 1); // 2026-12-01 to 2026-12-12
    // The same day at both ends must still find the row, so the end day counts as included.
    query->DBDateTimeEditEh1->setValue(QDate(2026, 12, 3));
    query->DBDateTimeEditEh2->setValue(QDate(2026, 12, 3));
    query->ToolBtnQry->click();
    QCOMPARE(query->ADOQryTotal->recordCount(), 1);
    // A start after the stored date with no end date finds nothing.
    query->DBDateTimeEditEh1->setValue(QDate(2026, 12, 4));
    query->DBDateTimeEditEh2->clearValue();
    query->ToolBtnQry->click();
    QCOMPARE(query->ADOQryTotal->recordCount(), 0);
}

void TestAssetRequests::newRequestStartsWithTheShownDate_data()
{
    QTest::addColumn<bool>("disposal");
    QTest::newRow("change") << false;
    QTest::newRow("disposal") << true;
}

void TestAssetRequests::newRequestStartsWithTheShownDate()
{
    QFETCH(bool, disposal);
    addAsset(QStringLiteral("ZC1"), QStringLiteral("变更中"), QStringLiteral("TX1"));
    // One stored request dated 2026-12-04, distinct from the fixed today of 2026-12-12.
    exec(disposal ? QStringLiteral("insert into T_ZC_BFSQ (N_BFSQ_ID, N_ZC_ID, N_STATE, D_BF_DATE) values ('R1', 'ZC1', '审核中', '2026-12-04')")
                  : QStringLiteral("insert into T_ZC_ZYSQ (N_ZYSQ_ID, N_ZC_ID, N_STATE, D_ZR_DATE) values ('R1', 'ZC1', '审核中', '2026-12-04')"));
    // A generic lambda, so it works for either screen type with its date box.
    const auto check = [](auto &opened, auto &browsed, DateBox *openedDate, DateBox *browsedDate) {
        opened.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
        QCOMPARE(openedDate->text(), QStringLiteral("2026-12-12")); // today when the screen opens
        browsed.start(Tfrmpattern_GDZC_Add::Opening::Browse);
        QCOMPARE(browsedDate->text(), QStringLiteral("2026-12-04"));
        // New clears the asset but keeps the date being shown.
        browsed.ToolBtnNew->click();
        QVERIFY(browsed.currentAsset().isEmpty());
        QCOMPARE(browsedDate->text(), QStringLiteral("2026-12-04")); // until changed
    };
    if (disposal) {
        TfrmGdZc_clear_Apply opened;
        TfrmGdZc_clear_Apply browsed;
        check(opened, browsed, opened.DBDateTimeEditEh1, browsed.DBDateTimeEditEh1);
    } else {
        TfrmGDZCBianGengDJi opened;
        TfrmGDZCBianGengDJi browsed;
        check(opened, browsed, opened.DateTimePickerBianG, browsed.DateTimePickerBianG);
    }
}

void TestAssetRequests::approvalKeepsWhatTheRequestLeavesEmpty_data()
{
    // The parts are split on '/', so "//" gives three empty strings.
    QTest::addColumn<QString>("requested"); // department/location/keeper of the request
    QTest::addColumn<QString>("asset");     // the asset's after approval (it had 财务部/一楼/张三)
    QTest::newRow("all given") << "技术部/二楼/李四" << "技术部/二楼/李四";
    QTest::newRow("no location") << "技术部//李四" << "技术部/一楼/李四";
    QTest::newRow("blank location") << "技术部/ /李四" << "技术部/一楼/李四";
    // Older data the entry screen would not take: the approver cannot mend it.
    QTest::newRow("nothing (older data)") << "//" << "财务部/一楼/张三";
}

void TestAssetRequests::approvalKeepsWhatTheRequestLeavesEmpty()
{
    QFETCH(QString, requested);
    QFETCH(QString, asset);
    addAsset(QStringLiteral("ZC1"), QStringLiteral("变更中"), QStringLiteral("TX1"));
    // Each row has exactly two slashes, so values always holds three parts.
    const QStringList values = requested.split(u'/');
    exec(QStringLiteral("insert into T_ZC_ZYSQ (N_ZYSQ_ID, N_ZC_ID, N_STATE, N_BUMEN, N_ADD, N_BGYUAN, N_CZ_REN, D_ZR_DATE) "
                        "values ('R1', 'ZC1', '审核中', '%1', '%2', '%3', '王五', '2026-12-05')")
             .arg(values[0], values[1], values[2]));
    TFrmGDZCBianGengShenHe approval;
    approval.start();
    // Saves the modal screen with no edits, so the verdict uses exactly what the request stored.
    QTimer::singleShot(0, [] {
        auto *screen = qobject_cast<TfrmGDZCBianGengDJi *>(QApplication::activeModalWidget());
        QVERIFY(screen);
        screen->ToolBtnSave->click();
    });
    approval.passButton->click();
    QVERIFY2(m_fixture->prompt.messages.isEmpty(), qPrintable(m_fixture->prompt.lastText()));
    // The approval succeeds even for older data, and ZC1 returns to 使用中. With "技术部/ /李四", the
    // blank location leaves 一楼 in place.
    QCOMPARE(outcome(changesql::table()).request, QStringLiteral("已批准"));
    QCOMPARE(outcome(changesql::table()).asset, QStringLiteral("使用中"));
    QCOMPARE(outcome(changesql::table()).department, asset);
}

void TestAssetRequests::disposalVerdictOnOlderData()
{
    // The assessed value is kept as text: older rows hold words in it.
    addAsset(QStringLiteral("ZC1"), QStringLiteral("清理中"), QStringLiteral("TX1"));
    // N_PRICE holds the words 约300元, not a number.
    exec(QStringLiteral("insert into T_ZC_BFSQ (N_BFSQ_ID, N_ZC_ID, N_STATE, N_BF_TYPE, N_JS_REN, D_BF_DATE, F_Y_PRICE, N_PRICE) "
                        "values ('R1', 'ZC1', '审核中', '报废', '王五', '2026-12-05', 500, '约300元')"));
    TfrmGdZc_clear_ShenHe approval;
    approval.start();
    QTimer::singleShot(0, [] {
        auto *screen = qobject_cast<TfrmGdZc_clear_Apply *>(QApplication::activeModalWidget());
        QVERIFY(screen);
        screen->LabeledEditPiZHiuF->setText(QStringLiteral("同意"));
        screen->ToolBtnSave->click();
        // A successful verdict closes the request screen.
        QVERIFY(!screen->isVisible());
    });
    approval.passButton->click();
    QVERIFY2(m_fixture->prompt.messages.isEmpty(), qPrintable(m_fixture->prompt.lastText()));
    // The verdict and reply are written, while the text N_PRICE and the numeric F_Y_PRICE stay as
    // they were stored.
    QCOMPARE(row(QStringLiteral("select N_STATE, N_PZ_HuiF, N_PRICE, F_Y_PRICE from T_ZC_BFSQ")),
             QVariantList({QStringLiteral("已批准"), QStringLiteral("同意"), QStringLiteral("约300元"), 500.0}));
    QCOMPARE(outcome(disposalsql::table()).asset, QStringLiteral("清理完成"));
}

// Builds main, which creates the application object and runs each private slot. The .moc include
// supplies the meta-object code for the Q_OBJECT class declared in this .cpp.
QTEST_MAIN(TestAssetRequests)
#include "tst_assetrequests.moc"
