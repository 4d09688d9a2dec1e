// Purchase requests, their approval and their query against a real server.
#include <QtTest>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>

#include "amountedit.h"
#include "clientdataset.h"
#include "clientfixture.h"
#include "datebox.h"
#include "environment.h"
#include "lifecycle.h"
#include "loginvalues.h"
#include "operationlog.h"
#include "pickeredit.h"
#include "printmenu.h"
#include "purchasesql.h"
#include "rightcheckbox.h"
#include "rights.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "tfrmgdzcshengoudji.h"
#include "tfrmgdzcshengoudjiqry.h"
#include "tfrmgdzcshengoushenhe.h"
#include "tfrmselect_gdzcshengou.h"

namespace {

// Prompt expected when another connection changed, decided or removed the request after this
// screen read it. Both decidedMeanwhileIsRefused and staleModifyCannotReopenARequest compare the
// prompt with this text exactly, so the wording must match the screens' message character for
// character.
const QString Changed = QStringLiteral("该单据已被其他用户修改或处理，请刷新后重试！");

} // namespace

// Drives the purchase-request entry, approval and query screens against the fixture's server. Each
// test function gets a new ClientFixture from init, which cleanup drops, so rows one test writes
// are meant not to reach the next.
class TestPurchaseRequests : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void requiredFields_data();
    void requiredFields();
    void newRequestIsStoredAsTyped();
    void tickNeedsTheRight();
    void verdicts_data();
    void verdicts();
    void verdictOnOlderData_data();
    void verdictOnOlderData();
    void decidedMeanwhileIsRefused_data();
    void decidedMeanwhileIsRefused();
    void decidedRequestsAreFinal_data();
    void decidedRequestsAreFinal();
    void staleModifyCannotReopenARequest();
    void queryStateFilterAgreesWithApprovalList();

private:
    // Runs sql on a fresh account-set connection and returns only the first row. When the result
    // has no rows, QList::value(0) gives an empty list, so a later QCOMPARE fails instead of
    // indexing out of range. Log rows are read by passing DataSetProviderLogFile as provider.
    QVariantList row(const QString &sql, const QString &provider = QStringLiteral("DataSetProvider1"));
    // The multi-argument arg fills %1 to %4 in the order key, state, type, date. That is why %3
    // sits in the type column and %2 in the state column. The id and the display key are both key,
    // with quantity 2, unit price 10 and applicant 张三. The default date 2026-12-05 lies in the
    // same month as the pinned today, 2026-12-12.
    void addRequest(const QString &key, const QString &state, const QString &date = QStringLiteral("2026-12-05"),
                    const QString &type = QStringLiteral("电子设备"));
    // The open request screen of an approval, while it is shown modally.
    static TfrmGDZCShenGouDJi *modalRequest();
    // Created anew in init and released in cleanup.
    std::unique_ptr<ClientFixture> m_fixture;
};

void TestPurchaseRequests::init()
{
    m_fixture = std::make_unique<ClientFixture>();
    // QVERIFY returns from init on failure, so nothing else in init runs when the server does not
    // start.
    QVERIFY(m_fixture->start());
    // A clerk with the purchase screens' rights only (request, approval,
    // query, approving at entry).
    m_fixture->logInAsClerk({4, 5, 21, 63});
    // Pins today to 2026-12-12. The expected key ZCSG20261212001 and the query screen's default
    // period of this month both depend on this date.
    environment::setToday([] { return QDate(2026, 12, 12); });
}

void TestPurchaseRequests::cleanup()
{
    m_fixture.reset();
}

QVariantList TestPurchaseRequests::row(const QString &sql, const QString &provider)
{
    auto client = m_fixture->server.connectToAccountSet();
    // Only the first row is kept. The callers select either one row or an aggregate.
    return client->open(provider, sql).rows.value(0);
}

