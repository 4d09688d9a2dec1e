// The main window: menus, rights, panels, the shutdown notice, errors, sign-off.
#include <QtTest>

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenuBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include <csignal>

#include "clientfixture.h"
#include "environment.h"
#include "errorguard.h"
#include "loginvalues.h"
#include "remoteerror.h"
#include "screenregistry.h"
#include "tfrmgudingzichan.h"
#include "clientapplication.h"
#include "help.h"
#include "helpwindow.h"
#include "systemendwatcher.h"
#include "windowplacement.h"

namespace {

// A screen that only counts its openings.
int g_opened = 0;

// Same probe as in the guide tests: counts the opening and accepts itself on the next event-loop
// turn so modal openings return at once.
void registerProbe(const QString &name)
{
    ScreenRegistry::instance().add(name, [](QWidget *parent) -> QDialog * {
        ++g_opened;
        auto *dialog = new QDialog(parent);
        QTimer::singleShot(0, dialog, &QDialog::accept);
        return dialog;
    });
}

// Returns the top-level menu texts in order, mnemonic markers included, which is why the expected
// captions carry "(&N)" and the like.
QStringList menuCaptions(QMenuBar *bar)
{
    QStringList captions;
    for (QAction *action : bar->actions())
        captions << action->text();
    return captions;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void menusAsDeclared();
    void rightsGuardEveryWayIn_data();
    void rightsGuardEveryWayIn();
    void unregisteredScreensAreDisabled();
    void categoriesShowOnePanel();
    void statusBarShowsTheLogin_data();
    void statusBarShowsTheLogin();
    void shutdownNoticeCountsDownAndEnds();
    void stopFromAnotherAddressIsIgnored();
    void lostConnectionIsReportedOnce();
    void otherErrorsStopOnlyTheAction();
    void closingSignsOffAndLogs();
    void guideOpensOnFirstActivationOnly_data();
    void guideOpensOnFirstActivationOnly();
    void everyEntryHasItsOwnIcon();
    void qtDialogsSpeakChinese();
    void helpFromAModalScreenIsUsable();
    void systemEndSignsOff(); // last: it runs and ends the event loop

private:
    std::unique_ptr<ClientFixture> m_fixture;
    // Codes handed to the program-end hook installed by init; a test checks here whether and how
    // the program would have ended, without it really ending.
    QList<int> m_endCodes;
};

// GuideFlag "0" keeps the guide from opening when a window is activated, as
// guideOpensOnFirstActivationOnly shows; errorguard::reset clears its state so a report made in
// one test cannot change what the next test sees.
void TestMainWindow::init()
{
    m_fixture = std::make_unique<ClientFixture>();
    QVERIFY(m_fixture->start());
    m_fixture->logInAsAdmin();
    loginValues().GuideFlag = QStringLiteral("0");
    ScreenRegistry::instance().clear();
    registerProbe(QStringLiteral("资产登记"));
    g_opened = 0;
    m_endCodes.clear();
    environment::setProgramEnd([this](int code) { m_endCodes << code; });
    errorguard::reset();
}

void TestMainWindow::cleanup()
{
    // Removing the hook here leaves no lambda capturing this test object behind in environment.
    environment::setProgramEnd({});
    ScreenRegistry::instance().clear();
    m_fixture.reset();
}

void TestMainWindow::menusAsDeclared()
{
    Tfrmgudingzichan window;
    QCOMPARE(menuCaptions(window.menuBar()),
             QStringList({"信息登记(&N)", "信息查询(&Q)", "维护设置(&W)", "统计分析(&T)", "系统功能(&X)", "辅助功能(&F)", "退出(&E)"}));
    // Separators become "-" so the grouping of the registration menu is compared as well as its
    // order.
    QMenu *registration = window.menuBar()->actions().first()->menu();
    QStringList items;
    for (QAction *action : registration->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(items, QStringList({"资产申购", "资产登记", "资产导入", "-", "资产变更", "资产借出", "资产归还", "-", "资产维护", "-",
                                 "资产清理", "资产盘点", "-", "信息提醒"}));
    // 资产检修 is not among the registration items above, so action() must also find entries in other
    // menus.
    QVERIFY(window.action(QStringLiteral("资产检修")));
    QVERIFY(window.shortcut(Category::Settings, QStringLiteral("资产供应商管理")));
}

void TestMainWindow::rightsGuardEveryWayIn_data()
{
    QTest::addColumn<bool>("fromMenu");
    // right6 replaces the sixth character of an otherwise all-'1' rights string, the position the
    // test relies on for 资产登记; '0' refuses, and both '1' and '2' must let the screen open.
    QTest::addColumn<QChar>("right6");
    QTest::addColumn<int>("opened");
    QTest::newRow("menu, refused") << true << QChar(u'0') << 0;
    QTest::newRow("panel, refused") << false << QChar(u'0') << 0;
    QTest::newRow("menu, granted") << true << QChar(u'1') << 1;
    QTest::newRow("panel, partly granted") << false << QChar(u'2') << 1;
}

void TestMainWindow::rightsGuardEveryWayIn()
{
    QFETCH(bool, fromMenu);
    QFETCH(QChar, right6);
    QFETCH(int, opened);
    QString rights(110, u'1');
    rights[5] = right6;
    loginValues().CurUserRights = rights;
    Tfrmgudingzichan window;
    if (fromMenu)
        window.action(QStringLiteral("资产登记"))->trigger();
    else
        window.shortcut(Category::Registration, QStringLiteral("资产登记"))->click();
    QCOMPARE(g_opened, opened);
    // A refusal shows exactly one message with the 系统提示 caption; a granted opening shows none.
    if (opened == 0) {
        QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("您的权限不够，请与管理员联系！")});
        QCOMPARE(m_fixture->prompt.messages.first().caption, QStringLiteral("系统提示"));
    } else {
        QVERIFY(m_fixture->prompt.messages.isEmpty());
    }
}

