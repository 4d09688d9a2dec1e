// Lending, returns and their queries against a real server.
#include <QtTest>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QToolButton>

#include "amountedit.h"
#include "assetlookup.h"
#include "clientfixture.h"
#include "custodypickers.h"
#include "datagrid.h"
#include "datasetmodel.h"
#include "datebox.h"
#include "environment.h"
#include "lateness.h"
#include "lendingscreens.h"
#include "lendingtransitions.h"
#include "loginvalues.h"
#include "pickeredit.h"
#include "pickers.h"
#include "screenregistry.h"
#include "printmenu.h"
#include "printtemplates.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "tfrmgdzcguihuan.h"
#include "tfrmgdzcguihuan_qry.h"
#include "tfrmgdzcjiechu.h"
#include "tfrmgdzcjiechu_qry.h"
#include "tfrmselect_gdzcg_jcorgh.h"

namespace {

// Tests the lending and return screens, their pickers, printing and their two query screens
// against a server that a fresh ClientFixture starts for every test row. Each test seeds
// T_ENTERPRISE assets and T_ZC_JC lendings through a second connection, m_other, and drives the
// screens by clicking their tool buttons. It then reads the stored rows back through m_other, so
// every check sees what another workstation would see. Races are staged by changing rows through
// m_other, or by saving from a second screen instance, between one screen's read and its save. The
// screens' prompts are collected by the fixture and compared as lists of texts. The pickers are
// replaced with lambdas that return m_pick, so a test sets m_pick before it clicks a picker
// button.
const QString AssetChanged = QStringLiteral("该资产的状态已被其他用户改变，请刷新后重试！");
// Expected prompt when the lending row no longer has the type the screen read. The lending tests
// and the return tests both use it.
const QString DocumentChanged = QStringLiteral("该单据已被其他用户修改或处理，请刷新后重试！");
// Expected prompt when undoing a return, by deleting it or moving it to another lending, would
// reopen a lending whose asset is not free or already has another open lending.
const QString ReopenRefused = QStringLiteral("该资产已再次借出或正在办理其他业务，不能恢复原借出单！");
// Provider name passed to every exec and open call on the second connection.
const QString Provider = QStringLiteral("DataSetProvider1");

// "使用中/已借出" -> N_STATE, N_JIECHU
QPair<QString, QString> assetState(const QString &text)
{
    // QStringList::value gives an empty string past the end, so text without a slash yields an
    // empty second half. For example, "使用中/已借出" gives {"使用中", "已借出"}, which addAsset writes into
    // N_STATE and N_JIECHU.
    const QStringList parts = text.split(u'/');
    return {parts.value(0), parts.value(1)};
}

} // namespace

// Qt Test class: each private slot is a test, and a slot ending in _data supplies the rows for the
// test of the same name. init and cleanup run around every row, so each row starts with a new
// fixture and a new second connection.
class TestLending : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lateness_data();
    void lateness();

    void lending_data();
    void lending();
    void returning_data();
    void returning();

    void twoWorkstationsLendTheSameAsset();
    void twoWorkstationsReturnTheSameLending();
    void reopeningNeedsNoOtherOpenLending();
    void raceMovedLendingIsNotMovedBack();
    void raceReturnChangedElsewhere_data();
    void raceReturnChangedElsewhere();
    void lendingNeedsBothDates_data();
    void lendingNeedsBothDates();

    void lateReturnIsShownAndANewReturnForgetsThePlan();
    void returnDatedBeforeItsLendingIsRefused();
    void lendingBarcodeLookup();
    void returnBarcodeKeepsTheShownLending();
    void pickerModes();
    void feeFields();
    void registration();
    void printedDocuments();

    void lendingQuery_data();
    void lendingQuery();
    void returnsQuery_data();
    void returnsQuery();
    void returnsExportShowsLatenessAsTheGrid();
    void queryOpensTheChosenLending();

private:
    // Helpers that write and read through the second connection. The checks therefore never read
    // through the screens' own query objects.
    void exec(const QString &sql);
    QVariant value(const QString &sql);
    void addAsset(const QString &key, const QString &state, const QString &barcode = {});
    void addLending(const QString &key, const QString &asset, const QString &type, const QString &planned = {},
                    const QString &lent = QStringLiteral("2026-12-01"));
    // Reads through the screens' connection instead. Its result is handed to screens as the
    // picker's row.
    QVariantMap row(const QString &sql);
    QVariantMap assetRow(const QString &key);
    QVariantMap lendingRow(const QString &key);
    void fillLending(TfrmGDZCJieChu &screen);

    // Replaced in every init, which also gives the lending number counter a fresh start. That is
    // why a new lending gets ZCJC00000001.
    std::unique_ptr<ClientFixture> m_fixture;
    // Writes from here stand for changes made by another workstation while a screen is open.
    std::unique_ptr<RemoteClient> m_other; // another workstation
    // Read by the picker lambdas when a picker button is clicked, not when they are registered.
    QVariantMap m_pick;                    // what the pickers return
};

void TestLending::init()
{
    // A new fixture per test row, so no rows or numbers carry over between rows.
    m_fixture = std::make_unique<ClientFixture>();
    QVERIFY(m_fixture->start());
    // A clerk with the rights of the lending screens and their queries only.
    m_fixture->logInAsClerk({10, 11, 24, 25});
    // A separate connection to the same account set. Its writes and reads do not go through
    // dataModule().
    m_other = m_fixture->server.connectToAccountSet();
    // Today is fixed at 2026-12-12. New lendings take it as D_JC_DATE, and returns compute
    // lateness against it. For example, planned 2026-12-10 gives two days late.
    environment::setToday([] { return QDate(2026, 12, 12); });
    // The registry is cleared before the three lambdas are added, so only they answer picker
    // calls. The lambdas capture this and return m_pick as it is at click time.
    pickers::clear();
    m_pick.clear();
    for (const QString &name : {custodypickers::LendableAsset, custodypickers::OpenLending})
        pickers::add(name, [this](QWidget *) { return std::optional<QVariantMap>(m_pick); });
    // The contact picker always returns the same name, whatever the test has set in m_pick.
    pickers::add(pickers::Contact, [](QWidget *) { return std::optional<QVariantMap>({{"MC", "王五"}}); });
}

void TestLending::cleanup()
{
    // Pickers go first because their lambdas capture this. The second connection is released
    // before the fixture whose server it came from.
    pickers::clear();
    m_other.reset();
    m_fixture.reset();
}

void TestLending::exec(const QString &sql)
{
    m_other->exec(Provider, sql);
}

QVariant TestLending::value(const QString &sql)
{
    // rows.value(0).value(0) gives an invalid QVariant when no row comes back. It reads as an
    // empty string after toString(), so an expected "" stands for "no row".
    return m_other->open(Provider, sql).rows.value(0).value(0);
}

QVariantMap TestLending::row(const QString &sql)
{
    // ADOQryComm2 is a single shared query object that OpenSql reopens on each call. rowMap takes
    // the current row after opening.
    ClientDataSet &query = dataModule().ADOQryComm2;
    OpenSql(query, sql);
    return query.rowMap();
}

void TestLending::addAsset(const QString &key, const QString &state, const QString &barcode)
{
    // The state text is split by assetState. For example, "维修中/未借出" stores N_STATE 维修中 and
    // N_JIECHU 未借出.
    const auto [use, lending] = assetState(state);
    // Key and barcode go through sqlEscape, so a key such as O'ZC2 or a barcode such as B'1 can be
    // stored. N_M_ID is "M-" plus the key, which is the text the screens show in EditZCBH. The
    // category is always 电子设备.
    exec(QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_TX_NUM, N_LB_ID, N_STATE, N_JIECHU) "
                        "values ('%1', 'M-%1', '%2', '电子设备', '%3', '%4')")
             .arg(sqlEscape(key), sqlEscape(barcode), use, lending));
}

void TestLending::addLending(const QString &key, const QString &asset, const QString &type, const QString &planned,
                             const QString &lent)
{
    // The lending date fills both D_JC_DATE and D_GH_Z_DATE (%4 appears twice), and lateness
    // starts at 0. The planned date is an empty string unless given. The handler and borrower are
    // fixed, so a picked row fills EditJieGei with 李四.
    exec(QStringLiteral("insert into T_ZC_JC (N_JC_ID, N_ZC_ID, N_JS_REN_ID, N_JG_REN, N_JC_TYPE, D_JC_DATE, D_GH_DATE, "
                        "D_GH_Z_DATE, B_YQ, I_YQ_DATE) values ('%1', '%2', '张三', '李四', '%3', '%4', '%5', '%4', 0, 0)")
             .arg(sqlEscape(key), sqlEscape(asset), type, lent, planned));
}

QVariantMap TestLending::assetRow(const QString &key)
{
    // The lending picker hands this map to the lending screen unchanged.
    return row(QStringLiteral("select * from T_ENTERPRISE where N_ID = '%1'").arg(key));
}