void TestPurchaseRequests::addRequest(const QString &key, const QString &state, const QString &date, const QString &type)
{
    m_fixture->server.connectToAccountSet()->exec(
        QStringLiteral("DataSetProvider1"),
            QStringLiteral("insert into T_ZC_SG (N_SG_ID, N_SG_M_ID, N_LEIB_ID, N_SG_STATE, I_SG_NUM, F_DANJ, N_SGZ, D_SG_DATE) "
                           "values ('%1', '%1', '%3', '%2', 2, 10, '张三', '%4')")
                .arg(key, state, type, date));
}

// qobject_cast gives null when no modal widget is shown or the modal widget is of another type.
// The callers check this with QVERIFY.
TfrmGDZCShenGouDJi *TestPurchaseRequests::modalRequest()
{
    return qobject_cast<TfrmGDZCShenGouDJi *>(QApplication::activeModalWidget());
}

// Each row makes exactly one field wrong, and focus names the widget that should receive the
// cursor. A single blank as the code and two blanks as the applicant count as empty. "00" gives
// the greater-than-0 message rather than the empty message, so the quantity is checked as a
// number. The rows with an empty price show that a missing price is accepted; only the malformed
// "1.2.3", with two points, is refused.
void TestPurchaseRequests::requiredFields_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("applicant");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no code") << " " << "1" << "张三" << "" << "申购编码不能为空!" << "LabeledEditBH";
    QTest::newRow("no quantity") << "SG" << "" << "张三" << "" << "申购数量不能为空!" << "LabeledEditNUM";
    QTest::newRow("quantity 0") << "SG" << "00" << "张三" << "" << "申购数量必须大于0!" << "LabeledEditNUM";
    QTest::newRow("no applicant") << "SG" << "1" << "  " << "" << "申购人名称不能为空!" << "LabeledEditSGZ";
    QTest::newRow("malformed price") << "SG" << "1" << "张三" << "1.2.3"
                                     << "“参考单价”不是正确的金额，请只输入数字和一个小数点！" << "LabeledEditCKJiaG";
}

void TestPurchaseRequests::requiredFields()
{
    QFETCH(QString, code);
    QFETCH(QString, quantity);
    QFETCH(QString, applicant);
    QFETCH(QString, price);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TfrmGDZCShenGouDJi screen;
    screen.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    screen.show();
    // The window must be active, because the focus comparison below reads
    // QApplication::focusWidget.
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    screen.LabeledEditBH->setText(code);
    screen.LabeledEditNUM->setText(quantity);
    screen.LabeledEditSGZ->setText(applicant);
    screen.LabeledEditCKJiaG->setText(price);
    screen.ToolBtnSave->click();
    QCOMPARE(m_fixture->prompt.texts(), QStringList{message});
    // The applicant is matched through its inner edit(), since that child widget takes the focus
    // rather than the composite editor.
    const QMap<QString, QWidget *> fields = {{"LabeledEditBH", screen.LabeledEditBH},
                                             {"LabeledEditNUM", screen.LabeledEditNUM},
                                             {"LabeledEditSGZ", screen.LabeledEditSGZ->edit()},
                                             {"LabeledEditCKJiaG", screen.LabeledEditCKJiaG}};
    QCOMPARE(QApplication::focusWidget(), fields.value(focus));
    // After a refusal, save stays enabled and the typed applicant is left as it was, so the clerk
    // can correct the field and save again.
    QVERIFY(screen.ToolBtnSave->isEnabled());
    QCOMPARE(screen.LabeledEditSGZ->text(), applicant);
    // The refused save wrote no row.
    QCOMPARE(row(QStringLiteral("select count(*) from T_ZC_SG")).value(0).toInt(), 0);
}