void TestMainWindow::unregisteredScreensAreDisabled()
{
    // After init only 资产登记 is registered, so 资产借出 is disabled in the menu and on its panel, while
    // cmd:help, which is no registered screen, stays enabled.
    Tfrmgudingzichan window;
    QVERIFY(window.action(QStringLiteral("资产登记"))->isEnabled());
    QVERIFY(!window.action(QStringLiteral("资产借出"))->isEnabled());
    QVERIFY(!window.shortcut(Category::Registration, QStringLiteral("资产借出"))->isEnabled());
    QVERIFY(window.action(QStringLiteral("cmd:help"))->isEnabled());
}

void TestMainWindow::categoriesShowOnePanel()
{
    // Registration is the category shown first; selecting Query hides the registration panel and
    // shows the query one, so only one panel is visible at a time.
    Tfrmgudingzichan window;
    window.show();
    QCOMPARE(window.currentCategory(), Category::Registration);
    QVERIFY(window.shortcut(Category::Registration, QStringLiteral("资产登记"))->isVisible());
    window.selectCategory(Category::Query);
    QVERIFY(!window.shortcut(Category::Registration, QStringLiteral("资产登记"))->isVisible());
    QVERIFY(window.shortcut(Category::Query, QStringLiteral("资产登记查询"))->isVisible());
}

void TestMainWindow::statusBarShowsTheLogin_data()
{
    QTest::addColumn<QString>("computer");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown");
    // The computer name wins whenever it is set, even with a resolved address; the address is
    // shown only when the name is empty.
    QTest::newRow("by name") << QStringLiteral("srv") << QString() << QStringLiteral("服务器：srv");
    QTest::newRow("by name, address resolved") << QStringLiteral("srv") << QStringLiteral("127.0.0.2") << QStringLiteral("服务器：srv");
    QTest::newRow("by address") << QString() << QStringLiteral("127.0.0.2") << QStringLiteral("服务器：127.0.0.2");
}