QVariantMap TestLending::lendingRow(const QString &key)
{
    // The left join adds the asset's columns to the lending's own, so a picked row gives the
    // return screen both the asset fields and the lending fields.
    return row(QStringLiteral("select T_ENTERPRISE.*, T_ZC_JC.* from T_ZC_JC left join T_ENTERPRISE on "
                              "T_ENTERPRISE.N_ID = T_ZC_JC.N_ZC_ID where N_JC_ID = '%1'").arg(key));
}

void TestLending::fillLending(TfrmGDZCJieChu &screen)
{
    screen.EditJingShou->setText(QStringLiteral("张三"));
    // The apostrophe in the borrower's name checks that the screen's save quotes text. The stored
    // value is compared against this string later.
    screen.EditJieGei->setText(QStringLiteral("O'Brien 李"));
}

// ---------------------------------------------------------------- lateness

void TestLending::lateness_data()
{
    // Planned dates are stored text and the return date is a QDate. The result counts calendar
    // days past the plan and never drops below zero.
    QTest::addColumn<QString>("planned");
    QTest::addColumn<QDate>("returned");
    QTest::addColumn<int>("days");
    QTest::newRow("same day") << "2026-03-10" << QDate(2026, 3, 10) << 0;
    QTest::newRow("earlier") << "2026-03-10" << QDate(2026, 3, 2) << 0;
    QTest::newRow("one day late") << "2026-03-10" << QDate(2026, 3, 11) << 1;
    QTest::newRow("three days late") << "2026-03-10" << QDate(2026, 3, 13) << 3;
    // January has 31 days, so 01-30 to 02-02 is 3 days. 2024 is a leap year, so 02-28 to 03-01 is
    // 2 days, and 2024-02-29 to 2025-02-28 is 365 days.
    QTest::newRow("across a month end") << "2026-01-30" << QDate(2026, 2, 2) << 3;
    QTest::newRow("across 29 February") << "2024-02-28" << QDate(2024, 3, 1) << 2;
    QTest::newRow("planned on 29 February") << "2024-02-29" << QDate(2025, 2, 28) << 365;
    // A slash-separated date without leading zeros is still read. An empty planned date counts as
    // never late.
    QTest::newRow("older stored text") << "2026/3/9" << QDate(2026, 3, 10) << 1;
    QTest::newRow("no planned date") << "" << QDate(2026, 3, 10) << 0;
}

void TestLending::lateness()
{
    QFETCH(QString, planned);
    QFETCH(QDate, returned);
    QFETCH(int, days);
    QCOMPARE(lateness::daysLate(planned, returned), days);
}

// ----------------------------------------------------------------- lending

void TestLending::lending_data()
{
    QTest::addColumn<QString>("event");       // new, modify, move, delete
    QTest::addColumn<QString>("row");         // the lending as shown; empty for new
    QTest::addColumn<QString>("meanwhile");   // the lending's state set by another workstation before the save
    QTest::addColumn<QString>("asset");       // ZC1 at the save
    QTest::addColumn<QString>("other");       // ZC2 at the save (the asset moved to)
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("rowAfter");    // "" when no row
    QTest::addColumn<QString>("assetAfter");
    QTest::addColumn<QString>("otherAfter");

    // Both strings go through assetState as "N_STATE/N_JIECHU", and the after-columns are read
    // back in the same form.
    const QString free = QStringLiteral("使用中/未借出");
    const QString lent = QStringLiteral("使用中/已借出");
    // A new lending of a free asset marks it lent and keeps its N_STATE. An asset that is already
    // lent, or 维修中, is refused with AssetChanged, and no row is written.
    QTest::newRow("new, in use") << "new" << "" << "" << free << free << "" << "借出" << lent << free;
    QTest::newRow("new, unused") << "new" << "" << "" << "未使用/未借出" << free << "" << "借出" << "未使用/已借出" << free;
    QTest::newRow("new, lent meanwhile") << "new" << "" << "" << lent << free << AssetChanged << "" << lent << free;
    QTest::newRow("new, in repair") << "new" << "" << "" << "维修中/未借出" << free << AssetChanged << "" << "维修中/未借出" << free;
    QTest::newRow("modify open") << "modify" << "借出" << "" << lent << free << "" << "借出" << lent << free;
    // The lending is returned elsewhere between the screen's read and its save, so the save is
    // refused. A lending already returned is refused at the modify itself, with its own message.
    QTest::newRow("modify, returned meanwhile") << "modify" << "借出" << "已归还" << free << free << DocumentChanged
                                                << "已归还" << free << free;
    QTest::newRow("modify returned") << "modify" << "已归还" << "" << free << free << "已归还的单据不允许修改！"
                                     << "已归还" << free << free;
    // Moving an open lending frees the old asset and lends the new one. If the new asset was lent
    // meanwhile, nothing changes.
    QTest::newRow("move to a free asset") << "move" << "借出" << "" << lent << free << "" << "借出" << free << lent;
    QTest::newRow("move to an asset lent meanwhile") << "move" << "借出" << "" << lent << lent << AssetChanged << "借出"
                                                     << lent << lent;
    // Deleting a returned lending leaves its asset as it is, even though the asset is lent again.
    // An open lending cannot be deleted. A return undone elsewhere turns the delete into
    // DocumentChanged.
    QTest::newRow("delete returned, asset lent again") << "delete" << "已归还" << "" << lent << free << "" << "" << lent
                                                       << free;
    QTest::newRow("delete open") << "delete" << "借出" << "" << lent << free << "未归还的单据不允许删除！" << "借出"
                                 << lent << free;
    QTest::newRow("delete, return undone meanwhile") << "delete" << "已归还" << "借出" << lent << free << DocumentChanged
                                                     << "借出" << lent << free;
}

void TestLending::lending()
{
    QFETCH(QString, event);
    QFETCH(QString, row);
    QFETCH(QString, meanwhile);
    QFETCH(QString, asset);
    QFETCH(QString, other);
    QFETCH(QString, message);
    QFETCH(QString, rowAfter);
    QFETCH(QString, assetAfter);
    QFETCH(QString, otherAfter);
    // ZC1 is the asset the lending is about, and ZC2 is the asset a move goes to.
    addAsset(QStringLiteral("ZC1"), asset);
    addAsset(QStringLiteral("ZC2"), other);
    // Only non-new events start from a stored lending. It takes the number a new document would
    // get on a fresh fixture, so the unfiltered reads below see at most one row.
    if (!row.isEmpty())
        addLending(QStringLiteral("ZCJC00000001"), QStringLiteral("ZC1"), row, QStringLiteral("2026-12-20"),
                   QStringLiteral("2026-12-01"));

    TfrmGDZCJieChu screen;
    if (event == u"new") {
        QVERIFY(screen.start(Tfrmpattern_GDZC_Add::Opening::NewDocument));
        // The first number on a fresh account set.
        QCOMPARE(screen.lendingNumber(), QStringLiteral("ZCJC00000001"));
        // ZC1 is read before the click, so the picker returns ZC1 as it stands now.
        m_pick = assetRow(QStringLiteral("ZC1"));
        screen.BtnZCBH->click();
        fillLending(screen);
    } else {
        QVERIFY(screen.start(Tfrmpattern_GDZC_Add::Opening::Browse, QStringLiteral("N_JC_ID"), QStringLiteral("ZCJC00000001")));
        // An open lending is labelled 未归还, and any other type is shown as stored. For example, 已归还
        // shows 已归还.
        QCOMPARE(screen.LabelState->text(), row == u"借出" ? QStringLiteral("未归还") : row);
    }
    if (event == u"modify" || event == u"move") {
        // Switches to edit, and the borrower is changed so the later checks can tell a stored
        // modify from an untouched row.
        screen.ToolBtnMod->click();
        screen.EditJieGei->setText(QStringLiteral("赵六"));
        if (event == u"move") {
            m_pick = assetRow(QStringLiteral("ZC2"));
            screen.BtnZCBH->click();
        }
    }
    // The update has no where clause. It hits every T_ZC_JC row, which here is at most the one
    // lending.
    if (!meanwhile.isEmpty())
        exec(QStringLiteral("update T_ZC_JC set N_JC_TYPE = '%1'").arg(meanwhile));
    // A delete asks for confirmation first. The save is clicked only when enabled: in "modify
    // returned" the modify click is refused, Save stays disabled, and only the refusal message
    // shows.
    if (event == u"delete")
        screen.ToolBtnDel->click();
    else if (screen.ToolBtnSave->isEnabled())
        screen.ToolBtnSave->click();

    QStringList expected = {message};
    // The confirmation comes first only when the delete gets past it: on success, or when the
    // server then finds the row changed. "delete open" is refused before any question.
    if (event == u"delete" && (message.isEmpty() || message == DocumentChanged))
        expected.prepend(QStringLiteral("确实要删除整张单子吗？"));
    // Rows without a message expect no prompt at all, not one empty prompt.
    expected.removeAll(QString());
    QCOMPARE(m_fixture->prompt.texts(), expected);
    // Read without a where clause because at most one lending exists. After a delete it reads as
    // an empty string.
    QCOMPARE(value(QStringLiteral("select N_JC_TYPE from T_ZC_JC")).toString(), rowAfter);
    QCOMPARE(value(QStringLiteral("select N_STATE || '/' || N_JIECHU from T_ENTERPRISE where N_ID = 'ZC1'")).toString(),
             assetAfter);
    QCOMPARE(value(QStringLiteral("select N_STATE || '/' || N_JIECHU from T_ENTERPRISE where N_ID = 'ZC2'")).toString(),
             otherAfter);
    // Only refusals found at save time keep the screen in edit. Refusals before saving, and
    // deletes, leave Save disabled.
    const bool saveRefused = event != u"delete" && (message == AssetChanged || message == DocumentChanged);
    // A refused save keeps the screen in edit with the input as typed.
    QCOMPARE(screen.ToolBtnSave->isEnabled(), saveRefused);
    // The typed borrower survives a refused save. It is the fillLending name for new documents and
    // 赵六 for modify or move.
    if (saveRefused)
        QVERIFY(screen.EditJieGei->text() == u"O'Brien 李" || screen.EditJieGei->text() == u"赵六");
    // On success the row shows the typed borrower and the moved-to asset. A new lending is dated
    // today, 2026-12-12, while an existing one keeps its 2026-12-01.
    if (message.isEmpty() && event != u"delete") {
        QCOMPARE(screen.LabelState->text(), QStringLiteral("未归还"));
        QCOMPARE(value(QStringLiteral("select N_JG_REN from T_ZC_JC")).toString(),
                 event == u"new" ? QStringLiteral("O'Brien 李") : QStringLiteral("赵六"));
        QCOMPARE(value(QStringLiteral("select N_ZC_ID from T_ZC_JC")).toString(),
                 event == u"move" ? QStringLiteral("ZC2") : QStringLiteral("ZC1"));
        QCOMPARE(value(QStringLiteral("select D_JC_DATE from T_ZC_JC")).toString(),
                 event == u"new" ? QStringLiteral("2026-12-12") : QStringLiteral("2026-12-01"));
    }
}