void TestPurchaseRequests::newRequestIsStoredAsTyped()
{
    TfrmGDZCShenGouDJi screen;
    screen.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    // The key is ZCSG followed by the pinned date 20261212 and 001, with the table still empty.
    QCOMPARE(screen.requestKey(), QStringLiteral("ZCSG20261212001"));
    QCOMPARE(screen.LabeledEditBH->text(), screen.requestKey());
    QCOMPARE(screen.LabeledEditSGZ->text(), QStringLiteral("clerk"));
    QCOMPARE(screen.Label10->text(), QStringLiteral("申购状态"));
    QVERIFY(screen.LabeledEditPiZR->isReadOnly());
    // The quotes in the model and the remark show that the text reaches the table as typed.
    screen.LabeledEditXHGG->setText(QStringLiteral("i7 'pro'"));
    screen.LabeledEditNUM->setText(QStringLiteral("3"));
    screen.MemoBZ->setPlainText(QStringLiteral("O'Neil's team"));
    screen.ToolBtnSave->click();
    QVERIFY2(m_fixture->prompt.messages.isEmpty(), qPrintable(m_fixture->prompt.lastText()));
    // After a good save, the save button is disabled and the state label changes from its caption
    // to 审核中.
    QVERIFY(!screen.ToolBtnSave->isEnabled());
    QCOMPARE(screen.Label10->text(), QStringLiteral("审核中"));
    // The empty price is stored as real 0.0 and the quantity 3 as an integer, with no approver yet
    // (a null compares equal to QString()).
    QCOMPARE(row(QStringLiteral("select N_SG_M_ID, N_GUIG, F_DANJ, typeof(F_DANJ), I_SG_NUM, typeof(I_SG_NUM), N_SG_LIYOU, "
                                "N_SG_STATE, N_PZ_REN, N_REG_NAME, D_SG_DATE from T_ZC_SG")),
             QVariantList({QStringLiteral("ZCSG20261212001"), QStringLiteral("i7 'pro'"), 0.0, QStringLiteral("real"), 3,
                           QStringLiteral("integer"), QStringLiteral("O'Neil's team"), QStringLiteral("审核中"), QString(),
                           QStringLiteral("clerk"), ServerDate(QStringLiteral("Date"))}));
    // One log row per insert, with the new key in its remark.
    QCOMPARE(row(QStringLiteral("select Ting, Remark from LogFile"), QStringLiteral("DataSetProviderLogFile")),
             QVariantList({QStringLiteral("新增"), QStringLiteral("新增资产申购ZCSG20261212001")}));
    // The printed HTML carries the key in the cell after the code label.
    QVERIFY(screen.printMenu()->render().contains(QStringLiteral("申购编码</td><td width=\"34%\">ZCSG20261212001")));
}

void TestPurchaseRequests::tickNeedsTheRight()
{
    // Sixty-two ones and a zero leave out only the 63rd right, which init names as approving at
    // entry.
    loginValues().CurUserRights = padRights(QString(62, u'1') + u'0', QStringLiteral("clerk"));
    TfrmGDZCShenGouDJi screen;
    screen.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    QVERIFY(screen.CheckBoxSH->isVisibleTo(&screen));
    screen.CheckBoxSH->click();
    // A refused tick is undone, and exactly one not-enough-rights prompt is shown.
    QVERIFY(!screen.CheckBoxSH->isChecked());
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("您的权限不够，请与管理员联系！")});

    // The same screen is clicked again without a restart, so the right is read when the box is
    // clicked.
    loginValues().CurUserRights = padRights(QString(63, u'1'), QStringLiteral("clerk"));
    screen.CheckBoxSH->click();
    QVERIFY(screen.CheckBoxSH->isChecked());
    // The tick puts the current user in as approver and opens the reply for editing.
    QCOMPARE(screen.LabeledEditPiZR->text(), QStringLiteral("clerk"));
    QVERIFY(!screen.LabeledEditPiZHiuF->isReadOnly());
    screen.LabeledEditPiZHiuF->setText(QStringLiteral("同意"));
    screen.LabeledEditNUM->setText(QStringLiteral("1"));
    screen.ToolBtnSave->click();
    // A request approved at entry is stored as 已批准 at once, with its approver and reply.
    QCOMPARE(row(QStringLiteral("select N_SG_STATE, N_PZ_REN, N_PZ_HUIF from T_ZC_SG")),
             QVariantList({QStringLiteral("已批准"), QStringLiteral("clerk"), QStringLiteral("同意")}));
    // Approved at entry: offered by the picker at once.
    TFrmselect_GDZCShenGou picker;
    // A picker built after the save lists the new request.
    QCOMPARE(picker.result().recordCount(), 1);
}

