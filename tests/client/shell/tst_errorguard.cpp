// Failures no screen handled: shown with what the user was doing and why,
// in words the user reads, and the screen left as it was.
#include <QtTest>

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include "clientapplication.h"
#include "clientfixture.h"
#include "errorguard.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"

using namespace Qt::StringLiterals;

// Every test function shares the one fixture made in initTestCase, so init clears what the
// scripted prompt recorded and any answers still queued before each data row.
class TestErrorGuard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void engineTextsReadAsTheUserKnowsThem_data();
    void engineTextsReadAsTheUserKnowsThem();
    void actionIsNamedByWhatWasClicked_data();
    void actionIsNamedByWhatWasClicked();
    void unhandledSaveFailureIsShown_data();
    void unhandledSaveFailureIsShown();

private:
    // Made once in initTestCase and reset in cleanupTestCase, after the guard has been switched
    // off, which is the reverse of the order it was set up in.
    std::unique_ptr<ClientFixture> m_fixture;
};

void TestErrorGuard::initTestCase()
{
    m_fixture = std::make_unique<ClientFixture>();
    QVERIFY(m_fixture->start());
    m_fixture->logInAsAdmin();
    errorguard::setActive(true); // as while the main window is open
}

void TestErrorGuard::cleanupTestCase()
{
    errorguard::setActive(false);
    m_fixture.reset();
}

void TestErrorGuard::init()
{
    // Clearing both lists lets unhandledSaveFailureIsShown require exactly one message from its
    // own click, with no answer left over from an earlier row.
    m_fixture->prompt.messages.clear();
    m_fixture->prompt.answers.clear();
}

void TestErrorGuard::engineTextsReadAsTheUserKnowsThem_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("declared"); // the screen's own meaning of the message, if any
    QTest::addColumn<QString>("shown");
    // A unique failure on YH.YHCODE or T_ZC_FS.N_ID is expected to read as 编号已存在, while one on
    // YH.YHMC gets the general 已有相同的记录.
    QTest::newRow("duplicate code") << "UNIQUE constraint failed: YH.YHCODE" << "" << "编号已存在";
    QTest::newRow("duplicate key") << "UNIQUE constraint failed: T_ZC_FS.N_ID" << "" << "编号已存在";
    QTest::newRow("duplicate other") << "UNIQUE constraint failed: YH.YHMC" << "" << "已有相同的记录";
    // Same message as the row before, but here the screen has declared a meaning, and that meaning
    // replaces the general text.
    QTest::newRow("declared by the screen") << "UNIQUE constraint failed: YH.YHMC" << "该用户名已经被占用"
                                            << "该用户名已经被占用";
    QTest::newRow("locked") << "database is locked" << "" << "数据正被其他用户使用，请稍后再试";
    QTest::newRow("not null") << "NOT NULL constraint failed: T_ZC_SG.N_SG_ID" << "" << "有必须填写的内容为空";
    // A message already in Chinese is expected back unchanged.
    QTest::newRow("server's own Chinese") << "帐套 2 正在使用，不能删除" << "" << "帐套 2 正在使用，不能删除";
}

void TestErrorGuard::engineTextsReadAsTheUserKnowsThem()
{
    QFETCH(QString, message);
    QFETCH(QString, declared);
    QFETCH(QString, shown);
    QDialog screen;
    auto *button = new QPushButton(u"保存"_s, &screen);
    if (!declared.isEmpty())
        errorguard::setMeaning(&screen, message.section(u':', 0, 0) + u':', declared);
    QCOMPARE(errorguard::explain(message, button), shown);
}

void TestErrorGuard::actionIsNamedByWhatWasClicked_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("action");
    QTest::newRow("plain") << "保存" << "保存";
    // Spaces inside the caption are dropped, so "保 存" names the action 保存.
    QTest::newRow("spaced") << "保 存" << "保存";
    // The mnemonic suffix "(&U)" is removed along with its parentheses.
    QTest::newRow("shortcut") << "上传图片(&U)" << "上传图片";
}

void TestErrorGuard::actionIsNamedByWhatWasClicked()
{
    QFETCH(QString, caption);
    QFETCH(QString, action);
    QPushButton push(caption);
    QCOMPARE(errorguard::actionName(&push), action);
    QToolBar bar;
    // The tool bar makes its own tool button for the action, taking the action's text, so the same
    // caption is checked on both kinds of button.
    QAction *tool = bar.addAction(caption);
    QCOMPARE(errorguard::actionName(bar.widgetForAction(tool)), action);
    QCOMPARE(errorguard::actionName(nullptr), QString());
}