// ----------------------------------------------------------------- returns

void TestLending::returning_data()
{
    QTest::addColumn<QString>("event");       // new, modify, move, delete
    QTest::addColumn<QString>("row");         // L1 of ZC1 as shown or picked
    QTest::addColumn<QString>("meanwhile");   // L1 set by another workstation before the save
    QTest::addColumn<QString>("asset");       // ZC1 at the save
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("rowAfter");
    QTest::addColumn<QString>("assetAfter");
    QTest::addColumn<QString>("otherRowAfter"); // move: L2 of ZC2, open and lent before
    QTest::addColumn<QString>("otherAfter");

    // Each row checks L1 on ZC1 and also L2 on ZC2, which only a move should touch.
    const QString free = QStringLiteral("使用中/未借出");
    const QString lent = QStringLiteral("使用中/已借出");
    // A new return closes L1 and frees ZC1. If L1 was returned elsewhere first, the result is
    // DocumentChanged. If ZC1 is no longer lent, the result is AssetChanged.
    QTest::newRow("new") << "new" << "借出" << "" << lent << "" << "已归还" << free << "借出" << lent;
    QTest::newRow("new, returned meanwhile") << "new" << "借出" << "已归还" << free << DocumentChanged << "已归还" << free
                                             << "借出" << lent;
    QTest::newRow("new, asset not lent") << "new" << "借出" << "" << free << AssetChanged << "借出" << free << "借出" << lent;
    QTest::newRow("modify") << "modify" << "已归还" << "" << free << "" << "已归还" << free << "借出" << lent;
    QTest::newRow("modify, undone meanwhile") << "modify" << "已归还" << "借出" << lent << DocumentChanged << "借出" << lent
                                              << "借出" << lent;
    // Moving a return from L1 to L2 reopens L1 and lends ZC1 again, then closes L2 and frees ZC2.
    // If ZC1 was lent again, the reopen is refused and nothing moves.
    QTest::newRow("move to another lending") << "move" << "已归还" << "" << free << "" << "借出" << lent << "已归还" << free;
    QTest::newRow("move, asset lent again") << "move" << "已归还" << "" << lent << ReopenRefused << "已归还" << lent
                                            << "借出" << lent;
    // Deleting a return reopens L1 only while ZC1 is 使用中 and free. 维修中 or already lent gives
    // ReopenRefused.
    QTest::newRow("delete, asset free") << "delete" << "已归还" << "" << free << "" << "借出" << lent << "借出" << lent;
    QTest::newRow("delete, asset lent again") << "delete" << "已归还" << "" << lent << ReopenRefused << "已归还" << lent
                                              << "借出" << lent;
    QTest::newRow("delete, asset in repair") << "delete" << "已归还" << "" << "维修中/未借出" << ReopenRefused << "已归还"
                                             << "维修中/未借出" << "借出" << lent;
    QTest::newRow("delete, undone meanwhile") << "delete" << "已归还" << "借出" << lent << DocumentChanged << "借出" << lent
                                              << "借出" << lent;
}

void TestLending::returning()
{
    QFETCH(QString, event);
    QFETCH(QString, row);
    QFETCH(QString, meanwhile);
    QFETCH(QString, asset);
    QFETCH(QString, message);
    QFETCH(QString, rowAfter);
    QFETCH(QString, assetAfter);
    QFETCH(QString, otherRowAfter);
    QFETCH(QString, otherAfter);
    // Barcodes are given so both assets also exist for bar code lookups.
    addAsset(QStringLiteral("ZC1"), asset, QStringLiteral("B1"));
    addAsset(QStringLiteral("ZC2"), QStringLiteral("使用中/已借出"), QStringLiteral("B2"));
    // L1 is planned back on 2026-12-10 and lent on the default 2026-12-01. L2 is open, planned for
    // 2026-12-20.
    addLending(QStringLiteral("L1"), QStringLiteral("ZC1"), row, QStringLiteral("2026-12-10"));
    addLending(QStringLiteral("L2"), QStringLiteral("ZC2"), QStringLiteral("借出"), QStringLiteral("2026-12-20"));

    TfrmGDZCGuiHuan screen;
    if (event == u"new") {
        QVERIFY(screen.start(Tfrmpattern_GDZC_Add::Opening::NewDocument));
        // Picking L1 fills the borrower and the lending date from the joined row.
        m_pick = lendingRow(QStringLiteral("L1"));
        screen.BtnZCBH->click();
        QCOMPARE(screen.EditJieGei->text(), QStringLiteral("李四"));
        QCOMPARE(screen.DateTimePickerJieC->text(), QStringLiteral("2026-12-01"));
        // A fee with a decimal part, which the return screen accepts.
        screen.EditMoney->setText(QStringLiteral("12.5"));
    } else {
        QVERIFY(screen.start(Tfrmpattern_GDZC_Add::Opening::Browse, QStringLiteral("N_JC_ID"), QStringLiteral("L1")));
    }
    if (event == u"modify" || event == u"move") {
        screen.ToolBtnMod->click();
        // The remark text carries an apostrophe. After a move it must be found on L2.
        screen.MemoBeiZhu->setPlainText(QStringLiteral("it's back"));
        if (event == u"move") {
            m_pick = lendingRow(QStringLiteral("L2"));
            screen.BtnZCBH->click();
        }
    }
    if (!meanwhile.isEmpty())
        exec(QStringLiteral("update T_ZC_JC set N_JC_TYPE = '%1' where N_JC_ID = 'L1'").arg(meanwhile));
    if (event == u"delete")
        screen.ToolBtnDel->click();
    else
        screen.ToolBtnSave->click();

    QStringList expected = {message};
    if (event == u"delete")
        expected.prepend(QStringLiteral("确实要删除整张单子吗？"));
    expected.removeAll(QString());
    QCOMPARE(m_fixture->prompt.texts(), expected);
    const auto state = [this](const QString &sql) { return value(sql).toString(); };
    QCOMPARE(state(QStringLiteral("select N_JC_TYPE from T_ZC_JC where N_JC_ID = 'L1'")), rowAfter);
    QCOMPARE(state(QStringLiteral("select N_STATE || '/' || N_JIECHU from T_ENTERPRISE where N_ID = 'ZC1'")), assetAfter);
    QCOMPARE(state(QStringLiteral("select N_JC_TYPE from T_ZC_JC where N_JC_ID = 'L2'")), otherRowAfter);
    QCOMPARE(state(QStringLiteral("select N_STATE || '/' || N_JIECHU from T_ENTERPRISE where N_ID = 'ZC2'")), otherAfter);
    // Save stays enabled only when a message refused the save. The delete rows are not checked
    // here.
    if (event != u"delete")
        QCOMPARE(screen.ToolBtnSave->isEnabled(), !message.isEmpty());
    // Returned on 2026-12-12 against a plan of 2026-12-10: B_YQ becomes 1 and I_YQ_DATE 2.
    // N_REG_NAME is the logged-in clerk, and the label shows the same two days.
    if (message.isEmpty() && event == u"new") {
        // Returned today, two days after the plan.
        QCOMPARE(state(QStringLiteral("select D_GH_Z_DATE || '|' || N_JC_Z_MONEY || '|' || B_YQ || '|' || I_YQ_DATE || '|' "
                                      "|| N_REG_NAME from T_ZC_JC where N_JC_ID = 'L1'")),
                 QStringLiteral("2026-12-12|12.5|1|2|clerk"));
        // As the returns query's "是否逾期" filter asks for it.
        QCOMPARE(value(QStringLiteral("select count(*) from T_ZC_JC where B_YQ = 1 and I_YQ_DATE = 2")).toInt(), 1);
        QCOMPARE(screen.LabelYQ->text(), QStringLiteral("逾期2天"));
    }
    // A moved return carries its remark to the lending it now closes.
    if (message.isEmpty() && event == u"move")
        QCOMPARE(state(QStringLiteral("select N_GH_REMARK from T_ZC_JC where N_JC_ID = 'L2'")), QStringLiteral("it's back"));
}