void TestPurchaseRequests::verdicts_data()
{
    // pass selects which of the list's two buttons is clicked. With save false, the request
    // screen's cancel is clicked and the fixture's prompt answers its confirmation.
    QTest::addColumn<bool>("pass");
    QTest::addColumn<bool>("save"); // false: "取消", answered Yes
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("approver");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("listed");  // rows left in the approval list
    QTest::addColumn<int>("offered"); // rows the purchase-request picker offers
    // Approving leaves the approval list empty and the picker offering the request. Rejecting
    // leaves both empty. Cancelling keeps the request pending and listed, with no approver.
    QTest::newRow("approve") << true << true << "已批准" << "clerk" << "同意 'ok'" << 0 << 1;
    QTest::newRow("reject") << false << true << "未通过" << "clerk" << "同意 'ok'" << 0 << 0;
    QTest::newRow("cancel") << true << false << "审核中" << "" << "" << 1 << 0;
}

void TestPurchaseRequests::verdicts()
{
    QFETCH(bool, pass);
    QFETCH(bool, save);
    QFETCH(QString, state);
    QFETCH(QString, approver);
    QFETCH(QString, reply);
    QFETCH(int, listed);
    QFETCH(int, offered);
    addRequest(QStringLiteral("SG1"), QStringLiteral("审核中"));
    TFrmGDZCShenGouShenHe approval;
    approval.start();
    QCOMPARE(approval.ADOQryTotal->recordCount(), 1);
    bool seen = false;
    // The button opens the request screen modally, so the checks run from a zero-delay timer
    // inside the modal event loop. The outer click below returns only after that screen has
    // closed.
    QTimer::singleShot(0, [&] {
        TfrmGDZCShenGouDJi *request = modalRequest();
        QVERIFY(request);
        seen = true;
        // Before saving, the state label already shows the verdict that the clicked button
        // proposes.
        QCOMPARE(request->Label10->text(), pass ? QStringLiteral("已批准") : QStringLiteral("未通过"));
        QCOMPARE(request->LabeledEditPiZR->text(), QStringLiteral("clerk"));
        // In approval, only the approver and the reply can be edited. The key and the type stay
        // locked, and the tick is hidden.
        QVERIFY(!request->LabeledEditPiZR->isReadOnly() && !request->LabeledEditPiZHiuF->isReadOnly());
        QVERIFY(request->LabeledEditBH->isReadOnly() && !request->ComboBoxWPType->isEnabled());
        QVERIFY(!request->CheckBoxSH->isVisible());
        request->LabeledEditPiZHiuF->setText(QStringLiteral("同意 'ok'"));
        (save ? request->ToolBtnSave : request->ToolBtnCancel)->click();
    });
    (pass ? approval.ToolBtnExcel : approval.ToolButton2)->click();
    // A failed QVERIFY inside the lambda leaves only the lambda, so seen confirms that the modal
    // screen was found.
    QVERIFY(seen);
    // Cancelling asks one confirmation. Saving asks nothing.
    QCOMPARE(m_fixture->prompt.texts(), save ? QStringList() : QStringList{QStringLiteral("     确定要取消审核吗?")});
    // coalesce maps the nulls left by a cancel to '', so all three cases compare as strings.
    QCOMPARE(row(QStringLiteral("select N_SG_STATE, coalesce(N_PZ_REN, ''), coalesce(N_PZ_HUIF, '') from T_ZC_SG")),
             QVariantList({state, approver, reply}));
    // The approval list is read again after the modal screen closes.
    QCOMPARE(approval.ADOQryTotal->recordCount(), listed);
    // A save writes one 修改 entry with the key in its remark. After a cancel, the aggregates over
    // no rows give count 0 and two nulls.
    QCOMPARE(row(QStringLiteral("select count(*), max(Ting), max(Remark) from LogFile"), QStringLiteral("DataSetProviderLogFile")),
             save ? QVariantList({1, QStringLiteral("修改"), QStringLiteral("修改资产申购SG1")}) : QVariantList({0, QVariant(), QVariant()}));
    TFrmselect_GDZCShenGou picker;
    QCOMPARE(picker.result().recordCount(), offered);
}

