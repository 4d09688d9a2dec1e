// The server console under offscreen widgets: its texts, the client list,
// closing, "退出" and the closing notice.
#include <QtTest>

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <thread>

#include "clientlist.h"
#include "closemessage.h"
#include "consolelogsite.h"
#include "database.h"
#include "datagrid.h"
#include "schema.h"
#include "tfrmlogfile.h"
#include "prompt.h"
#include "shutdowncontroller.h"
#include "tlomar.h"

namespace {

using namespace std::chrono_literals;

// Expected text of the warning that quitServer asks when clients are listed. quitServer compares
// it word for word, so any change to the console's wording must be made here too.
const QString QuitQuestion = QStringLiteral("服务器正在运行中,若退出则会导致其它连接机器运行出错!");

// Answers questions from a script and records what was asked.
class ScriptedPrompt : public Prompt
{
public:
    // One recorded prompt. kind is set to "information" or "question" by the two overrides below,
    // so a test can tell which call was made and with what caption and text.
    struct Asked
    {
        QString kind;
        QString caption;
        QString text;
    };

    // Only records the call. It answers nothing, so it never uses up an entry of answers.
    void information(const QString &caption, const QString &text) override
    {
        asked.append({QStringLiteral("information"), caption, text});
    }
    bool question(const QString &caption, const QString &text) override
    {
        asked.append({QStringLiteral("question"), caption, text});
        // Answers with the next scripted value, front first. Once answers is empty, every later
        // question gets false: with answers {true}, the calls return true, then false, false, and
        // so on.
        return !answers.isEmpty() && answers.takeFirst();
    }