// ------------------------------------------------------------------- races

void TestLending::twoWorkstationsLendTheSameAsset()
{
    // Both screens read ZC1 free and pick it before either saves.
    addAsset(QStringLiteral("ZC1"), QStringLiteral("使用中/未借出"));
    m_pick = assetRow(QStringLiteral("ZC1"));
    TfrmGDZCJieChu first;
    TfrmGDZCJieChu second;
    for (TfrmGDZCJieChu *screen : {&first, &second}) {
        screen->start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
        screen->BtnZCBH->click();
        fillLending(*screen);
    }
    // The first save wins. The second is refused and stays in edit with its pick, and only one
    // lending row exists, under the first number.
    first.ToolBtnSave->click();
    second.ToolBtnSave->click();
    QCOMPARE(m_fixture->prompt.texts(), QStringList{AssetChanged});
    QVERIFY(!first.ToolBtnSave->isEnabled());
    QVERIFY(second.ToolBtnSave->isEnabled());
    QCOMPARE(second.EditZCBH->text(), QStringLiteral("M-ZC1"));
    QCOMPARE(value(QStringLiteral("select count(*) from T_ZC_JC")).toInt(), 1);
    QCOMPARE(value(QStringLiteral("select N_JC_ID from T_ZC_JC")).toString(), QStringLiteral("ZCJC00000001"));

    // The same statement from another connection finds the asset lent as well.
    const QString lend = lifecycle::statement(lendingtransitions::lendAsset(), QStringLiteral("ZC1"));
    QCOMPARE(m_other->exec(Provider, lend), 0);
    exec(QStringLiteral("update T_ENTERPRISE set N_JIECHU = '未借出'"));
    QCOMPARE(m_other->exec(Provider, lend), 1);
    // So the second screen's retry meets a lent asset once more. The prompt repeats and still only
    // one lending row exists.
    second.ToolBtnSave->click();
    QCOMPARE(m_fixture->prompt.texts(), QStringList({AssetChanged, AssetChanged}));
    QCOMPARE(value(QStringLiteral("select count(*) from T_ZC_JC")).toInt(), 1);
}

// Workstation 1 moves a lending from ZC1 to ZC2 and a third lending lends
// ZC1 again; workstation 2, still showing ZC1, must not move it back.
void TestLending::raceMovedLendingIsNotMovedBack()
{
    // L1 lends ZC1, and ZC2 is free.
    addAsset(QStringLiteral("ZC1"), QStringLiteral("使用中/已借出"), QStringLiteral("B1"));
    addAsset(QStringLiteral("ZC2"), QStringLiteral("使用中/未借出"), QStringLiteral("B2"));
    addLending(QStringLiteral("L1"), QStringLiteral("ZC1"), QStringLiteral("借出"), QStringLiteral("2026-12-20"));
    // This screen reads L1 and enters edit before the other screens change anything.
    TfrmGDZCJieChu late;
    QVERIFY(late.start(Tfrmpattern_GDZC_Add::Opening::Browse, QStringLiteral("N_JC_ID"), QStringLiteral("L1")));
    late.ToolBtnMod->click();
    late.EditJieGei->setText(QStringLiteral("赵六"));
    {
        // Moves L1 to ZC2, which frees ZC1. The third screen then lends ZC1 in a new lending, so
        // both assets end up lent.
        TfrmGDZCJieChu first;
        QVERIFY(first.start(Tfrmpattern_GDZC_Add::Opening::Browse, QStringLiteral("N_JC_ID"), QStringLiteral("L1")));
        first.ToolBtnMod->click();
        m_pick = assetRow(QStringLiteral("ZC2"));
        first.BtnZCBH->click();
        first.ToolBtnSave->click();
        TfrmGDZCJieChu third;
        third.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
        m_pick = assetRow(QStringLiteral("ZC1"));
        third.BtnZCBH->click();
        fillLending(third);
        third.ToolBtnSave->click();
    }
    QVERIFY2(m_fixture->prompt.messages.isEmpty(), qPrintable(m_fixture->prompt.lastText()));

    // The stale edit is refused. L1 keeps the asset and borrower the first screen saved, and the
    // typed borrower stays on screen.
    late.ToolBtnSave->click();
    QCOMPARE(m_fixture->prompt.texts(), QStringList{DocumentChanged});
    QVERIFY(late.ToolBtnSave->isEnabled());
    QCOMPARE(late.EditJieGei->text(), QStringLiteral("赵六"));
    QCOMPARE(value(QStringLiteral("select N_ZC_ID || '/' || N_JG_REN from T_ZC_JC where N_JC_ID = 'L1'")).toString(),
             QStringLiteral("ZC2/李四"));
    // Each asset lent by exactly one open lending.
    for (const QString &asset : {QStringLiteral("ZC1"), QStringLiteral("ZC2")}) {
        QCOMPARE(assetRow(asset).value(QStringLiteral("N_JIECHU")).toString(), QStringLiteral("已借出"));
        QCOMPARE(value(QStringLiteral("select count(*) from T_ZC_JC where N_JC_TYPE = '借出' and N_ZC_ID = '%1'").arg(asset)).toInt(), 1);
    }

    // "取消" shows the lending as stored now.
    late.ToolBtnCancel->click();
    QCOMPARE(late.EditZCBH->text(), QStringLiteral("M-ZC2"));
    QCOMPARE(late.EditJieGei->text(), QStringLiteral("李四"));
}

void TestLending::raceReturnChangedElsewhere_data()
{
    QTest::addColumn<bool>("deleting"); // else modifying
    QTest::newRow("modify after a modify") << false;
    QTest::newRow("delete after a modify") << true;
}

// Two workstations change one return; the one that read it before the
// other's save changes nothing.
void TestLending::raceReturnChangedElsewhere()
{
    // One row changes and saves the stale copy; the other deletes it.
    QFETCH(bool, deleting);
    addAsset(QStringLiteral("ZC1"), QStringLiteral("使用中/未借出"));
    addLending(QStringLiteral("L1"), QStringLiteral("ZC1"), QStringLiteral("已归还"), QStringLiteral("2026-12-20"));
    // A known remark, so a lost or overwritten change would show.
    exec(QStringLiteral("update T_ZC_JC set N_GH_REMARK = 'as returned'"));
    // Reads L1 before the other screen's save. Only the modify row enters edit before that save.
    TfrmGDZCGuiHuan late;
    QVERIFY(late.start(Tfrmpattern_GDZC_Add::Opening::Browse, QStringLiteral("N_JC_ID"), QStringLiteral("L1")));
    if (!deleting) {
        late.ToolBtnMod->click();
        late.MemoBeiZhu->setPlainText(QStringLiteral("late"));
    }
    {
        TfrmGDZCGuiHuan first;
        QVERIFY(first.start(Tfrmpattern_GDZC_Add::Opening::Browse, QStringLiteral("N_JC_ID"), QStringLiteral("L1")));
        first.ToolBtnMod->click();
        first.MemoBeiZhu->setPlainText(QStringLiteral("first"));
        first.ToolBtnSave->click();
    }
    QVERIFY2(m_fixture->prompt.messages.isEmpty(), qPrintable(m_fixture->prompt.lastText()));

    (deleting ? late.ToolBtnDel : late.ToolBtnSave)->click();
    QCOMPARE(m_fixture->prompt.lastText(), DocumentChanged);
    QCOMPARE(value(QStringLiteral("select N_JC_TYPE || '/' || N_GH_REMARK from T_ZC_JC")).toString(), QStringLiteral("已归还/first"));
    QCOMPARE(assetRow(QStringLiteral("ZC1")).value(QStringLiteral("N_JIECHU")).toString(), QStringLiteral("未借出"));
    // A refused delete shows the row as stored now. A refused modify keeps the typed remark and
    // stays in edit.
    if (deleting) {
        // Shown again as stored.
        QCOMPARE(late.MemoBeiZhu->toPlainText(), QStringLiteral("first"));
    } else {
        QVERIFY(late.ToolBtnSave->isEnabled());
        QCOMPARE(late.MemoBeiZhu->toPlainText(), QStringLiteral("late"));
    }
}

