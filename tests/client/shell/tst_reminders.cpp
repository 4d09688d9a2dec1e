// The reminders of due overhaul and maintenance orders, against a real server.
#include <QtTest>

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QToolButton>

#include "clientfixture.h"
#include "datagrid.h"
#include "documentregistry.h"
#include "environment.h"
#include "inifile.h"
#include "loginvalues.h"
#include "reminderscreens.h"
#include "screenregistry.h"
#include "serverini.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "tfrmgdzctixing.h"
#include "upkeepdocument.h"
#include "upkeepscreens.h"

class TestReminders : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dueOrdersAreListed_data();
    void dueOrdersAreListed();
    void switchOffSurvivesARestart();
    void billOpensTheOrderAtItsKey();
    void billTestsTheRightAndTheKey();
    void billOnAnEmptyListDoesNothing();

private:
    // Runs a statement through the client's own data module connection, so the rows are there for
    // the screens under test.
    void sql(const QString &statement) { ExecSql(dataModule().ADOQryComm, statement); }
    std::unique_ptr<ClientFixture> m_fixture;
};

void TestReminders::init()
{
    m_fixture = std::make_unique<ClientFixture>();
    QVERIFY(m_fixture->start());
    m_fixture->logInAsAdmin();
    // Today is fixed at 2026-12-10, the date against which the yesterday, today and tomorrow rows
    // are chosen; asset 'A' is what every order refers to.
    environment::setToday([] { return QDate(2026, 12, 10); });
    ScreenRegistry::instance().clear();
    DocumentRegistry::instance().clear();
    registerUpkeepScreens(ScreenRegistry::instance());
    registerReminderScreens(ScreenRegistry::instance());
    sql("insert into T_ENTERPRISE (N_ID, N_M_ID, N_STATE, N_JIECHU) values ('A', 'A', '检修中', '未借出')");
}

void TestReminders::cleanup()
{
    ScreenRegistry::instance().clear();
    DocumentRegistry::instance().clear();
    m_fixture.reset();
}

void TestReminders::dueOrdersAreListed_data()
{
    QTest::addColumn<bool>("overhaul");
    QTest::addColumn<QString>("endDate");
    QTest::addColumn<QString>("state"); // "null" for no value
    QTest::addColumn<bool>("listed");

    // 2 kinds × 3 dates × 3 states give 18 rows; an order is listed only when due, ending no later
    // than today, and open, its state empty or null. Example: "保养单, tomorrow, state ''" is open
    // but not due, so not listed.
    for (const bool overhaul : {true, false}) {
        const char *kind = overhaul ? "检修单" : "保养单";
        for (const auto &[day, date, due] : {std::tuple{"yesterday", "2026-12-09", true}, std::tuple{"today", "2026-12-10", true},
                                             std::tuple{"tomorrow", "2026-12-11", false}}) {
            for (const auto &[state, open] : {std::pair{"", true}, std::pair{"null", true}, std::pair{"完成", false}})
                QTest::addRow("%s, %s, state '%s'", kind, day, state)
                    << overhaul << QString::fromLatin1(date) << QString::fromUtf8(state) << (due && open);
        }
    }
}

void TestReminders::dueOrdersAreListed()
{
    QFETCH(bool, overhaul);
    QFETCH(QString, endDate);
    QFETCH(QString, state);
    QFETCH(bool, listed);
    // "null" is written as the SQL keyword, unquoted; every other state, the empty one included,
    // as a quoted string.
    const QString stored = state == u"null" ? QStringLiteral("null") : u'\'' + state + u'\'';
    if (overhaul)
        sql(QStringLiteral("insert into T_ZC_JX (N_JX_ID, N_JX_SB_ID, D_WX_DATE, N_WC_STATE) values ('ZCJX00000001', 'A', '%1', %2)")
                .arg(endDate, stored));
    else
        sql(QStringLiteral("insert into T_ZC_BY (N_BY_ID, N_ZC_ID, D_BY_DATE, N_WC_STATE) values ('ZCBY00000001', 'A', '%1', %2)")
                .arg(endDate, stored));
    TFrmGDZCTixing reminders;
    // The overhaul list is shown by default; the radio button switches to maintenance, and the
    // first visible column caption tells which list is shown.
    if (!overhaul)
        reminders.RadioBaoYang->setChecked(true);
    QCOMPARE(reminders.list()->recordCount(), listed ? 1 : 0);
    QCOMPARE(reminders.DBGridTixing->visibleCaptions().first(), overhaul ? QStringLiteral("检修单号") : QStringLiteral("保养单号"));
}