    // Tests fill this before the code under test asks. question removes one entry per call.
    QList<bool> answers;
    // Every call in order, information and question alike. Tests count it to check how many times
    // a user would have been asked.
    QList<Asked> asked;
};

// Finds a QLabel by object name anywhere below parent. A missing label gives a placeholder such as
// "(no LabelNum)" instead of a null dereference, so the QCOMPARE that uses it fails with a
// readable message.
QString labelText(const QWidget &parent, const char *name)
{
    const auto *label = parent.findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("(no %1)").arg(QLatin1String(name));
}

// Texts of the ListBoxClient rows in display order. If the list is absent, the result is empty
// rather than a crash, so the comparison simply fails.
QStringList listed(const TLomar &console)
{
    QStringList items;
    const auto *list = console.findChild<QListWidget *>(QStringLiteral("ListBoxClient"));
    for (int i = 0; list && i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

} // namespace

// Each slot builds its own ClientList, ShutdownController and ScriptedPrompt before constructing
// TLomar on them, so no state carries over from one test to the next. The controller gets the
// client list, a null second argument and a count of 60.
class TestConsole : public QObject
{
    Q_OBJECT

private slots:
    void showsEveryElement();
    void listFollowsChangesFromOtherThreads();
    void closing_data();
    void closing();
    void quitServer_data();
    void quitServer();
    void quitIsIgnoredWhileShuttingDown();
    void closingNoticeRefusesEveryClose();
    void closingNoticeFollowsTheCountdown();
    void logViewerWorksOnItsOwnConnection();
};

void TestConsole::showsEveryElement()
{
    ClientList clients;
    ShutdownController shutdown(clients, nullptr, 60);
    ScriptedPrompt prompt;
    TLomar console(clients, shutdown, prompt);

    QCOMPARE(console.windowTitle(), QStringLiteral("Varnel固定资产服务器"));
    // Room for the whole caption in a title bar: set larger and bold, beside
    // an icon and two buttons.
    QFont caption = console.font();
    caption.setBold(true);
    caption.setPointSizeF(caption.pointSizeF() * 1.3);
    // Lets the layout settle on its preferred size before the width check. The failure message
    // prints the width actually reached.
    console.adjustSize();
    QVERIFY2(console.width() >= QFontMetrics(caption).horizontalAdvance(console.windowTitle()) + 200,
             qPrintable(QString::number(console.width())));
    QCOMPARE(labelText(console, "LabelTitle"), QStringLiteral("Varnel固定资产管理软件"));
    const auto *icon = console.findChild<QLabel *>(QStringLiteral("ImageIcon"));
    // Fails both when the label is missing and when it has no pixmap.
    QVERIFY(icon && !icon->pixmap().isNull());
    const auto *group = console.findChild<QGroupBox *>();
    QVERIFY(group);
    QCOMPARE(group->title(), QStringLiteral("连接中的客户机"));
    // The list must sit inside the group box, not just somewhere in the window.
    QVERIFY(group->findChild<QListWidget *>(QStringLiteral("ListBoxClient")));
    QCOMPARE(labelText(console, "LabelNum"), QStringLiteral("连接客户机数：0 台"));
    auto *close = console.findChild<QPushButton *>(QStringLiteral("ButtonClose"));
    QVERIFY(close);
    QCOMPARE(close->text(), QStringLiteral("关闭"));

    // The log viewer plugs in later; until then its button does nothing.
    auto *log = console.findChild<QPushButton *>(QStringLiteral("ButtonLog"));
    QVERIFY(log);
    QCOMPARE(log->text(), QStringLiteral("查看系统操作日志"));
    QVERIFY(!log->isEnabled());
    QWidget *openedOver = nullptr;
    // Installing a viewer enables the button. The captured parent shows that clicking opens the
    // viewer over the console itself.
    console.setLogViewer([&](QWidget *parent) { openedOver = parent; });
    QVERIFY(log->isEnabled());
    log->click();
    QCOMPARE(openedOver, &console);
}

// checkIn and checkOut run on a worker thread while the widgets live on the test thread, so the
// list can only change through queued events. QTRY_COMPARE spins the event loop until the list
// matches or the wait times out.
void TestConsole::listFollowsChangesFromOtherThreads()
{
    ClientList clients;
    ShutdownController shutdown(clients, nullptr, 60);
    ScriptedPrompt prompt;
    TLomar console(clients, shutdown, prompt);

    std::thread session([&] {
        clients.checkIn(QStringLiteral("pc1"));
        clients.checkIn(QStringLiteral("pc2"));
        // Checking pc1 in a second time adds no row. The four calls give three entries, in order
        // of first arrival.
        clients.checkIn(QStringLiteral("pc1"));
        clients.checkIn(QStringLiteral("pc3"));
    });
    session.join();
    QTRY_COMPARE(listed(console), (QStringList{QStringLiteral("pc1"), QStringLiteral("pc2"), QStringLiteral("pc3")}));
    // Checked only after QTRY_COMPARE succeeded, so the label has seen the same delivered changes
    // as the list.
    QCOMPARE(labelText(console, "LabelNum"), QStringLiteral("连接客户机数：3 台"));

    std::thread other([&] { clients.checkOut(QStringLiteral("pc2")); });
    other.join();
    QTRY_COMPARE(listed(console), (QStringList{QStringLiteral("pc1"), QStringLiteral("pc3")}));
    QCOMPARE(labelText(console, "LabelNum"), QStringLiteral("连接客户机数：2 台"));
}

// Rows combine how the window is closed (close box, the 关闭 button, Escape) with tray mode and
// whether clients are listed. questions is how many prompts should appear, given a script that
// answers No.
void TestConsole::closing_data()
{
    QTest::addColumn<bool>("hidesOnClose");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("computers");
    QTest::addColumn<bool>("staysVisible");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<int>("questions");

    const QStringList nobody;
    const QStringList one{QStringLiteral("pc1")};
    // In tray mode every way of closing only hides the window. It never asks and never ends the
    // server, even with a client listed.
    QTest::newRow("tray: close box hides") << true << "close" << one << false << false << 0;
    QTest::newRow("tray: 关闭 hides") << true << "button" << one << false << false << 0;
    QTest::newRow("tray: Escape hides") << true << "escape" << one << false << false << 0;
    // Without a tray and with nobody listed, closing ends at once: finished fires and nothing is
    // asked.
    QTest::newRow("no tray, nobody listed: ends") << false << "close" << nobody << true << true << 0;
    // With a client listed the question is asked and answered No, so the window stays visible and
    // nothing ends.
    QTest::newRow("no tray, 关闭 with clients: asks") << false << "button" << one << true << false << 1;
    QTest::newRow("no tray, Escape with clients: asks") << false << "escape" << one << true << false << 1;
}

void TestConsole::closing()
{
    QFETCH(bool, hidesOnClose);
    QFETCH(QString, how);
    QFETCH(QStringList, computers);
    QFETCH(bool, staysVisible);
    QFETCH(bool, ends);
    QFETCH(int, questions);

    ClientList clients;
    for (const QString &computer : computers)
        clients.checkIn(computer);
    ShutdownController shutdown(clients, nullptr, 60);
    QSignalSpy finished(&shutdown, &ShutdownController::finished);
    ScriptedPrompt prompt;
    // A single scripted No. Rows that ask expect exactly one question; a second question would
    // also get false but would fail the count.
    prompt.answers = {false};
    TLomar console(clients, shutdown, prompt);
    console.setHidesOnClose(hidesOnClose);
    console.show();
    // Waits until the window is exposed, so close calls and key events reach a shown window.
    QVERIFY(QTest::qWaitForWindowExposed(&console));

    if (how == u"close")
        console.close();
    else if (how == u"button")
        console.findChild<QPushButton *>(QStringLiteral("ButtonClose"))->click();
    else
        QTest::keyClick(&console, Qt::Key_Escape);

    QCOMPARE(console.isVisible(), staysVisible);
    QCOMPARE(finished.size(), ends ? 1 : 0);
    QCOMPARE(prompt.asked.size(), questions);
    // The client list may be in its shutting-down state only in the row that ends. A No or a hide
    // must leave it as it was.
    QVERIFY(!clients.isShuttingDown() || ends);
}

// With nobody listed, quitServer ends at once without asking and still sets the shutting-down
// state. With clients listed it asks once; only a Yes sets that state and shows the countdown
// notice, and nothing finishes yet.
void TestConsole::quitServer_data()
{
    QTest::addColumn<QStringList>("computers");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("shuttingDown");
    QTest::addColumn<bool>("endsAtOnce");
    QTest::addColumn<bool>("noticeShown");

    const QStringList two{QStringLiteral("pc1"), QStringLiteral("pc2")};
    QTest::newRow("nobody listed: ends without asking") << QStringList{} << QList<bool>{} << false << true << true << false;
    QTest::newRow("clients listed, No: nothing") << two << QList<bool>{false} << true << false << false << false;
    QTest::newRow("clients listed, Yes: flag and notice") << two << QList<bool>{true} << true << true << false << true;
}

void TestConsole::quitServer()
{
    QFETCH(QStringList, computers);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, asks);
    QFETCH(bool, shuttingDown);
    QFETCH(bool, endsAtOnce);
    QFETCH(bool, noticeShown);

    ClientList clients;
    for (const QString &computer : computers)
        clients.checkIn(computer);
    ShutdownController shutdown(clients, nullptr, 60);
    QSignalSpy finished(&shutdown, &ShutdownController::finished);
    ScriptedPrompt prompt;
    prompt.answers = answers;
    TLomar console(clients, shutdown, prompt);

    // Called directly rather than through a button, so each row exercises the quit logic alone.
    console.quitServer();

    QCOMPARE(prompt.asked.size(), asks ? 1 : 0);
    if (asks) {
        QCOMPARE(prompt.asked.first().kind, QStringLiteral("question"));
        QCOMPARE(prompt.asked.first().caption, QStringLiteral("警告"));
        QCOMPARE(prompt.asked.first().text, QuitQuestion);
    }
    QCOMPARE(clients.isShuttingDown(), shuttingDown);
    QCOMPARE(finished.size(), endsAtOnce ? 1 : 0);
    auto *notice = console.findChild<TfrmCloseMessage *>();
    // findChild returns null when no notice exists; the && turns that into false instead of a
    // dereference.
    QCOMPARE(notice && notice->isVisible(), noticeShown);
    if (noticeShown) {
        QVERIFY(notice->isModal());
        // The notice starts from the 60 given to the controller's constructor.
        QCOMPARE(labelText(*notice, "LabelCount"), QStringLiteral("60"));
        // The end of the wait closes it.
        shutdown.endNow();
        // endNow hides the notice with no event processing in between.
        QVERIFY(!notice->isVisible());
    }
}

void TestConsole::quitIsIgnoredWhileShuttingDown()
{
    ClientList clients;
    clients.checkIn(QStringLiteral("pc1"));
    clients.checkIn(QStringLiteral("pc2"));
    ShutdownController shutdown(clients, nullptr, 60);
    QSignalSpy finished(&shutdown, &ShutdownController::finished);
    ScriptedPrompt prompt;
    // Two Yes answers are scripted, yet only one question may be asked. Once the first quit is
    // accepted, later quits are ignored.
    prompt.answers = {true, true};
    TLomar console(clients, shutdown, prompt);

    console.quitServer();
    QCOMPARE(prompt.asked.size(), 1);
    console.quitServer();
    // One client signed off, one still listed: the wait goes on, a quit
    // (which asks nothing when nobody is listed) is still ignored.
    clients.checkOut(QStringLiteral("pc2"));
    // Delivers the queued check-out, so the console sees one client left before the third quit.
    QCoreApplication::sendPostedEvents();
    console.quitServer();
    QCOMPARE(prompt.asked.size(), 1);
    QCOMPARE(finished.size(), 0);
    // Repeated quits must not create a second notice.
    QCOMPARE(console.findChildren<TfrmCloseMessage *>().size(), 1);
    // The last one signed off: the wait ends and the notice with it.
    clients.checkOut(QStringLiteral("pc1"));
    // Spins the event loop until the last check-out ends the wait.
    QTRY_COMPARE(finished.size(), 1);
    // The same single notice is hidden, not replaced.
    QVERIFY(!console.findChild<TfrmCloseMessage *>()->isVisible());
}

void TestConsole::closingNoticeRefusesEveryClose()
{
    // Built on its own with a count of 60. It must resist close(), Escape and reject(); only
    // finish() hides it.
    TfrmCloseMessage notice(60);
    QCOMPARE(notice.windowTitle(), QStringLiteral("提示"));
    QVERIFY(notice.windowFlags().testFlag(Qt::Tool));
    QStringList texts;
    for (const QLabel *label : notice.findChildren<QLabel *>())
        texts << label->text();
    QVERIFY(texts.contains(QStringLiteral("正在等待客户端退出请稍候、、、")));
    QVERIFY(texts.contains(QStringLiteral("秒后服务器将自动关闭！")));
    auto *counter = notice.findChild<QLabel *>(QStringLiteral("LabelCount"));
    QVERIFY(counter);
    QCOMPARE(counter->text(), QStringLiteral("60"));
    // The counter's red comes from its palette's WindowText role.
    QCOMPARE(counter->palette().color(QPalette::WindowText), QColor(Qt::red));

    notice.show();
    QVERIFY(QTest::qWaitForWindowExposed(&notice));
    notice.close();
    QVERIFY(notice.isVisible());
    QTest::keyClick(&notice, Qt::Key_Escape);
    QVERIFY(notice.isVisible());
    notice.reject();
    QVERIFY(notice.isVisible());

    // setRemaining only rewrites the counter text. The notice stays shown until finish.
    notice.setRemaining(59);
    QCOMPARE(counter->text(), QStringLiteral("59"));
    notice.finish();
    QVERIFY(!notice.isVisible());
}

void TestConsole::closingNoticeFollowsTheCountdown()
{
    ClientList clients;
    clients.checkIn(QStringLiteral("pc1"));
    // A count of 3 with 10 ms steps keeps the test short. pc1 stays listed, so only the countdown
    // can end the wait.
    ShutdownController shutdown(clients, nullptr, 3, 10ms);
    QSignalSpy finished(&shutdown, &ShutdownController::finished);
    ScriptedPrompt prompt;
    prompt.answers = {true};
    TLomar console(clients, shutdown, prompt);

    console.quitServer();
    auto *notice = console.findChild<TfrmCloseMessage *>();
    QVERIFY(notice && notice->isVisible());
    QCOMPARE(labelText(*notice, "LabelCount"), QStringLiteral("3"));
    QList<QString> shown;
    // The test expects the label to already hold the new value when this slot runs. So the
    // console's own update must happen earlier within the same signal delivery.
    connect(&shutdown, &ShutdownController::remainingChanged, this,
            [&](int) { shown << labelText(*notice, "LabelCount"); });

    QTRY_COMPARE(finished.size(), 1);
    // Three steps from 3 give 2, 1, 0. The starting 3 is checked before connecting, so it is not
    // recorded.
    QCOMPARE(shown, (QList<QString>{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("0")}));
    QVERIFY(!notice->isVisible());
}

void TestConsole::logViewerWorksOnItsOwnConnection()
{
    // Builds a log database with two entries in a temporary folder, then views it through
    // ConsoleLogSite instead of a server connection.
    QTemporaryDir folder;
    const QString logFile = folder.filePath(QStringLiteral("LogFile.mdb"));
    storage::schema::createLog(logFile);
    {
        // Scoped, so this handle is gone before the site opens the same file.
        auto log = storage::openDatabase(logFile, storage::OpenMode::Existing);
        // Both rows carry today's date, and the viewer is expected to list both when it opens.
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        for (const char *who : {"张三", "李四"}) {
            log->execute(QStringLiteral("insert into LogFile(Time_CZ, Table_CZ, Person, Ting, Computer, Remark)"
                                        "values('%1 08:00:00', '系统功能', '%2', '登陆系统', 'pc', '')")
                             .arg(today, QString::fromUtf8(who)));
        }
    }
    ScriptedPrompt prompt;
    ConsoleLogSite site(logFile, prompt);
    TfrmLogFile viewer(site, site, false);
    QCOMPARE(viewer.grid()->dataSet()->recordCount(), 2);
    QCOMPARE(viewer.grid()->footerText(1), QString());
    // One Yes for the delete confirmation. The second prompt is the information that reports
    // success.
    prompt.answers = {true};
    viewer.deleteShown();
    QCOMPARE(prompt.asked.size(), 2);
    QCOMPARE(prompt.asked[1].text, QStringLiteral("删除成功!"));
    // Queries through the site, so the check sees the file itself rather than the grid.
    QCOMPARE(site.query(QStringLiteral("select * from LogFile")).rows.size(), 0);
}

QTEST_MAIN(TestConsole)
#include "tst_console.moc"