void TestLending::lendingNeedsBothDates_data()
{
    QTest::addColumn<bool>("lentDate");
    QTest::addColumn<bool>("plannedDate");
    // Offset from 2026-12-10, so -1 gives a planned date of 2026-12-09.
    QTest::addColumn<int>("plannedAfter"); // days from the lending to the planned return
    QTest::addColumn<QString>("message");
    QTest::newRow("no lending date") << false << true << 0 << "借出日期不能为空！";
    QTest::newRow("no planned return") << true << false << 0 << "预还日期不能为空！";
    QTest::newRow("both") << true << true << 0 << "";
    QTest::newRow("planned return a week later") << true << true << 7 << "";
    QTest::newRow("planned return before the lending") << true << true << -1 << "预还日期不能早于借出日期！";
}

// A lending without its dates would escape every date filter and never be late.
void TestLending::lendingNeedsBothDates()
{
    QFETCH(bool, lentDate);
    QFETCH(bool, plannedDate);
    QFETCH(int, plannedAfter);
    QFETCH(QString, message);
    addAsset(QStringLiteral("ZC1"), QStringLiteral("使用中/未借出"));
    TfrmGDZCJieChu screen;
    screen.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    m_pick = assetRow(QStringLiteral("ZC1"));
    screen.BtnZCBH->click();
    fillLending(screen);
    // Both dates are set first and then cleared as the row asks, so a missing date is an emptied
    // picker, not a value never set.
    screen.DateTimePickerJieC->setValue(QDate(2026, 12, 10));
    screen.DateTimePickerGH->setValue(QDate(2026, 12, 10).addDays(plannedAfter));
    if (!lentDate)
        screen.DateTimePickerJieC->clearValue();
    if (!plannedDate)
        screen.DateTimePickerGH->clearValue();
    screen.ToolBtnSave->click();
    // A refused save writes no row, leaves ZC1 free and keeps the screen in edit. An accepted save
    // writes one row and lends ZC1.
    QCOMPARE(m_fixture->prompt.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(value(QStringLiteral("select count(*) from T_ZC_JC")).toInt(), message.isEmpty() ? 1 : 0);
    QCOMPARE(screen.ToolBtnSave->isEnabled(), !message.isEmpty());
    QCOMPARE(assetRow(QStringLiteral("ZC1")).value(QStringLiteral("N_JIECHU")).toString(),
             message.isEmpty() ? QStringLiteral("已借出") : QStringLiteral("未借出"));
}

void TestLending::twoWorkstationsReturnTheSameLending()
{
    addAsset(QStringLiteral("ZC1"), QStringLiteral("使用中/已借出"));
    addLending(QStringLiteral("L1"), QStringLiteral("ZC1"), QStringLiteral("借出"));
    // Both screens pick the same open lending L1 before either saves.
    m_pick = lendingRow(QStringLiteral("L1"));
    TfrmGDZCGuiHuan first;
    TfrmGDZCGuiHuan second;
    for (TfrmGDZCGuiHuan *screen : {&first, &second}) {
        screen->start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
        screen->BtnZCBH->click();
    }
    first.MemoBeiZhu->setPlainText(QStringLiteral("first"));
    second.MemoBeiZhu->setPlainText(QStringLiteral("second"));
    first.ToolBtnSave->click();
    // Lent again at once: a second return of L1 must not mark it free.
    addLending(QStringLiteral("L2"), QStringLiteral("ZC1"), QStringLiteral("借出"));
    exec(QStringLiteral("update T_ENTERPRISE set N_JIECHU = '已借出'"));
    // The second return of L1 is refused, ZC1 stays lent, and L1 keeps the first screen's remark.
    second.ToolBtnSave->click();
    QCOMPARE(m_fixture->prompt.texts(), QStringList{DocumentChanged});
    QCOMPARE(value(QStringLiteral("select N_GH_REMARK from T_ZC_JC where N_JC_ID = 'L1'")).toString(), QStringLiteral("first"));
    QCOMPARE(value(QStringLiteral("select N_JIECHU from T_ENTERPRISE")).toString(), QStringLiteral("已借出"));
    QCOMPARE(second.MemoBeiZhu->toPlainText(), QStringLiteral("second"));

    // From another connection the same close finds L1 returned, while L2 closes once.
    const auto close = [](const QString &key) {
        return lifecycle::statement(lendingtransitions::closeLending({}), key);
    };
    QCOMPARE(m_other->exec(Provider, close(QStringLiteral("L1"))), 0);
    QCOMPARE(m_other->exec(Provider, close(QStringLiteral("L2"))), 1);
    QCOMPARE(m_other->exec(Provider, close(QStringLiteral("L2"))), 0);
}

void TestLending::reopeningNeedsNoOtherOpenLending()
{
    // Inconsistent data from elsewhere: the asset shows free but has an open lending.
    addAsset(QStringLiteral("ZC1"), QStringLiteral("使用中/未借出"));
    // L9 is open on ZC1 although the asset reads free. Undoing L1's return would give ZC1 two open
    // lendings.
    addLending(QStringLiteral("L1"), QStringLiteral("ZC1"), QStringLiteral("已归还"));
    addLending(QStringLiteral("L9"), QStringLiteral("ZC1"), QStringLiteral("借出"));
    TfrmGDZCGuiHuan screen;
    QVERIFY(screen.start(Tfrmpattern_GDZC_Add::Opening::Browse, QStringLiteral("N_JC_ID"), QStringLiteral("L1")));
    // The confirmation precedes the refusal, hence the last prompt is the one checked. L1 stays
    // returned and ZC1 stays free.
    screen.ToolBtnDel->click();
    QCOMPARE(m_fixture->prompt.lastText(), ReopenRefused);
    QCOMPARE(value(QStringLiteral("select N_JC_TYPE from T_ZC_JC where N_JC_ID = 'L1'")).toString(), QStringLiteral("已归还"));
    QCOMPARE(value(QStringLiteral("select N_JIECHU from T_ENTERPRISE")).toString(), QStringLiteral("未借出"));
}

// ------------------------------------------------------------ return details

void TestLending::lateReturnIsShownAndANewReturnForgetsThePlan()
{
    addAsset(QStringLiteral("ZC1"), QStringLiteral("使用中/未借出"));
    addAsset(QStringLiteral("ZC2"), QStringLiteral("使用中/已借出"));
    addLending(QStringLiteral("L1"), QStringLiteral("ZC1"), QStringLiteral("已归还"), QStringLiteral("2026-12-01"));
    // Runs before L2 exists, so only L1 is marked three days late. L2 starts with B_YQ 0.
    exec(QStringLiteral("update T_ZC_JC set B_YQ = 1, I_YQ_DATE = 3"));
    addLending(QStringLiteral("L2"), QStringLiteral("ZC2"), QStringLiteral("借出"));

    TfrmGDZCGuiHuan screen;
    QVERIFY(screen.start(Tfrmpattern_GDZC_Add::Opening::Browse, QStringLiteral("N_JC_ID"), QStringLiteral("L1")));
    // L1 was planned and returned on 2026-12-01, so the dates alone give 0. The label shows the
    // stored I_YQ_DATE.
    QCOMPARE(screen.LabelYQ->text(), QStringLiteral("逾期3天"));
    QCOMPARE(screen.plannedDate(), QStringLiteral("2026-12-01"));
    // A new document clears both the lateness label and the planned date left from L1.
    screen.ToolBtnNew->click();
    QCOMPARE(screen.LabelYQ->text(), QString());
    QCOMPARE(screen.plannedDate(), QString());
    // L2 has no planned date, so lateness is 0 and B_YQ stays 0. L1 keeps its 1, which is why only
    // L2 matches B_YQ = 0.
    m_pick = lendingRow(QStringLiteral("L2")); // no planned date
    screen.BtnZCBH->click();
    screen.ToolBtnSave->click();
    QCOMPARE(value(QStringLiteral("select N_JC_TYPE || '|' || B_YQ || '|' || I_YQ_DATE from T_ZC_JC where N_JC_ID = 'L2'")).toString(),
             QStringLiteral("已归还|0|0"));
    QCOMPARE(value(QStringLiteral("select N_JC_ID from T_ZC_JC where B_YQ = 0")).toString(), QStringLiteral("L2"));
    QCOMPARE(screen.LabelYQ->text(), QString());
}

void TestLending::returnDatedBeforeItsLendingIsRefused()
{
    addAsset(QStringLiteral("ZC1"), QStringLiteral("使用中/已借出"));
    addLending(QStringLiteral("L1"), QStringLiteral("ZC1"), QStringLiteral("借出"), QStringLiteral("2026-12-05"));
    TfrmGDZCGuiHuan screen;
    screen.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    // Lent on addLending's default date, 2026-12-01.
    m_pick = lendingRow(QStringLiteral("L1")); // lent on 2026-12-01
    screen.BtnZCBH->click();
    // One day before the lending, so the save is refused. L1 stays open and ZC1 stays lent.
    screen.DateTimePickerGH->setValue(QDate(2026, 11, 30));
    screen.ToolBtnSave->click();
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("归还日期不能早于借出日期！")});
    QVERIFY(screen.ToolBtnSave->isEnabled());
    QCOMPARE(value(QStringLiteral("select N_JC_TYPE from T_ZC_JC")).toString(), QStringLiteral("借出"));
    QCOMPARE(assetRow(QStringLiteral("ZC1")).value(QStringLiteral("N_JIECHU")).toString(), QStringLiteral("已借出"));

    // Back on the day it left.
    screen.DateTimePickerGH->setValue(QDate(2026, 12, 1));
    screen.ToolBtnSave->click();
    QCOMPARE(m_fixture->prompt.messages.size(), 1);
    QCOMPARE(value(QStringLiteral("select N_JC_TYPE || '|' || D_GH_Z_DATE from T_ZC_JC")).toString(),
             QStringLiteral("已归还|2026-12-01"));

    // The return date outlives the return: the next one starts with it.
    screen.ToolBtnNew->click();
    QCOMPARE(screen.DateTimePickerGH->text(), QStringLiteral("2026-12-01"));
    QVERIFY(!screen.DateTimePickerJieC->hasValue());
    TfrmGDZCGuiHuan opened;
    opened.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    QCOMPARE(opened.DateTimePickerGH->value(), environment::today());
}