void TestErrorGuard::unhandledSaveFailureIsShown_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("shown");
    // Another workstation took the code first.
    QTest::newRow("保存, duplicate code") << "保存"
                                         << "insert into YH (YHCODE, YHMC, YHQX, BZ) values (1, '王五', '', '')"
                                         << "保存失败：编号已存在";
    QTest::newRow("保 存 on a tool bar, duplicate key")
        << "保 存" << "insert into T_DIC_M (N_DIC_MR_ID, N_KEY_FK, N_DIC_INFO) values ('D1', '25', '报废')"
        << "保存失败：编号已存在";
    // An empty expected text marks a row with no Chinese meaning; the test then checks only the
    // prefix and the table name.
    QTest::newRow("删除, the server's own words") << "删除" << "delete from NO_SUCH_TABLE" << "";
}

// A real statement fails on the server inside a button's handler that
// catches nothing, as the rights screen's 保存 did: the user is told what
// failed and why, and the screen stays as it was.
void TestErrorGuard::unhandledSaveFailureIsShown()
{
    QFETCH(QString, button);
    QFETCH(QString, statement);
    QFETCH(QString, shown);
    // On a separate connection, standing for another workstation, D1 is first deleted so the
    // insert succeeds whether or not D1 existed; the tool bar row's insert of D1 then collides
    // with it.
    auto other = m_fixture->server.connectToAccountSet();
    other->exec(u"DataSetProvider1"_s, u"delete from T_DIC_M where N_DIC_MR_ID = 'D1'"_s);
    other->exec(u"DataSetProvider1"_s,
                u"insert into T_DIC_M (N_DIC_MR_ID, N_KEY_FK, N_DIC_INFO) values ('D1', '25', '变卖')"_s);

    QDialog screen;
    auto *typed = new QLineEdit(u"王五"_s, &screen);
    QAbstractButton *save = nullptr;
    bool after = false;
    // after becomes true only if ExecSql returns normally, so QVERIFY(!after) below shows the
    // failure left the handler before its next line.
    const auto write = [&statement, &after] {
        ExecSql(dataModule().ADOQryComm, statement);
        after = true;
    };
    // A caption containing a space goes on a tool bar, as in the row "保 存 on a tool bar".
    if (button.contains(u' ')) {
        auto *bar = new QToolBar(&screen);
        QAction *action = bar->addAction(button);
        connect(action, &QAction::triggered, &screen, write);
        save = qobject_cast<QAbstractButton *>(bar->widgetForAction(action));
    } else {
        auto *push = new QPushButton(button, &screen);
        connect(push, &QPushButton::clicked, &screen, write);
        save = push;
    }
    // The screen is shown first so the later isVisible check proves it stayed open rather than
    // never having been opened.
    screen.show();
    QTest::mouseClick(save, Qt::LeftButton);

    QVERIFY(!after);
    // Exactly one message, captioned 提示. For the 删除 row it must start with "删除失败：" and mention the
    // table.
    QCOMPARE(m_fixture->prompt.messages.size(), 1);
    const ScriptedPrompt::Message told = m_fixture->prompt.messages.last();
    QCOMPARE(told.caption, u"提示"_s);
    if (shown.isEmpty()) {
        // No Chinese meaning known: the server's message, after what failed.
        QVERIFY2(told.text.startsWith(button + u"失败："_s), qPrintable(told.text));
        QVERIFY2(told.text.contains(u"NO_SUCH_TABLE"_s, Qt::CaseInsensitive), qPrintable(told.text));
    } else {
        QCOMPARE(told.text, shown);
    }
    QVERIFY(screen.isVisible());
    // The typed text is checked as well as visibility, to show the screen's input was not reset.
    QCOMPARE(typed->text(), u"王五"_s);
}

int main(int argc, char **argv)
{
    // Failures reach the guard as in the client: through the application.
    ClientApplication app(argc, argv);
    // The test object is created after the ClientApplication, which must exist before qExec runs
    // the tests.
    TestErrorGuard test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_errorguard.moc"