void TestMainWindow::statusBarShowsTheLogin()
{
    QFETCH(QString, computer);
    QFETCH(QString, address);
    QFETCH(QString, shown);
    loginValues().ServerComputer = computer;
    loginValues().ServerAddress = address;
    Tfrmgudingzichan window;
    QCOMPARE(window.statusPanel(1)->text(), QStringLiteral("帐套：1.基础帐套"));
    QCOMPARE(window.statusPanel(2)->text(), QStringLiteral("当前用户：admin"));
    QVERIFY(window.statusPanel(3)->text().startsWith(QStringLiteral("操作日期：")));
    // The label 操作日期： is five characters, and the date after it must be exactly ten.
    QCOMPARE(window.statusPanel(3)->text().size(), 5 + 10);
    QCOMPARE(window.statusPanel(4)->text(), shown);
}

void TestMainWindow::shutdownNoticeCountsDownAndEnds()
{
    // The test plays the server's notice channel: the window connects to it and must greet with
    // "IMOK"; the retry loop waits in 10 ms steps until the four bytes have arrived.
    QTcpServer channel;
    QVERIFY(channel.listen(QHostAddress::LocalHost));
    Tfrmgudingzichan window;
    // Two seconds lets panel 5 reach its "1 秒" text and the end follow quickly.
    window.setShutdownCountdown(2);
    window.listenForShutdown(QStringLiteral("127.0.0.1"), channel.serverPort());
    QVERIFY(channel.waitForNewConnection(5000));
    QTcpSocket *client = channel.nextPendingConnection();
    QTRY_VERIFY(client->bytesAvailable() >= 4 || client->waitForReadyRead(10));
    QCOMPARE(client->readAll(), QByteArray("IMOK"));

    // Anything other than "Stop" must be ignored: after 100 ms no close message exists yet.
    client->write("Hello");
    client->flush();
    QTest::qWait(100);
    QVERIFY(!window.closeMessage());

    client->write("Stop");
    client->flush();
    QTRY_VERIFY(window.closeMessage());
    QVERIFY(window.closeMessage()->isVisible());
    window.closeMessage()->close(); // only hides; the countdown goes on
    QVERIFY(!window.closeMessage()->isVisible());
    QTRY_COMPARE(window.statusPanel(5)->text(), QStringLiteral("倒计时：1 秒 关闭系统"));
    // The countdown ends the program through the hook with code 0, even with its message hidden.
    QTRY_COMPARE(m_endCodes, QList<int>{0});
}

void TestMainWindow::stopFromAnotherAddressIsIgnored()
{
    // The channel is plain: a "Stop" from an address other than the
    // server's (here 127.0.0.2, the server being 127.0.0.1) is not obeyed.
    QTcpServer channel;
    QVERIFY(channel.listen(QHostAddress(QStringLiteral("127.0.0.2"))));
    QVERIFY(dataModule().SocketConnection1.peerAddress().isEqual(QHostAddress(QHostAddress::LocalHost)));
    Tfrmgudingzichan window;
    window.listenForShutdown(QStringLiteral("127.0.0.2"), channel.serverPort());
    QVERIFY(channel.waitForNewConnection(5000));
    QTcpSocket *client = channel.nextPendingConnection();
    QTRY_VERIFY(client->bytesAvailable() >= 4 || client->waitForReadyRead(10));
    QCOMPARE(client->readAll(), QByteArray("IMOK"));
    client->write("Stop");
    client->flush();
    // A fixed wait, since the check is that nothing happens.
    QTest::qWait(200);
    QVERIFY(!window.closeMessage());
    QVERIFY(m_endCodes.isEmpty());
}