void TestLending::lendingBarcodeLookup()
{
    // The quote in B'1 exercises the screen's lookup query.
    addAsset(QStringLiteral("ZC1"), QStringLiteral("使用中/未借出"), QStringLiteral("B'1"));
    addAsset(QStringLiteral("ZC2"), QStringLiteral("使用中/已借出"), QStringLiteral("B2"));
    addAsset(QStringLiteral("ZC3"), QStringLiteral("维修中/未借出"), QStringLiteral("B3"));
    TfrmGDZCJieChu screen;
    screen.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    fillLending(screen);
    // Clears, types and then emits editingFinished, which is what makes the screen look the text
    // up.
    const auto type = [&screen](const QString &barcode) {
        screen.EditTiaoXingMa->clear();
        QTest::keyClicks(screen.EditTiaoXingMa, barcode);
        emit screen.EditTiaoXingMa->editingFinished();
    };
    type(QStringLiteral("B'1"));
    QCOMPARE(screen.assetKey(), QStringLiteral("ZC1"));
    QCOMPARE(screen.EditLB->text(), QStringLiteral("电子设备"));
    // A lent asset, an asset 维修中 and an unknown barcode all get the same message and clear the
    // picked asset.
    for (const QString &unavailable : {QStringLiteral("B2"), QStringLiteral("B3"), QStringLiteral("B9")}) {
        m_fixture->prompt.messages.clear();
        type(unavailable);
        QCOMPARE(screen.assetKey(), QString());
        QCOMPARE(screen.EditZCBH->text(), QString());
        QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("没有找到该条形码的资产！")});
    }
    m_fixture->prompt.messages.clear();
    // With no asset picked, the save is refused on the empty asset number.
    screen.ToolBtnSave->click();
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("资产编号不能为空！")});

    // Typed and saved at once: the text is looked up before the save.
    screen.EditTiaoXingMa->clear();
    QTest::keyClicks(screen.EditTiaoXingMa, QStringLiteral("B'1"));
    screen.ToolBtnSave->click();
    QCOMPARE(value(QStringLiteral("select N_ZC_ID from T_ZC_JC")).toString(), QStringLiteral("ZC1"));

    // Modifying: its own (lent) asset is still found by its bar code.
    m_fixture->prompt.messages.clear();
    // Now ZC1 is lent by this very lending. B2, lent elsewhere, is still not found, while B'1
    // finds its own asset.
    screen.ToolBtnMod->click();
    type(QStringLiteral("B2"));
    QCOMPARE(screen.assetKey(), QString());
    type(QStringLiteral("B'1"));
    QCOMPARE(screen.assetKey(), QStringLiteral("ZC1"));
    QCOMPARE(screen.EditZCBH->text(), QStringLiteral("M-ZC1"));
    // The single prompt comes from B2. The save succeeds and the screen returns to browse, which
    // disables Save.
    screen.ToolBtnSave->click();
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("没有找到该条形码的资产！")});
    QVERIFY(!screen.ToolBtnSave->isEnabled());

    // In browse state nothing is looked up.
    QVERIFY(!screen.lookup()->isPending());
    QCOMPARE(screen.EditTiaoXingMa->isReadOnly(), true);
}

void TestLending::returnBarcodeKeepsTheShownLending()
{
    addAsset(QStringLiteral("ZC1"), QStringLiteral("使用中/未借出"), QStringLiteral("B1"));
    addAsset(QStringLiteral("ZC2"), QStringLiteral("使用中/已借出"), QStringLiteral("B2"));
    // L0 and L1 are both returned lendings of ZC1, and only L2 is open.
    addLending(QStringLiteral("L0"), QStringLiteral("ZC1"), QStringLiteral("已归还"), QStringLiteral("2026-01-01"));
    addLending(QStringLiteral("L1"), QStringLiteral("ZC1"), QStringLiteral("已归还"), QStringLiteral("2026-12-01"));
    addLending(QStringLiteral("L2"), QStringLiteral("ZC2"), QStringLiteral("借出"), QStringLiteral("2026-12-05"));
    TfrmGDZCGuiHuan screen;
    // Edits the returned L1, so its own barcode has to find it even though it is no longer open.
    QVERIFY(screen.start(Tfrmpattern_GDZC_Add::Opening::Browse, QStringLiteral("N_JC_ID"), QStringLiteral("L1")));
    screen.ToolBtnMod->click();
    const auto type = [&screen](const QString &barcode) {
        screen.EditTiaoXingMa->clear();
        QTest::keyClicks(screen.EditTiaoXingMa, barcode);
        emit screen.EditTiaoXingMa->editingFinished();
    };
    // No open lending has this bar code: said at once.
    type(QStringLiteral("B9"));
    QCOMPARE(screen.lendingNumber(), QString());
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("没有找到该条形码的借出资产！")});
    m_fixture->prompt.messages.clear();
    // B2 finds the open L2 and its planned date. B1 then returns to the shown L1, not the older
    // L0.
    type(QStringLiteral("B2"));
    QCOMPARE(screen.lendingNumber(), QStringLiteral("L2"));
    QCOMPARE(screen.plannedDate(), QStringLiteral("2026-12-05"));
    type(QStringLiteral("B1"));
    QCOMPARE(screen.lendingNumber(), QStringLiteral("L1"));
    QCOMPARE(screen.plannedDate(), QStringLiteral("2026-12-01"));
    screen.MemoBeiZhu->setPlainText(QStringLiteral("kept"));
    screen.DateTimePickerGH->setValue(QDate(2026, 12, 12));
    // The save stores the remark on L1 and leaves L2 open.
    screen.ToolBtnSave->click();
    QVERIFY2(m_fixture->prompt.messages.isEmpty(), qPrintable(m_fixture->prompt.lastText()));
    QCOMPARE(value(QStringLiteral("select N_JC_ID from T_ZC_JC where N_GH_REMARK = 'kept'")).toString(), QStringLiteral("L1"));
    QCOMPARE(value(QStringLiteral("select N_JC_TYPE from T_ZC_JC where N_JC_ID = 'L2'")).toString(), QStringLiteral("借出"));
    // Returned on the 12th, planned for the 1st.
    QCOMPARE(screen.LabelYQ->text(), QStringLiteral("逾期11天"));
}