void TestReminders::switchOffSurvivesARestart()
{
    QWidget mainWindow;
    // The startup reminder must be non-modal and parented to the main window; its switch-off box
    // opens unticked.
    TFrmGDZCTixing *shown = showStartupReminders(&mainWindow);
    QVERIFY(shown);
    QVERIFY(!shown->isModal());
    QCOMPARE(shown->parentWidget(), &mainWindow);
    QVERIFY(!shown->CheckBoxTag->isChecked());
    shown->CheckBoxTag->click();
    shown->close();
    // Ticking and closing writes tag "1" in the TiXing section of the fixture's ini file.
    QCOMPARE(IniFile(m_fixture->iniPath).value(QStringLiteral("TiXing"), QStringLiteral("tag")), QStringLiteral("1"));

    // Next start: nothing opens, but the menu entry still shows them, switched off.
    QVERIFY(!showStartupReminders(&mainWindow));
    std::unique_ptr<QDialog> fromMenu(ScreenRegistry::instance().create(QStringLiteral("信息提醒"), &mainWindow));
    auto *reminders = qobject_cast<TFrmGDZCTixing *>(fromMenu.get());
    QVERIFY(reminders);
    QVERIFY(reminders->CheckBoxTag->isChecked());
    // Unticking writes "0" at once, without closing, and startup display is back on.
    reminders->CheckBoxTag->click();
    QCOMPARE(IniFile(m_fixture->iniPath).value(QStringLiteral("TiXing"), QStringLiteral("tag")), QStringLiteral("0"));
    QVERIFY(TFrmGDZCTixing::showAtStartup());
}

void TestReminders::billOpensTheOrderAtItsKey()
{
    // Order 5 has no completion state and is listed; order 4 is 完成 and is not, so the list holds
    // one row.
    sql("insert into T_ZC_JX (N_JX_ID, N_JX_SB_ID, D_WX_DATE, N_WXH_STATE) values ('ZCJX00000005', 'A', '2026-12-01', '使用中')");
    sql("insert into T_ZC_JX (N_JX_ID, N_JX_SB_ID, D_WX_DATE, N_WC_STATE) values ('ZCJX00000004', 'A', '2026-12-01', '完成')");
    TFrmGDZCTixing reminders;
    QCOMPARE(reminders.list()->recordCount(), 1);
    QString opened;
    bool browsing = false;
    // Queued before the click, this runs inside the modal order screen's event loop: it records
    // the number shown and whether saving is disabled, then completes and closes the order.
    QTimer::singleShot(0, qApp, [&] {
        auto *screen = qobject_cast<UpkeepDocument *>(QApplication::activeModalWidget());
        QVERIFY(screen);
        opened = screen->number();
        browsing = !screen->ToolBtnSave->isEnabled();
        // Completed from the reminder: it leaves the list.
        screen->ToolButton2->click();
        screen->close();
    });
    reminders.ToolBtnBill->click();
    QCOMPARE(opened, QStringLiteral("ZCJX00000005"));
    QVERIFY(browsing);
    // Opening at a key draws no number.
    auto other = m_fixture->server.connectToAccountSet();
    QVERIFY(other->open(QStringLiteral("DataSetProvider1"), QStringLiteral("select * from DH where tableName = 'T_ZC_JX'")).rows.isEmpty());
    // The only prompt was the confirmation for completing the order.
    QVERIFY(reminders.list()->isEmpty());
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("该操作不可恢复，还要继续吗?")});
}

void TestReminders::billTestsTheRightAndTheKey()
{
    sql("insert into T_ZC_BY (N_BY_ID, N_ZC_ID, D_BY_DATE) values ('ZCBY00000001', 'A', '2026-12-01')");
    TFrmGDZCTixing reminders;
    reminders.RadioBaoYang->setChecked(true);
    QCOMPARE(reminders.list()->recordCount(), 1);

    // Without the maintenance screen's right (13) nothing opens.
    QString &rights = loginValues().CurUserRights;
    // The full rights are kept so they can be restored once the refusal has been checked.
    const QString all = rights;
    rights[12] = u'0';
    reminders.ToolBtnBill->click();
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("您的权限不够，请与管理员联系！")});
    rights = all;

    // Deleted on another workstation meanwhile: said so, nothing shown, list refreshed.
    m_fixture->server.connectToAccountSet()->exec(QStringLiteral("DataSetProvider1"), QStringLiteral("delete from T_ZC_BY"));
    reminders.ToolBtnBill->click();
    QCOMPARE(m_fixture->prompt.lastText(), QStringLiteral("该单据已不存在！"));
    QVERIFY(reminders.list()->isEmpty());
}

void TestReminders::billOnAnEmptyListDoesNothing()
{
    TFrmGDZCTixing reminders;
    // No order was inserted, so the list starts empty.
    QVERIFY(reminders.list()->isEmpty());
    reminders.ToolBtnBill->click(); // would block on a modal screen if it opened one
    QVERIFY(m_fixture->prompt.messages.isEmpty());
}

QTEST_MAIN(TestReminders)
#include "tst_reminders.moc"