void TestPurchaseRequests::verdictOnOlderData_data()
{
    // A pending request the entry screen would no longer take; the approver
    // changes none of it, so either verdict goes through and leaves it as stored.
    QTest::addColumn<QString>("update");
    QTest::addColumn<bool>("pass");
    // The same stale request is judged both ways, to show that the outcome does not depend on the
    // verdict.
    QTest::newRow("quantity 0, approved") << "update T_ZC_SG set I_SG_NUM = 0" << true;
    QTest::newRow("quantity 0, rejected") << "update T_ZC_SG set I_SG_NUM = 0" << false;
    QTest::newRow("no applicant, approved") << "update T_ZC_SG set N_SGZ = ''" << true;
}

void TestPurchaseRequests::verdictOnOlderData()
{
    QFETCH(QString, update);
    QFETCH(bool, pass);
    addRequest(QStringLiteral("SG1"), QStringLiteral("审核中"));
    // The update runs after the insert and on its own connection, so none of the entry screen's
    // checks apply to it.
    m_fixture->server.connectToAccountSet()->exec(QStringLiteral("DataSetProvider1"), update);
    // The columns the approver must leave alone; they are compared before and after.
    const QString before = QStringLiteral("select N_SG_M_ID, N_LEIB_ID, I_SG_NUM, F_DANJ, coalesce(N_SGZ, '') from T_ZC_SG");
    const QVariantList stored = row(before);
    TFrmGDZCShenGouShenHe approval;
    approval.start();
    QTimer::singleShot(0, [&] {
        TfrmGDZCShenGouDJi *request = modalRequest();
        QVERIFY(request);
        request->LabeledEditPiZHiuF->setText(QStringLiteral("同意"));
        request->ToolBtnSave->click();
        // Save closes the modal screen at once, although the entry checks seen in requiredFields
        // would stop such data.
        QVERIFY(!request->isVisible());
    });
    (pass ? approval.ToolBtnExcel : approval.ToolButton2)->click();
    // No prompt at all, including no validation message about the stale quantity or applicant.
    QVERIFY2(m_fixture->prompt.messages.isEmpty(), qPrintable(m_fixture->prompt.lastText()));
    QCOMPARE(row(QStringLiteral("select N_SG_STATE, N_PZ_HUIF from T_ZC_SG")),
             QVariantList({pass ? QStringLiteral("已批准") : QStringLiteral("未通过"), QStringLiteral("同意")}));
    // Only the state and the reply changed; the stale values stay as stored.
    QCOMPARE(row(before), stored);
}

void TestPurchaseRequests::decidedMeanwhileIsRefused_data()
{
    QTest::addColumn<bool>("whileOpen"); // the other approver saves while this one has the request open
    QTest::addColumn<bool>("removed");   // the request was deleted instead of decided
    QTest::addColumn<QString>("message");
    // A decision, whether made before or during the open, gives Changed. A deletion gives one of
    // two different texts, depending on whether the screen had already read the request.
    QTest::newRow("decided before the click") << false << false << Changed;
    QTest::newRow("decided while open") << true << false << Changed;
    QTest::newRow("deleted before the click") << false << true << QStringLiteral("该单据已不存在！");
    // Deleted elsewhere is told as deleted, not as changed.
    QTest::newRow("deleted while open") << true << true << QStringLiteral("该单据已被其他用户删除！");
}