void TestLending::pickerModes()
{
    addAsset(QStringLiteral("ZC1"), QStringLiteral("使用中/未借出"));
    addAsset(QStringLiteral("ZC2"), QStringLiteral("使用中/已借出"));
    // ZC3 is 检修中, and none of the lend-mode checks expect it in the list.
    addAsset(QStringLiteral("ZC3"), QStringLiteral("检修中/未借出"));
    addLending(QStringLiteral("L1"), QStringLiteral("ZC1"), QStringLiteral("已归还"));
    addLending(QStringLiteral("L2"), QStringLiteral("ZC1"), QStringLiteral("已归还"), {}, QStringLiteral("2026-11-01"));
    addLending(QStringLiteral("L3"), QStringLiteral("ZC2"), QStringLiteral("借出"));

    Tfrmselect_GDZCG_JCorGH lend(Tfrmselect_GDZCG_JCorGH::Mode::Lend);
    QCOMPARE(lend.windowTitle(), QStringLiteral("选择未借出资产"));
    // Of the three assets only ZC1 appears, and once per lending of it, L1 and L2. The lending
    // number column is hidden in this mode.
    QCOMPARE(lend.result().recordCount(), 2); // once per earlier lending
    QVERIFY(!lend.grid()->visibleCaptions().contains(QStringLiteral("借出单号")));
    // Chooses the current row, which is a ZC1 row.
    lend.choose();
    QCOMPARE(lend.chosenRow().value(QStringLiteral("N_ID")).toString(), QStringLiteral("ZC1"));

    Tfrmselect_GDZCG_JCorGH back(Tfrmselect_GDZCG_JCorGH::Mode::Return);
    QCOMPARE(back.windowTitle(), QStringLiteral("选择已借出资产"));
    // Return mode lists only the open lending L3, found with its lending number.
    QCOMPARE(back.result().recordCount(), 1);
    QCOMPARE(back.chosenRow().value(QStringLiteral("N_JC_ID")).toString(), QStringLiteral("L3"));
    // L3 was lent on 2026-12-01, before the start date, and the category text holds a quote, so
    // the query runs with it and finds nothing.
    back.DateFrom->setValue(QDate(2026, 12, 2));
    back.ComboBoxLB->setEditText(QStringLiteral("电子'设备"));
    back.query();
    QCOMPARE(back.result().recordCount(), 0);
    // Clearing the filters brings L3 back.
    back.clearFilters();
    back.query();
    QCOMPARE(back.result().recordCount(), 1);

    // A lending period that ends before it starts is refused, not run.
    back.DateFrom->setValue(QDate(2026, 12, 5));
    back.DateTo->setValue(QDate(2026, 12, 1));
    // Triggering the 查询 action runs the range check. The reversed range is refused, and the
    // earlier result of one row stays.
    for (QAction *action : back.findChildren<QAction *>()) {
        if (action->text() == u"查询")
            action->trigger();
    }
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("结束日期不能早于开始日期！")});
    QCOMPARE(back.result().recordCount(), 1);
}

void TestLending::feeFields()
{
    addAsset(QStringLiteral("ZC1"), QStringLiteral("使用中/已借出"));
    addLending(QStringLiteral("L1"), QStringLiteral("ZC1"), QStringLiteral("借出"));
    TfrmGDZCJieChu lending;
    lending.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    // The lending fee takes digits only: "12.5a" keeps "125", and one backspace leaves "12".
    QTest::keyClicks(lending.EditMoney, QStringLiteral("12.5a"));
    QCOMPARE(lending.EditMoney->text(), QStringLiteral("125")); // the lending fee is whole
    QTest::keyClick(lending.EditMoney, Qt::Key_Backspace);
    QCOMPARE(lending.EditMoney->text(), QStringLiteral("12"));

    TfrmGDZCGuiHuan back;
    back.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    // The return fee accepts digits and one dot: "1x2.5." keeps "12.5".
    QTest::keyClicks(back.EditMoney, QStringLiteral("1x2.5."));
    QCOMPARE(back.EditMoney->text(), QStringLiteral("12.5"));
    m_pick = lendingRow(QStringLiteral("L1"));
    back.BtnZCBH->click();
    // setText skips the key filter, so the check at save time refuses it. L1 stays open, and the
    // screen keeps the text in edit.
    back.EditMoney->setText(QStringLiteral("12,5元x")); // pasted, not an amount
    back.ToolBtnSave->click();
    QCOMPARE(m_fixture->prompt.texts(),
             QStringList{QStringLiteral("“支付费用”不是正确的金额，请只输入数字和一个小数点！")});
    QCOMPARE(value(QStringLiteral("select N_JC_TYPE from T_ZC_JC")).toString(), QStringLiteral("借出"));
    QVERIFY(back.ToolBtnSave->isEnabled());
    QCOMPARE(back.EditMoney->text(), QStringLiteral("12,5元x"));
}

void TestLending::registration()
{
    ScreenRegistry registry;
    // Screens are created by caption. Creating the lending screen already opens a new document
    // with the first number and sets LogRemark.
    registerLendingScreens(registry);
    std::unique_ptr<QDialog> lending(registry.create(QStringLiteral("资产借出"), nullptr));
    auto *screen = qobject_cast<TfrmGDZCJieChu *>(lending.get());
    QVERIFY(screen);
    QCOMPARE(screen->lendingNumber(), QStringLiteral("ZCJC00000001"));
    QCOMPARE(screen->LabelDH->text(), QStringLiteral("单号：ZCJC00000001"));
    QCOMPARE(loginValues().LogRemark, QStringLiteral("新增资产借出ZCJC00000001"));
    QVERIFY(screen->ToolBtnSave->isEnabled());
    // Button visibility is only meaningful once shown. ToolBtnIn stays hidden and New is visible.
    screen->show();
    QVERIFY(!screen->ToolBtnIn->isVisible());
    QVERIFY(screen->ToolBtnNew->isVisible());
    std::unique_ptr<QDialog> returns(registry.create(QStringLiteral("资产归还"), nullptr));
    QVERIFY(qobject_cast<TfrmGDZCGuiHuan *>(returns.get())->ToolBtnSave->isEnabled());
    // Both query screens must be creatable from the same registry.
    for (const char *query : {"资产借出查询", "资产归还查询"})
        QVERIFY(std::unique_ptr<QDialog>(registry.create(QString::fromUtf8(query), nullptr)));
}

void TestLending::printedDocuments()
{
    // Layouts are copied from REPORT_DIR into a temporary report directory, and setLayoutRoot
    // points printing there. It is reset to empty at the end.
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("report")));
    for (const char *layout : {"personnel_JieChu.html", "personnel_GuiHuan.html"})
        QVERIFY(QFile::copy(QStringLiteral(REPORT_DIR "/") + QLatin1String(layout),
                            root.filePath(QStringLiteral("report/")) + QLatin1String(layout)));
    setLayoutRoot(root.path());
    // Rendered HTML is turned back into plain text, so the escaped "B<1>" and "&" compare as
    // typed.
    const auto plainText = [](const QString &html) {
        QTextDocument document;
        document.setHtml(html);
        return document.toPlainText();
    };
    addAsset(QStringLiteral("ZC1"), QStringLiteral("使用中/未借出"), QStringLiteral("B<1>"));
    // L1 was planned for 2026-11-28 and lent on 2026-12-01. The update marks it returned three
    // days late, with a remark holding "&".
    addLending(QStringLiteral("L1"), QStringLiteral("ZC1"), QStringLiteral("已归还"), QStringLiteral("2026-11-28"));
    exec(QStringLiteral("update T_ZC_JC set B_YQ = 1, I_YQ_DATE = 3, N_GH_REMARK = '划痕 & 磨损'"));

    TfrmGDZCJieChu lending;
    QVERIFY(lending.start(Tfrmpattern_GDZC_Add::Opening::Browse, QStringLiteral("N_JC_ID"), QStringLiteral("L1")));
    QString error;
    // The lending printout shows the number, asset number, barcode, borrower and planned date.
    QString shown = plainText(lending.printMenu()->render(&error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    for (const QString &text : {QStringLiteral("借出单号：L1"), QStringLiteral("M-ZC1"), QStringLiteral("B<1>"),
                                QStringLiteral("李四"), QStringLiteral("2026-11-28")})
        QVERIFY2(shown.contains(text), qPrintable(text));

    TfrmGDZCGuiHuan back;
    QVERIFY(back.start(Tfrmpattern_GDZC_Add::Opening::Browse, QStringLiteral("N_JC_ID"), QStringLiteral("L1")));
    // The return printout shows the remark and 2026-12-01, which addLending stored as the return
    // date as well. The lateness cell holds the stored 3.
    shown = plainText(back.printMenu()->render(&error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    for (const QString &text : {QStringLiteral("资产归还单"), QStringLiteral("M-ZC1"), QStringLiteral("划痕 & 磨损"),
                                QStringLiteral("2026-12-01")})
        QVERIFY2(shown.contains(text), qPrintable(text));
    QVERIFY(shown.contains(QRegularExpression(QStringLiteral("逾期天数\\s+3"))));

    // Restoring the factory layout, with these screens' own sentences.
    QFile::remove(root.filePath(QStringLiteral("report/personnel_GuiHuan.html")));
    back.printMenu()->restoreDefault();
    QCOMPARE(m_fixture->prompt.messages.last().caption, QStringLiteral("示"));
    QCOMPARE(m_fixture->prompt.texts(), QStringList({QStringLiteral("确定要恢复默认打印格式吗?"),
                                                     QStringLiteral("恢复失败，找不到打印格式备份文件！")}));
    setLayoutRoot(QString());
}

// ----------------------------------------------------------------- queries

void TestLending::lendingQuery_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("asset");
    QTest::addColumn<QString>("returned");
    QTest::addColumn<QStringList>("keys");
    // A null QDate stands for an empty date picker.
    const QDate none;
    QTest::newRow("everything") << none << none << "" << "" << QStringList{"L1", "L2", "L3"};
    // L1 was lent on 11-01, L2 on 12-01 and L3 on 12-02. A range from 11-01 to 12-01 keeps L1 and
    // L2, so both ends count.
    QTest::newRow("dates include both ends") << QDate(2026, 11, 1) << QDate(2026, 12, 1) << "" << ""
                                             << QStringList{"L1", "L2"};
    // Any text other than 未归还 selects returned lendings, like 已归还 does.
    QTest::newRow("open ones") << none << none << "" << "未归还" << QStringList{"L3"};
    QTest::newRow("returned ones") << none << none << "" << "已归还" << QStringList{"L1", "L2"};
    QTest::newRow("other text means returned") << none << none << "" << "x" << QStringList{"L1", "L2"};
    QTest::newRow("asset number contains") << none << none << "ZC1" << "" << QStringList{"L1", "L2"};
    // Matching part of the asset number, including a quote, combined with December dates, leaves
    // only L3 on O'ZC2.
    QTest::newRow("a quote in the asset number") << QDate(2026, 12, 1) << QDate(2026, 12, 31) << "O'" << ""
                                                 << QStringList{"L3"};
}

void TestLending::lendingQuery()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, asset);
    QFETCH(QString, returned);
    QFETCH(QStringList, keys);
    addAsset(QStringLiteral("ZC1"), QStringLiteral("使用中/未借出"));
    addAsset(QStringLiteral("O'ZC2"), QStringLiteral("使用中/已借出"));
    addLending(QStringLiteral("L1"), QStringLiteral("ZC1"), QStringLiteral("已归还"), {}, QStringLiteral("2026-11-01"));
    addLending(QStringLiteral("L2"), QStringLiteral("ZC1"), QStringLiteral("已归还"), {}, QStringLiteral("2026-12-01"));
    addLending(QStringLiteral("L3"), QStringLiteral("O'ZC2"), QStringLiteral("借出"), {}, QStringLiteral("2026-12-02"));

    TfrmGDZCJieChu_Qry query;
    query.start();
    // Before any filter, the screen shows lendings from the start of this month to today,
    // 2026-12-12: L2 and L3.
    QCOMPARE(query.ADOQryTotal->recordCount(), 2); // this month so far
    query.ToolBtnClear->click();
    query.DBDateTimeEditEh1->setValue(from);
    query.DBDateTimeEditEh2->setValue(to);
    query.EditZCBH->setText(asset);
    query.ComboBoxGuiHuan->setEditText(returned);
    query.ToolBtnQry->click();
    QStringList found;
    // Collects every found number. They are sorted so the comparison ignores the grid's order.
    for (query.ADOQryTotal->first(); !query.ADOQryTotal->eof(); query.ADOQryTotal->next())
        found << query.ADOQryTotal->text(QStringLiteral("N_JC_ID"));
    found.sort();
    QCOMPARE(found, keys);
    // The footer shows the total caption in the second column and the row count in the third.
    QCOMPARE(query.DBGridTotal->footerText(1), QStringLiteral(" 合计："));
    QCOMPARE(query.DBGridTotal->footerText(2), QString::number(keys.size()));
}