void TestMainWindow::lostConnectionIsReportedOnce()
{
    Tfrmgudingzichan window;
    // Killing the server makes every later call on the data connection fail.
    m_fixture->server.kill();
    // Two actions in a row meet the dead server.
    for (int i = 0; i < 2; ++i)
        errorguard::run([] { dataModule().SocketConnection1.call(QStringLiteral("GetTime")); });
    // Both failures are caught by errorguard::run, yet the disconnection is told only once and
    // ends the program only once, with code 1.
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("服务器已经断开,请检查服务器后重新进入系统!")});
    QCOMPARE(m_endCodes, QList<int>{1});
}

void TestMainWindow::otherErrorsStopOnlyTheAction()
{
    Tfrmgudingzichan window;
    bool after = false;
    // The missing table makes open fail, so run leaves the lambda before after is set.
    errorguard::run([&after] {
        dataModule().SocketConnection1.open(QStringLiteral("DataSetProvider1"), QStringLiteral("select * from NO_TABLE"));
        after = true;
    });
    QVERIFY(!after);
    // Told, not silent: what failed and the server's reason; the program goes on.
    QCOMPARE(m_fixture->prompt.messages.size(), 1);
    QCOMPARE(m_fixture->prompt.messages.first().caption, QStringLiteral("提示"));
    // The text must start with 操作失败： and name the table; the name is matched regardless of case.
    QVERIFY2(m_fixture->prompt.lastText().startsWith(QStringLiteral("操作失败：")), qPrintable(m_fixture->prompt.lastText()));
    QVERIFY2(m_fixture->prompt.lastText().contains(QStringLiteral("NO_TABLE"), Qt::CaseInsensitive),
             qPrintable(m_fixture->prompt.lastText()));
    // No end code: only the action stopped.
    QVERIFY(m_endCodes.isEmpty());
}

void TestMainWindow::closingSignsOffAndLogs()
{
    {
        // The inner scope destroys the window after its close, before the log is read over a
        // separate connection.
        Tfrmgudingzichan window;
        window.show();
        QVERIFY(window.close());
    }
    auto client = m_fixture->server.connectToAccountSet();
    const ResultSet log = client->open(QStringLiteral("DataSetProviderLogFile"),
                                       QStringLiteral("select Remark, Person from LogFile where Ting = '退出系统'"));
    // Exactly one 退出系统 entry, its first column the account set's remark.
    QCOMPARE(log.rows.size(), 1);
    QCOMPARE(log.rows.first().first().toString(), QStringLiteral("帐套名：1.基础帐套"));
}

void TestMainWindow::guideOpensOnFirstActivationOnly_data()
{
    QTest::addColumn<QString>("flag");
    QTest::addColumn<int>("opened");
    // Rows: "0" opens nothing; "1" and an empty, never-set flag both open the guide once.
    QTest::newRow("guide switched off") << "0" << 0;
    QTest::newRow("guide on") << "1" << 1;
    QTest::newRow("never set") << "" << 1;
}

void TestMainWindow::guideOpensOnFirstActivationOnly()
{
    QFETCH(QString, flag);
    QFETCH(int, opened);
    loginValues().GuideFlag = flag;
    // The guide's name is given a counting probe so its opening can be observed.
    registerProbe(QStringLiteral("操作向导"));
    Tfrmgudingzichan window;
    window.show();
    // Two activations are sent, but the guide may open only on the first.
    for (int i = 0; i < 2; ++i) {
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&window, &activate);
    }
    QTRY_COMPARE(g_opened, opened);
    // The short wait and second check catch a late second opening that QTRY_COMPARE would have
    // passed over.
    QTest::qWait(50);
    QCOMPARE(g_opened, opened);
}