void TestPurchaseRequests::decidedMeanwhileIsRefused()
{
    QFETCH(bool, whileOpen);
    QFETCH(bool, removed);
    QFETCH(QString, message);
    // SG2 shows that a refusal touches only SG1 and that the list still holds the other pending
    // request afterwards.
    addRequest(QStringLiteral("SG1"), QStringLiteral("审核中"));
    addRequest(QStringLiteral("SG2"), QStringLiteral("审核中"));
    TFrmGDZCShenGouShenHe approval;
    approval.start();
    // Moves the list's current row to SG1, so the button acts on it.
    QVERIFY(approval.ADOQryTotal->locate(QStringLiteral("N_SG_ID"), QStringLiteral("SG1")));

    // The other workstation writes its verdict with the statement the screen uses.
    auto other = m_fixture->server.connectToAccountSet();
    // Uses the same statement builders as the screens and expects exactly one row changed, so the
    // competing write really took place.
    const auto otherDecides = [&] {
        const QString sql = removed ? purchasesql::table().deletePendingSql(QStringLiteral("SG1"))
                                    : lifecycle::statement(purchasesql::table().verdict(QStringLiteral("未通过"),
                                                                                      QStringLiteral("李四"), QStringLiteral("不行")),
                                                           QStringLiteral("SG1"));
        QCOMPARE(other->exec(QStringLiteral("DataSetProvider1"), sql), 1);
    };
    bool opened = false;
    // The competing write lands after the modal screen has read SG1 and before it saves.
    if (whileOpen) {
        QTimer::singleShot(0, [&] {
            TfrmGDZCShenGouDJi *request = modalRequest();
            QVERIFY(request);
            opened = true;
            otherDecides();
            request->LabeledEditPiZHiuF->setText(QStringLiteral("同意"));
            request->ToolBtnSave->click();
            // Refused: the verdict edit stays as typed until cancelled.
            QVERIFY(request->ToolBtnSave->isEnabled());
            QCOMPARE(request->LabeledEditPiZHiuF->text(), QStringLiteral("同意"));
            // The answer is set before cancel, so cancel's confirmation gets Yes and the modal
            // screen closes.
            m_fixture->prompt.answers = {QMessageBox::Yes};
            request->ToolBtnCancel->click();
        });
    } else {
        // Written before the click. No timer is set to close a screen, so the click can only
        // return if the refusal comes without a modal screen staying open.
        otherDecides();
    }
    approval.ToolBtnExcel->click();
    QCOMPARE(opened, whileOpen);
    // Only the first prompt is compared. In the while-open cases, cancel's confirmation follows
    // it.
    QCOMPARE(m_fixture->prompt.texts().value(0), message);
    // The other workstation's deletion or verdict is left intact.
    QCOMPARE(row(QStringLiteral("select count(*) from T_ZC_SG where N_SG_ID = 'SG1'")).value(0).toInt(), removed ? 0 : 1);
    if (!removed)
        QCOMPARE(row(QStringLiteral("select N_SG_STATE, N_PZ_REN, N_PZ_HUIF from T_ZC_SG where N_SG_ID = 'SG1'")),
                 QVariantList({QStringLiteral("未通过"), QStringLiteral("李四"), QStringLiteral("不行")}));
    // Nothing else was touched, and the list shows what is still pending.
    QCOMPARE(row(QStringLiteral("select N_SG_STATE from T_ZC_SG where N_SG_ID = 'SG2'")).value(0).toString(), QStringLiteral("审核中"));
    // The list was read again and holds only SG2.
    QCOMPARE(approval.ADOQryTotal->recordCount(), 1);
    // Neither kind of refusal writes a log entry.
    QCOMPARE(row(QStringLiteral("select count(*) from LogFile"), QStringLiteral("DataSetProviderLogFile")).value(0).toInt(), 0);
}