void TestLending::returnsQuery_data()
{
    QTest::addColumn<QString>("late");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("all returns") << "" << QStringList{"L1", "L2"};
    QTest::newRow("late") << "是" << QStringList{"L2"};
    QTest::newRow("on time") << "否" << QStringList{"L1"};
}

void TestLending::returnsQuery()
{
    QFETCH(QString, late);
    QFETCH(QStringList, keys);
    addAsset(QStringLiteral("ZC1"), QStringLiteral("使用中/已借出"));
    // L1 and L2 are returned, L3 is still open, and only L2 is late, by 4 days.
    addLending(QStringLiteral("L1"), QStringLiteral("ZC1"), QStringLiteral("已归还"));
    addLending(QStringLiteral("L2"), QStringLiteral("ZC1"), QStringLiteral("已归还"));
    addLending(QStringLiteral("L3"), QStringLiteral("ZC1"), QStringLiteral("借出"));
    exec(QStringLiteral("update T_ZC_JC set B_YQ = 1, I_YQ_DATE = 4 where N_JC_ID = 'L2'"));

    TfrmGDZCGuiHuan_Qry query;
    query.start();
    // At start the query lists the two returns and leaves out the open L3.
    QCOMPARE(query.ADOQryTotal->recordCount(), 2);
    QVERIFY(!query.ComboBoxYuQi->isEditable());
    // The late filter is a fixed choice: empty lists all returns, 是 lists late ones and 否 lists
    // on-time ones.
    query.ComboBoxYuQi->setCurrentText(late);
    query.ToolBtnQry->click();
    QStringList found;
    for (query.ADOQryTotal->first(); !query.ADOQryTotal->eof(); query.ADOQryTotal->next())
        found << query.ADOQryTotal->text(QStringLiteral("N_JC_ID"));
    found.sort();
    QCOMPARE(found, keys);
    // Clear empties the late filter and the start date.
    query.ToolBtnClear->click();
    QCOMPARE(query.ComboBoxYuQi->currentText(), QString());
    QVERIFY(!query.DBDateTimeEditEh1->hasValue());
}

// 导到Excel writes what the grid shows in 逾期 (√ or nothing), not True/False.
void TestLending::returnsExportShowsLatenessAsTheGrid()
{
    addAsset(QStringLiteral("ZC1"), QStringLiteral("使用中/未借出"));
    addLending(QStringLiteral("L1"), QStringLiteral("ZC1"), QStringLiteral("已归还"));
    addLending(QStringLiteral("L2"), QStringLiteral("ZC1"), QStringLiteral("已归还"));
    exec(QStringLiteral("update T_ZC_JC set B_YQ = 0, I_YQ_DATE = 0 where N_JC_ID = 'L1'"));
    exec(QStringLiteral("update T_ZC_JC set B_YQ = 1, I_YQ_DATE = 4 where N_JC_ID = 'L2'"));
    TfrmGDZCGuiHuan_Qry query;
    query.start();
    query.ToolBtnClear->click();
    query.ToolBtnQry->click();
    // Position of the 逾期 caption among the visible columns, which is where the exported text keeps
    // it.
    const int late = int(query.DBGridTotal->visibleCaptions().indexOf(QStringLiteral("逾期")));
    QVERIFY(late >= 0);
    QStringList exported;
    QStringList shown;
    int column = 0;
    // Index of the B_YQ column in the grid's own columns. The model's display text is read there.
    while (query.DBGridTotal->columns().at(column).field != u"B_YQ")
        ++column;
    const QList<QStringList> rows = query.DBGridTotal->visibleRowsAsText();
    // For each visible row, moves the dataset to it to read its number. It then pairs the exported
    // cell with the grid's display text for that row.
    for (int row = 0; row < rows.size(); ++row) {
        query.ADOQryTotal->setCurrentRow(row);
        const QString key = query.ADOQryTotal->text(QStringLiteral("N_JC_ID"));
        exported << key + u'=' + rows[row][late];
        shown << key + u'=' + query.DBGridTotal->model()->displayText(row, column);
    }
    exported.sort();
    shown.sort();
    // L1 exports an empty cell and L2 exports √, the same as the grid shows.
    QCOMPARE(exported, QStringList({QStringLiteral("L1="), QStringLiteral("L2=√")}));
    QCOMPARE(exported, shown);
}

void TestLending::queryOpensTheChosenLending()
{
    addAsset(QStringLiteral("ZC1"), QStringLiteral("使用中/已借出"));
    addLending(QStringLiteral("L1"), QStringLiteral("ZC1"), QStringLiteral("已归还"), {}, QStringLiteral("2026-12-02"));
    addLending(QStringLiteral("L2"), QStringLiteral("ZC1"), QStringLiteral("借出"), {}, QStringLiteral("2026-12-03"));
    TfrmGDZCJieChu_Qry query;
    query.start();
    // Both lendings are in December, so the start query lists them, and L2 becomes the current
    // row.
    QVERIFY(query.ADOQryTotal->locate(QStringLiteral("N_JC_ID"), QStringLiteral("L2")));
    // The count and the largest dh are joined into one text, so either a new row or a raised
    // number changes it.
    const QString counter = QStringLiteral("select count(*) || max(dh) from DH where tableName = 'T_ZC_JC'");
    const QString before = value(counter).toString();
    QString shown;
    bool browsing = false;
    // The bill button opens the lending screen modally and blocks. This zero-delay timer runs
    // inside that modal loop, records the number and browse state, and closes the dialog.
    QTimer::singleShot(0, &query, [&] {
        auto *screen = qobject_cast<TfrmGDZCJieChu *>(QApplication::activeModalWidget());
        QVERIFY(screen);
        shown = screen->lendingNumber();
        browsing = !screen->ToolBtnSave->isEnabled();
        screen->done(0);
    });
    query.ToolBtnBill->click();
    QCOMPARE(shown, QStringLiteral("L2"));
    QVERIFY(browsing);
    // The number counter is untouched by opening at a key.
    QCOMPARE(value(counter).toString(), before);

    // Gone meanwhile: said so, nothing opened, the list refreshed.
    exec(QStringLiteral("delete from T_ZC_JC where N_JC_ID = 'L2'"));
    query.ToolBtnBill->click();
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("该单据已不存在！")});
    QCOMPARE(query.ADOQryTotal->recordCount(), 1);
}

// Creates the application object and runs every test slot, each with its data rows.
QTEST_MAIN(TestLending)
#include "tst_lending.moc"