void TestMainWindow::everyEntryHasItsOwnIcon()
{
    Tfrmgudingzichan window;
    // Within each category every caption must match its entry and carry a non-empty theme icon
    // name, with no name used twice in that category; names may repeat across categories.
    for (Category category : {Category::Registration, Category::Query, Category::Settings, Category::Statistics}) {
        QStringList names;
        for (const Shortcut &entry : shortcuts(category)) {
            QAbstractButton *button = window.shortcut(category, entry.caption);
            QCOMPARE(button->text(), entry.caption);
            QVERIFY2(!button->icon().name().isEmpty(), qPrintable(entry.caption)); // from the theme
            names << button->icon().name();
        }
        QStringList distinct = names;
        distinct.removeDuplicates();
        QCOMPARE(distinct.size(), names.size());
    }
    QVERIFY(!window.findChild<QToolButton *>(QStringLiteral("ImgExit"))->icon().name().isEmpty());
}

void TestMainWindow::qtDialogsSpeakChinese()
{
    // Returns whether the translations were installed; without them the button texts below stay
    // untranslated.
    QVERIFY(ClientApplication::installChineseTranslations(qApp));
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), QStringLiteral("x"),
                    QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
    // Only the first character of Yes and No is compared, so anything after it on the button does
    // not matter.
    QCOMPARE(box.button(QMessageBox::Yes)->text().left(1), QStringLiteral("是"));
    QCOMPARE(box.button(QMessageBox::No)->text().left(1), QStringLiteral("否"));
    QCOMPARE(box.windowTitle(), QStringLiteral("提示")); // the caption as given, nothing appended
}

void TestMainWindow::helpFromAModalScreenIsUsable()
{
    // A temporary help directory with one page under 固定资产/zcdj, which topic 1105 is expected to
    // open.
    QTemporaryDir pages;
    QVERIFY(QDir(pages.path()).mkpath(QStringLiteral("固定资产/zcdj")));
    QFile page(pages.filePath(QStringLiteral("固定资产/zcdj/资产登记.html")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<p>help</p>");
    page.close();
    setHelpDir(pages.path());

    QDialog screen;
    screen.setWindowModality(Qt::ApplicationModal);
    screen.show();
    ShowHelpTopic(1105, &screen);
    // The help window must be a child of the modal screen, a window of its own, visible and wholly
    // on the available screen area.
    HelpWindow *help = screen.findChild<HelpWindow *>();
    // The screen's own window: a modal screen does not block it.
    QVERIFY(help);
    QVERIFY(help->isWindow() && help->isVisible());
    QVERIFY(screen.screen()->availableGeometry().contains(help->geometry()));

    // A window larger than its screen is shrunk to fit and moved onto it.
    QWidget large;
    // The widget starts at (-300, 2000) and is 400 pixels larger than the available area in both
    // directions; after fitOnScreen it must lie wholly inside it.
    large.setGeometry(QRect(QPoint(-300, 2000), screen.screen()->availableGeometry().size() + QSize(400, 400)));
    WindowPlacement::fitOnScreen(&large);
    QVERIFY(screen.screen()->availableGeometry().contains(large.geometry()));
    setHelpDir(QString());
}

void TestMainWindow::systemEndSignsOff()
{
    // With no hook the end of the program quits the event loop, which is what lets exec below
    // return.
    environment::setProgramEnd({}); // the real end: leave the event loop
    {
        Tfrmgudingzichan window;
        SystemEndWatcher watcher;
        window.show();
        // SIGTERM is raised only once the event loop runs; SystemEndWatcher must turn it into a
        // sign-off and an exit code of 0.
        QTimer::singleShot(0, [] { std::raise(SIGTERM); });
        QCOMPARE(QCoreApplication::exec(), 0);
    }
    // The window is gone before the log is read: one 退出系统 entry shows the signal signed off like a
    // normal close.
    auto client = m_fixture->server.connectToAccountSet();
    const ResultSet log = client->open(QStringLiteral("DataSetProviderLogFile"),
                                       QStringLiteral("select Remark from LogFile where Ting = '退出系统'"));
    QCOMPARE(log.rows.size(), 1);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