void TestPurchaseRequests::decidedRequestsAreFinal_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<QString>("message");
    // Each decided state is tried with both modify and delete.
    QTest::newRow("modify approved") << "已批准" << false << "已审核的单据不允许修改！";
    QTest::newRow("modify rejected") << "未通过" << false << "已审核的单据不允许修改！";
    QTest::newRow("delete approved") << "已批准" << true << "已审核的单据不允许删除！";
    QTest::newRow("delete rejected") << "未通过" << true << "已审核的单据不允许删除！";
}

void TestPurchaseRequests::decidedRequestsAreFinal()
{
    QFETCH(QString, state);
    QFETCH(bool, remove);
    QFETCH(QString, message);
    addRequest(QStringLiteral("SG1"), state);
    TfrmGDZCShenGouDJi screen;
    // start returns false when no row with that key is found. The screen is opened for browsing,
    // not editing.
    QVERIFY(screen.start(Tfrmpattern_GDZC_Add::Opening::Browse, QStringLiteral("N_SG_ID"), QStringLiteral("SG1")));
    (remove ? screen.ToolBtnDel : screen.ToolBtnMod)->click();
    QCOMPARE(m_fixture->prompt.texts(), QStringList{message});
    // Editing never began, so save stays disabled.
    QVERIFY(!screen.ToolBtnSave->isEnabled());
    // The row is still there, in its decided state.
    QCOMPARE(row(QStringLiteral("select count(*), max(N_SG_STATE) from T_ZC_SG")), QVariantList({1, state}));
}

void TestPurchaseRequests::staleModifyCannotReopenARequest()
{
    addRequest(QStringLiteral("SG1"), QStringLiteral("审核中"));
    TfrmGDZCShenGouDJi screen;
    QVERIFY(screen.start(Tfrmpattern_GDZC_Add::Opening::Browse, QStringLiteral("N_SG_ID"), QStringLiteral("SG1")));
    // Modification begins from the pending state that was read, and a new quantity is typed.
    screen.ToolBtnMod->click();
    screen.LabeledEditNUM->setText(QStringLiteral("5"));
    auto other = m_fixture->server.connectToAccountSet();
    // The approval lands between the read and the save, on another connection.
    QCOMPARE(other->exec(QStringLiteral("DataSetProvider1"),
                         lifecycle::statement(purchasesql::table().verdict(QStringLiteral("已批准"), QStringLiteral("李四"), {}),
                                              QStringLiteral("SG1"))),
             1);
    screen.ToolBtnSave->click();
    // The save is refused, and the typed quantity stays on screen with save still enabled.
    QCOMPARE(m_fixture->prompt.texts(), QStringList{Changed});
    QVERIFY(screen.ToolBtnSave->isEnabled());
    QCOMPARE(screen.LabeledEditNUM->text(), QStringLiteral("5"));
    // The stored quantity is still addRequest's 2, and the other connection's verdict stands.
    QCOMPARE(row(QStringLiteral("select N_SG_STATE, I_SG_NUM, N_PZ_REN from T_ZC_SG")),
             QVariantList({QStringLiteral("已批准"), 2, QStringLiteral("李四")}));

    // "取消" reads the request again: the verdict is shown, and the request is final.
    m_fixture->prompt.messages.clear();
    m_fixture->prompt.answers = {QMessageBox::Ok};
    screen.ToolBtnCancel->click();
    // Cancel re-reads the row, so the screen now shows the verdict.
    QCOMPARE(screen.Label10->text(), QStringLiteral("已批准"));
    // With the verdict loaded, delete is refused as it is for any decided request.
    screen.ToolBtnDel->click();
    QCOMPARE(m_fixture->prompt.texts(), QStringList({QStringLiteral("确实要取消修改吗?"), QStringLiteral("已审核的单据不允许删除！")}));
    QCOMPARE(row(QStringLiteral("select count(*) from T_ZC_SG")).value(0).toInt(), 1);
}

// SG1 to SG3 take the default date 2026-12-05, SG4 falls in November, SG5 is furniture and SG6 is
// dated today.
void TestPurchaseRequests::queryStateFilterAgreesWithApprovalList()
{
    addRequest(QStringLiteral("SG1"), QStringLiteral("审核中"));
    addRequest(QStringLiteral("SG2"), QStringLiteral("已批准"));
    addRequest(QStringLiteral("SG3"), QStringLiteral("未通过"));
    addRequest(QStringLiteral("SG4"), QStringLiteral("审核中"), QStringLiteral("2026-11-30"));
    addRequest(QStringLiteral("SG5"), QStringLiteral("审核中"), QStringLiteral("2026-12-01"), QStringLiteral("家具"));
    addRequest(QStringLiteral("SG6"), QStringLiteral("审核中"), QStringLiteral("2026-12-12"));
    // Sorted, so that screens returning rows in different orders still compare equal.
    const auto keys = [](ClientDataSet &set) {
        QStringList result;
        for (set.first(); !set.eof(); set.next())
            result << set.text(QStringLiteral("N_SG_ID"));
        result.sort();
        return result;
    };
    TFrmGDZCShenGouShenHe approval;
    approval.start();
    TfrmGDZCShenGouDJiQry query;
    query.start();
    // The default period is this month, so SG4 (2026-11-30) drops out, leaving 5 rows across all
    // states.
    QCOMPARE(query.ADOQryTotal->recordCount(), 5); // this month, every state
    // Index 1 of the state group leaves the pending SG1, SG5 and SG6. The approval list shows the
    // same rows without any state choice.
    query.RadioGroupState[1]->click();
    QCOMPARE(keys(*query.ADOQryTotal), QStringList({"SG1", "SG5", "SG6"}));
    QCOMPARE(keys(*approval.ADOQryTotal), keys(*query.ADOQryTotal));

    // Filtering on 电子设备 with the from-dates cleared drops SG5 and lets SG4 back in, on both
    // screens.
    approval.ComboBoxWPLB->setEditText(QStringLiteral("电子设备"));
    query.ComboBoxWPLB->setEditText(QStringLiteral("电子设备"));
    approval.DateFrom->clearValue();
    query.DBDateTimeEditEh1->clearValue();
    approval.ToolBtnQry->click();
    query.ToolBtnQry->click();
    QCOMPARE(keys(*query.ADOQryTotal), QStringList({"SG1", "SG4", "SG6"}));
    QCOMPARE(keys(*approval.ADOQryTotal), keys(*query.ADOQryTotal));

    // Index 2, with the same type and period, gives only the approved SG2.
    query.RadioGroupState[2]->click();
    QCOMPARE(keys(*query.ADOQryTotal), QStringList({"SG2"}));

    // A period that ends before it starts is refused on both screens; the lists stay.
    approval.DateFrom->setValue(QDate(2026, 12, 12));
    approval.DateTo->setValue(QDate(2026, 12, 1));
    approval.ToolBtnQry->click();
    query.DBDateTimeEditEh1->setValue(QDate(2026, 12, 12));
    query.DBDateTimeEditEh2->setValue(QDate(2026, 12, 1));
    // Clicking the radio runs the query again, so the query screen checks the reversed period
    // here.
    query.RadioGroupState[1]->click();
    // Two identical messages, one from each screen.
    QCOMPARE(m_fixture->prompt.texts(), QStringList(2, QStringLiteral("结束日期不能早于开始日期！")));
    // Both lists keep their previous rows: the query screen still shows SG2 from the index 2
    // click.
    QCOMPARE(keys(*approval.ADOQryTotal), QStringList({"SG1", "SG4", "SG6"}));
    QCOMPARE(keys(*query.ADOQryTotal), QStringList({"SG2"}));
}

QTEST_MAIN(TestPurchaseRequests)
#include "tst_purchaserequests.moc"
