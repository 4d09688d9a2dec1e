// Start-up, login and the server-address dialog against a real server.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTcpServer>

#include "certificatepins.h"
#include "clientfixture.h"
#include "environment.h"
#include "inifile.h"
#include "loginvalues.h"
#include "serverini.h"
#include "singleinstance.h"
#include "sqlroutines.h"
#include "tfrmipset.h"
#include "tfrmlogin.h"
#include "tfrmlogin_c.h"
#include "tfrmmodpwd.h"

#include <csignal>

// Qt Test fixture for the login, switch-user and server-address dialogs. QtTest runs init before
// each test slot and cleanup after it, so every test gets a fresh ClientFixture. If the fixture's
// start() fails, the QVERIFY in init stops that test.
class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loginSucceedsAndRemembers();
    void refusals_data();
    void refusals();
    void uncheckingRememberRemovesThePassword();
    void accountSetPositionOutOfRange();
    void missingSettingsMeansNoServer();
    void firstConnectionWaitsForAServerStillStarting();
    void firstConnectionGivesUpOnNoServer();
    void cancelChecksOut();
    void noLoginWhileTheServerCloses();
    void everyWayOutOfTheLoginChecksOut_data();
    void everyWayOutOfTheLoginChecksOut();
    void singleInstancePerUser();

    void addressDialogStoresAWorkingServer();
    void addressDialogRefusesAnUnreachableServer();
    void addressDialogResolvesNames();
    void changedCertificateIsRefusedUntilForgotten();
    void siteDefaultServesUsersWithoutTheirOwn_data();
    void siteDefaultServesUsersWithoutTheirOwn();
    void addressDialogKeepsThePortAndSaysWhereItWentWrong();

    void switchUserSucceeds();
    void switchUserRefusals_data();
    void switchUserRefusals();

    void defaultPasswordIsReplacedAtSignIn_data();
    void defaultPasswordIsReplacedAtSignIn();
    void switchToADefaultPasswordAsksForANewOne_data();
    void switchToADefaultPasswordAsksForANewOne();

private:
    // Owned here and replaced for each test. Tests reach the server, the settings path and the
    // recorded prompts through it.
    std::unique_ptr<ClientFixture> m_fixture;
    // Builds a new IniFile over the fixture's settings path on every call, so each read sees what
    // the code under test wrote since the last one.
    IniFile ini() const { return IniFile(m_fixture->iniPath); }
    // Counts the LogFile rows whose Ting column equals action, on a connection of its own to the
    // account set. The action is spliced into the SQL as text.
    int logRows(const QString &action);
    // User 2 of account set 1, "张三", with the default password.
    void addUserWithDefaultPassword();
    // Signs in to account set "1" on a separate connection and returns the call's result as a
    // bool. Tests use it to learn which password the server accepts now.
    bool signsIn(const QString &user, const QString &password);
    // Answers the new-password dialog `owner` opens: each of `passwords`
    // typed into both boxes and confirmed in turn, then "取消" if it is
    // still open. `asked` counts the dialogs seen.
    void onNewPasswordDialog(QWidget *owner, const QStringList &passwords, int *asked);
};

void TestLogin::addUserWithDefaultPassword()
{
    // An admin connection to the account set inserts user 2 with rights '0101', then sets the
    // password through SetUserPassword rather than in the row itself.
    auto admin = m_fixture->server.connectToAccountSet();
    admin->exec(QStringLiteral("DataSetProvider1"),
                QStringLiteral("insert into YH (YHCODE, YHMC, YHQX, BZ) values (2, '张三', '0101', '')"));
    admin->call(QStringLiteral("SetUserPassword"), {QStringLiteral("2"), QStringLiteral("407259")});
}

bool TestLogin::signsIn(const QString &user, const QString &password)
{
    auto client = m_fixture->server.connect();
    return client->call(QStringLiteral("SignIn"), {QStringLiteral("1"), user, password}).toBool();
}

void TestLogin::onNewPasswordDialog(QWidget *owner, const QStringList &passwords, int *asked)
{
    *asked = 0;
    // A zero-delay timer fires on the next pass of an event loop. That pass happens inside the
    // modal new-password dialog that confirm() opens, which is why callers arm this before
    // confirm(). With owner as the context, the callback is dropped if owner is destroyed first.
    // The asked pointer must outlive the event.
    QTimer::singleShot(0, owner, [owner, passwords, asked] {
        auto *dialog = owner->findChild<TfrmModPwd *>();
        // If no visible TfrmModPwd exists when the timer fires, nothing is counted, and callers
        // that expect a count of 1 fail.
        if (!dialog || !dialog->isVisible())
            return;
        ++*asked;
        for (const QString &password : passwords) {
            dialog->newPassword()->setText(password);
            dialog->confirmPassword()->setText(password);
            dialog->okButton()->click();
            // An accepted password hides the dialog. A refused one, such as the default password
            // typed again, leaves it open, and the next password in the list is tried.
            if (!dialog->isVisible())
                return;
        }
        // An empty list reaches this at once, which is how the "cancelled" rows decline to set a
        // new password.
        dialog->reject();
    });
}

void TestLogin::init()
{
    m_fixture = std::make_unique<ClientFixture>();
    QVERIFY(m_fixture->start());
}

void TestLogin::cleanup()
{
    // Destroys this test's fixture before the next init creates another.
    m_fixture.reset();
}

int TestLogin::logRows(const QString &action)
{
    auto client = m_fixture->server.connectToAccountSet();
    // count(*) yields one row with one cell, so first().first() is the count itself.
    return client->open(QStringLiteral("DataSetProviderLogFile"),
                        QStringLiteral("select count(*) from LogFile where Ting = '%1'").arg(action))
        .rows.first().first().toInt();
}

void TestLogin::loginSucceedsAndRemembers()
{
    TfrmLogin login;
    // Ready means the server answered and the account-set list was filled. Here it holds just the
    // one set, shown as "1.基础帐套".
    QCOMPARE(login.connectToServer(), TfrmLogin::Setup::Ready);
    QCOMPARE(login.accountSets()->count(), 1);
    QCOMPARE(login.accountSets()->currentText(), QStringLiteral("1.基础帐套"));

    login.userName()->setText(QStringLiteral("ADMIN")); // user names compare without letter case
    login.password()->setText(QStringLiteral("407259"));
    login.rememberPassword()->setChecked(true);
    // The default password is replaced first; the new one is remembered.
    int asked = 0;
    // Must be armed before confirm(), because confirm() blocks in the new-password dialog until it
    // is answered.
    onNewPasswordDialog(&login, {QStringLiteral("s3cret")}, &asked);
    login.confirm();
    QCOMPARE(asked, 1);

    QCOMPARE(login.result(), int(QDialog::Accepted));
    // The only prompt is the success message. It names "admin" in lower case although "ADMIN" was
    // typed.
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("用户admin的密码成功修改!")});
    const LoginValues &values = loginValues();
    QCOMPARE(values.CurZtNo, QStringLiteral("1"));
    QCOMPARE(values.CurZtText, QStringLiteral("1.基础帐套"));
    // The stored name is "admin" while the settings keep "ADMIN" as typed, so the login values
    // take the name from the matched user record.
    QCOMPARE(values.CurUserName, QStringLiteral("admin"));
    QCOMPARE(values.CurUserCode, QStringLiteral("1"));
    // Admin's rights string is 110 characters of '1'.
    QCOMPARE(values.CurUserRights, QString(110, u'1'));
    QCOMPARE(values.LocalComputer, QStringLiteral("test-pc"));
    QCOMPARE(ini().value(QStringLiteral("USER"), QStringLiteral("ID")), QStringLiteral("ADMIN"));
    // data/id holds the combo index, 0 here, not the account-set number "1". switchUserSucceeds
    // stores "1" for the set numbered 2.
    QCOMPARE(ini().value(QStringLiteral("data"), QStringLiteral("id")), QStringLiteral("0"));
    // The remembered password is the replacement s3cret, not the 407259 that was typed.
    QCOMPARE(ini().value(QStringLiteral("RememberPassword"), QStringLiteral("Password")), QStringLiteral("s3cret"));
    QCOMPARE(values.CurPassword, QStringLiteral("s3cret"));

    // From now on the connection serves the account set itself.
    QVERIFY(dataModule().SocketConnection1.open(QStringLiteral("DataSetProvider1"), QStringLiteral("select * from YH")).rows.size() == 1);
    // The test server's own connections sign in with the default password.
    dataModule().SocketConnection1.call(QStringLiteral("ChangePassword"), {QStringLiteral("s3cret"), QStringLiteral("407259")});
    // Exactly one sign-in row is logged for the whole exchange, password change included.
    QCOMPARE(logRows(QStringLiteral("登陆系统")), 1);
}

void TestLogin::refusals_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    // accountSet is the combo index to select. -1 leaves none selected, and 1 is the set that
    // refusals() inserts without a data file.
    QTest::addColumn<int>("accountSet");
    QTest::addColumn<QString>("message");
    QTest::newRow("no account set") << "admin" << "407259" << -1 << "请选择帐套！";
    QTest::newRow("no user name") << "" << "407259" << 0 << "请输入用户名！";
    QTest::newRow("no password") << "admin" << "" << 0 << "请输入密码！";
    QTest::newRow("wrong password") << "admin" << "407258" << 0 << "用户名或密码有误，请确认！";
    // The blank is not trimmed, so the password no longer matches.
    QTest::newRow("password with a trailing blank") << "admin" << "407259 " << 0 << "用户名或密码有误，请确认！";
    // A quote-laden name and password must be refused like any other wrong credentials.
    QTest::newRow("quote in the user name") << "x' or '1'='1" << "x' or '1'='1" << 0 << "用户名或密码有误，请确认！";
    QTest::newRow("account set without file") << "admin" << "407259" << 1 << "该帐套无效，缺少数据文件！";
}

void TestLogin::refusals()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, accountSet);
    QFETCH(QString, message);
    {
        auto admin = m_fixture->server.connectToAccountSet();
        // ConnectZT0 is called before the ZT table is written. Set 2 is only inserted and never
        // created, so it has no data file.
        admin->call(QStringLiteral("ConnectZT0"));
        admin->exec(QStringLiteral("DataSetProviderSetZT"), QStringLiteral("insert into ZT (ZTBH, ZTMC, BZ, CJSJ) values (2, '无文件', '', '2026-01-01')"));
    }
    TfrmLogin login;
    QCOMPARE(login.connectToServer(), TfrmLogin::Setup::Ready);
    login.accountSets()->setCurrentIndex(accountSet);
    login.userName()->setText(user);
    login.password()->setText(password);
    login.confirm();

    // Every row is refused, with exactly one prompt captioned "提示".
    QCOMPARE(login.result(), int(QDialog::Rejected));
    QCOMPARE(m_fixture->prompt.texts(), QStringList{message});
    QCOMPARE(m_fixture->prompt.messages.first().caption, QStringLiteral("提示"));
    // Only the wrong-credentials refusal clears the password box.
    if (message == u"用户名或密码有误，请确认！")
        QVERIFY(login.password()->text().isEmpty());
    // No user was signed in, and no sign-in row is logged.
    QVERIFY(loginValues().CurUserName.isEmpty());
    QCOMPARE(logRows(QStringLiteral("登陆系统")), 0);
}

void TestLogin::uncheckingRememberRemovesThePassword()
{
    IniFile settings = ini();
    // Seeds a remembered password and user name, as an earlier login that remembered them would
    // have left.
    settings.setValue(QStringLiteral("RememberPassword"), QStringLiteral("Password"), QStringLiteral("407259"));
    settings.setValue(QStringLiteral("user"), QStringLiteral("id"), QStringLiteral("admin"));
    TfrmLogin login;
    QCOMPARE(login.connectToServer(), TfrmLogin::Setup::Ready);
    // A stored password makes the remember box start checked and fills both fields.
    QVERIFY(login.rememberPassword()->isChecked());
    QCOMPARE(login.userName()->text(), QStringLiteral("admin"));
    QCOMPARE(login.password()->text(), QStringLiteral("407259"));

    login.rememberPassword()->setChecked(false);
    int asked = 0;
    onNewPasswordDialog(&login, {QStringLiteral("s3cret")}, &asked); // the default one is replaced first
    login.confirm();
    QCOMPARE(asked, 1);
    QCOMPARE(login.result(), int(QDialog::Accepted));
    // Passing "absent" as the default tells a removed key apart from an empty one.
    QCOMPARE(ini().value(QStringLiteral("RememberPassword"), QStringLiteral("Password"), QStringLiteral("absent")),
             QStringLiteral("absent"));
    // The server address in the settings is left as the fixture wrote it.
    QCOMPARE(ini().value(QStringLiteral("server"), QStringLiteral("IP")), QStringLiteral("127.0.0.1"));
}

void TestLogin::accountSetPositionOutOfRange()
{
    // Position 3 lies past the only listed set (index 0), so nothing is selected rather than
    // falling back to the first set.
    ini().setValue(QStringLiteral("data"), QStringLiteral("id"), QStringLiteral("3"));
    TfrmLogin login;
    QCOMPARE(login.connectToServer(), TfrmLogin::Setup::Ready);
    QCOMPARE(login.accountSets()->currentIndex(), -1);
    login.userName()->setText(QStringLiteral("admin"));
    login.password()->setText(QStringLiteral("407259"));
    login.confirm();
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("请选择帐套！")});
}

void TestLogin::missingSettingsMeansNoServer()
{
    // Without the settings file there is no server address. connectToServer returns NoServer
    // without any prompt and leaves the choice to its caller.
    QFile::remove(m_fixture->iniPath);
    TfrmLogin login;
    QCOMPARE(login.connectToServer(), TfrmLogin::Setup::NoServer);
    QVERIFY(m_fixture->prompt.messages.isEmpty());
}

void TestLogin::firstConnectionWaitsForAServerStillStarting()
{
    // The workstation's server is started a moment after the client begins
    // to connect, as when both start together and the server's first start
    // is slow.
    QTcpServer probe;
    // Listening without a port lets the system pick a free one. Closing releases it for the server
    // started later.
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    QFile ini(m_fixture->iniPath);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // A settings file with only a [server] section pointing at that still-empty port.
    ini.write(QStringLiteral("[server]\nIP=127.0.0.1\nport=%1\n").arg(port).toUtf8());
    ini.close();
    TestServer late;
    bool started = false;
    bool waitCursorShown = false;
    // Fires after 600 ms, while connectToServer is still retrying. It only runs because the
    // retries keep the event loop turning. It records whether the wait cursor is up, then starts
    // the server on the chosen port.
    QTimer::singleShot(600, [&] {
        waitCursorShown = QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
        started = late.start({QStringLiteral("--port"), QString::number(port)});
    });
    TfrmLogin login;
    QCOMPARE(login.connectToServer(), TfrmLogin::Setup::Ready);
    QVERIFY(started);
    QCOMPARE(late.port(), port);
    QVERIFY(waitCursorShown);
    // The override cursor is removed once the connection succeeds.
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(login.accountSets()->currentText(), QStringLiteral("1.基础帐套"));
    QVERIFY(m_fixture->prompt.messages.isEmpty());
    // Checks out of the late server before both go out of scope.
    login.signOff();
}

void TestLogin::firstConnectionGivesUpOnNoServer()
{
    // Nothing ever answers: after its patience the address dialog's turn.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    // Only the port changes; the address stays the fixture's.
    IniFile(m_fixture->iniPath).setValue(QStringLiteral("server"), QStringLiteral("port"), QString::number(port));
    TfrmLogin login;
    QElapsedTimer waited;
    waited.start();
    // The patience is passed explicitly. Nothing listens, so the call returns NoServer only after
    // at least that long, with the cursor restored and no prompt.
    QCOMPARE(login.connectToServer(std::chrono::milliseconds(1500)), TfrmLogin::Setup::NoServer);
    QVERIFY(waited.elapsed() >= 1500);
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(m_fixture->prompt.messages.isEmpty());
}

void TestLogin::cancelChecksOut()
{
    TfrmLogin login;
    QCOMPARE(login.connectToServer(), TfrmLogin::Setup::Ready);
    login.cancel();
    QCOMPARE(login.result(), int(QDialog::Rejected));
    // Cancelling rejects the dialog and logs no sign-in.
    QCOMPARE(logRows(QStringLiteral("登陆系统")), 0);
}

void TestLogin::noLoginWhileTheServerCloses()
{
    // The fixture's server is stopped (exit code 0) and restarted to wait up to 30 for checked-in
    // workstations. The restart may pick another port, so the settings are updated.
    QVERIFY(m_fixture->server.terminate() == 0);
    QVERIFY(m_fixture->server.start({QStringLiteral("--shutdown-wait"), QStringLiteral("30")}));
    ini().setValue(QStringLiteral("server"), QStringLiteral("port"), QString::number(m_fixture->server.port()));
    TfrmLogin login;
    QCOMPARE(login.connectToServer(), TfrmLogin::Setup::Ready); // checked in: the server will wait
    // SIGTERM starts the shutdown. QTRY_VERIFY polls fresh connections until IsTimeOver reports
    // that the server is closing.
    m_fixture->server.sendSignal(SIGTERM);
    QTRY_VERIFY(m_fixture->server.connect()->call(QStringLiteral("IsTimeOver")).toBool());

    login.userName()->setText(QStringLiteral("admin"));
    login.password()->setText(QStringLiteral("407259"));
    login.confirm();
    // The result is the dialog's own EndProgram code rather than Rejected, and the warning prompt
    // is the only message.
    QCOMPARE(login.result(), TfrmLogin::EndProgram);
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("服务器即将关闭,请勿进入系统!")});
    QCOMPARE(m_fixture->prompt.messages.first().caption, QStringLiteral("警告"));
    // Ends the server without waiting out its shutdown wait.
    m_fixture->server.kill();
}

void TestLogin::everyWayOutOfTheLoginChecksOut_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("取消") << "cancel";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("close box") << "close";
    QTest::newRow("ended from outside") << "signOff";
}

// A closing server waits for the workstations still checked in; one that
// has checked out lets it end at once.
void TestLogin::everyWayOutOfTheLoginChecksOut()
{
    QFETCH(QString, way);
    QVERIFY(m_fixture->server.terminate() == 0);
    QVERIFY(m_fixture->server.start({QStringLiteral("--shutdown-wait"), QStringLiteral("30")}));
    ini().setValue(QStringLiteral("server"), QStringLiteral("port"), QString::number(m_fixture->server.port()));
    TfrmLogin login;
    QCOMPARE(login.connectToServer(), TfrmLogin::Setup::Ready);
    // Shown so that Escape and the close box act on a visible window.
    login.show();

    if (way == u"cancel")
        login.cancel();
    else if (way == u"escape")
        QTest::keyClick(&login, Qt::Key_Escape);
    else if (way == u"close")
        login.close();
    else
        login.signOff(); // what start-up does when the dialog's loop was ended
    // Every way but signOff must hide the dialog; signOff leaves it as it was.
    QVERIFY(!login.isVisible() || way == u"signOff");

    m_fixture->server.sendSignal(SIGTERM);
    // Having checked out, the workstation must not hold the server up. It has to exit within 15 s,
    // and its output must never say it was waiting. On failure the output is printed.
    QVERIFY(m_fixture->server.waitForExit(15000));
    QVERIFY2(!m_fixture->server.output().contains(QStringLiteral("shutdown: waiting")), qPrintable(m_fixture->server.output()));
}

void TestLogin::singleInstancePerUser()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("assetclient.lock"));
    // Two holders of the same lock path in one process: the second tryLock fails while the first
    // holds the lock. The temporary directory is removed when the test ends.
    SingleInstance first(path);
    QVERIFY(first.tryLock());
    SingleInstance second(path);
    QVERIFY(!second.tryLock());
}

void TestLogin::addressDialogStoresAWorkingServer()
{
    // Both fields empty: this workstation is the server.
    environment::setComputerName([] { return QStringLiteral("127.0.0.1"); });
    TFrmIpSet dialog;
    dialog.computerName()->clear();
    dialog.ipAddress()->clear();
    dialog.confirm();

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("设置成功，重启后生效！")});
    QCOMPARE(ini().value(QStringLiteral("server"), QStringLiteral("computer")), QStringLiteral("127.0.0.1"));
    // Storing by name removes the IP key, while the port stays the fixture server's.
    QCOMPARE(ini().value(QStringLiteral("server"), QStringLiteral("IP"), QStringLiteral("absent")), QStringLiteral("absent"));
    QCOMPARE(ini().value(QStringLiteral("server"), QStringLiteral("port")), QString::number(m_fixture->server.port()));
}

void TestLogin::addressDialogRefusesAnUnreachableServer()
{
    ini().setValue(QStringLiteral("server"), QStringLiteral("port"), QStringLiteral("1")); // nothing listens there
    TFrmIpSet dialog;
    // Choosing by address makes the name box read-only and the address box editable.
    dialog.byAddress()->setChecked(true);
    dialog.ipAddress()->setText(QStringLiteral("127.0.0.1"));
    QVERIFY(dialog.computerName()->isReadOnly());
    QVERIFY(!dialog.ipAddress()->isReadOnly());
    dialog.confirm();

    // The test connection to port 1 fails, so the dialog is rejected and no computer key is
    // written.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("数据库连接有误,请重新连接!")});
    QCOMPARE(ini().value(QStringLiteral("server"), QStringLiteral("IP")), QStringLiteral("127.0.0.1"));
    QCOMPARE(ini().value(QStringLiteral("server"), QStringLiteral("computer"), QStringLiteral("absent")), QStringLiteral("absent"));
}

void TestLogin::addressDialogResolvesNames()
{
    TFrmIpSet dialog;
    dialog.computerName()->setText(QStringLiteral("localhost"));
    // The address box is filled asynchronously after the name changes, so QTRY_COMPARE polls.
    QTRY_COMPARE(dialog.ipAddress()->text(), QStringLiteral("127.0.0.1"));
    dialog.computerName()->setText(QStringLiteral("no-such-host.invalid"));
    // An unresolvable name clears the box. The longer 10 s timeout allows for a slow failed
    // lookup.
    QTRY_COMPARE_WITH_TIMEOUT(dialog.ipAddress()->text(), QString(), 10000);
}

void TestLogin::changedCertificateIsRefusedUntilForgotten()
{
    TestServer &server = m_fixture->server;
    const quint16 port = server.port();
    const QString first = server.certificateFingerprint();
    {
        TfrmLogin login;
        QCOMPARE(login.connectToServer(), TfrmLogin::Setup::Ready);
    }
    QCOMPARE(CertificatePins::ofThisWorkstation().pinned(QStringLiteral("127.0.0.1"), port), first);

    // Another certificate at the same address, as a server standing in would present.
    QCOMPARE(server.terminate(), 0);
    // With its certificate and key removed, the restarted server presents a different fingerprint,
    // checked next.
    QVERIFY(QFile::remove(server.root() + QStringLiteral("/server.crt")));
    QVERIFY(QFile::remove(server.root() + QStringLiteral("/server.key")));
    QVERIFY(server.start({QStringLiteral("--port"), QString::number(port)}));
    const QString second = server.certificateFingerprint();
    QVERIFY(second != first);
    {
        TfrmLogin login;
        // The pinned fingerprint no longer matches, so the connection is refused. There is exactly
        // one prompt, naming both fingerprints, and the pin is kept.
        QCOMPARE(login.connectToServer(), TfrmLogin::Setup::NoServer);
    }
    QCOMPARE(m_fixture->prompt.messages.size(), 1);
    QVERIFY(m_fixture->prompt.lastText().contains(first));
    QVERIFY(m_fixture->prompt.lastText().contains(second));
    QCOMPARE(CertificatePins::ofThisWorkstation().pinned(QStringLiteral("127.0.0.1"), port), first);

    // 数据库连接设置 shows the trusted certificate and forgets it on request.
    TFrmIpSet dialog;
    QVERIFY(dialog.fingerprint()->text().contains(first));
    // Queues the Yes answer to the confirmation that forgetCertificate asks for.
    m_fixture->prompt.answers = {QMessageBox::Yes};
    dialog.forgetCertificate();
    QVERIFY(!dialog.fingerprint()->text().contains(first));
    {
        TfrmLogin login;
        // With the pin forgotten, the next connection succeeds and pins the second fingerprint.
        QCOMPARE(login.connectToServer(), TfrmLogin::Setup::Ready);
    }
    QCOMPARE(CertificatePins::ofThisWorkstation().pinned(QStringLiteral("127.0.0.1"), port), second);
}

void TestLogin::siteDefaultServesUsersWithoutTheirOwn_data()
{
    // own is the user's settings file, empty meaning no file; its %1 becomes the server port.
    // fromSite says whether the site file's server is expected to serve.
    QTest::addColumn<QByteArray>("own");
    QTest::addColumn<bool>("fromSite");
    // A user who started the client once has window sizes but no server.
    QTest::newRow("own settings name no server") << QByteArray("[windows]\nTfrmGDZCDengJi=800x600\n") << true;
    QTest::newRow("no own settings") << QByteArray() << true;
    // The site's port does not count for a server the user chose himself.
    QTest::newRow("own settings name the server") << QByteArray("[server]\nIP=127.0.0.1\nport=%1\n") << false;
}

void TestLogin::siteDefaultServesUsersWithoutTheirOwn()
{
    QFETCH(QByteArray, own);
    QFETCH(bool, fromSite);
    const QString port = QString::number(m_fixture->server.port());
    // Each row starts without a user settings file.
    QFile::remove(m_fixture->iniPath);
    if (!own.isEmpty()) {
        QFile file(m_fixture->iniPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QString::fromUtf8(own).replace(QStringLiteral("%1"), port).toUtf8());
    }
    QFile site(m_fixture->sitePath());
    QVERIFY(site.open(QIODevice::WriteOnly));
    // As the packaged file reads once an administrator filled it in.
    site.write(QStringLiteral("# site-wide default\n[server]\nIP=%1\n#computer=assets-server\nport=%2\nnotifyport=7999\n")
                   .arg(fromSite ? QStringLiteral("127.0.0.1") : QStringLiteral("127.0.0.3"), fromSite ? port : QStringLiteral("1"))
                   .toUtf8());
    site.close();

    {
        TfrmLogin login;
        QCOMPARE(login.connectToServer(), TfrmLogin::Setup::Ready);
    }
    QCOMPARE(loginValues().ServerAddress, QStringLiteral("127.0.0.1"));
    // The notification port comes from the site file, 7999, only when its server is used;
    // otherwise it is DefaultNotifyPort.
    QCOMPARE(notifyPort(), fromSite ? quint16(7999) : DefaultNotifyPort);

    // 数据库连接设置 says where the setting comes from and where it goes,
    // and stores the user's own with the port and notification port.
    TFrmIpSet dialog;
    QCOMPARE(dialog.port()->value(), int(m_fixture->server.port()));
    QVERIFY(dialog.location()->text().contains(m_fixture->iniPath));
    // The location text names the site file only when its setting is the one in effect.
    QCOMPARE(dialog.location()->text().contains(m_fixture->sitePath()), fromSite);
    dialog.byAddress()->setChecked(true);
    dialog.ipAddress()->setText(QStringLiteral("127.0.0.1"));
    dialog.confirm();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(ini().value(QStringLiteral("server"), QStringLiteral("IP")), QStringLiteral("127.0.0.1"));
    QCOMPARE(ini().value(QStringLiteral("server"), QStringLiteral("port")), port);
    // notifyport is copied into the user's file only when it came from the site file; in the other
    // row the key stays empty.
    QCOMPARE(ini().value(QStringLiteral("server"), QStringLiteral("notifyport")), fromSite ? QStringLiteral("7999") : QString());
    // The site's file is never written.
    QVERIFY(!IniFile(m_fixture->sitePath()).value(QStringLiteral("server"), QStringLiteral("IP")).isEmpty());
    QCOMPARE(IniFile(m_fixture->sitePath()).value(QStringLiteral("server"), QStringLiteral("notifyport")), QStringLiteral("7999"));
}

void TestLogin::addressDialogKeepsThePortAndSaysWhereItWentWrong()
{
    // The dialog's port is the one tested and stored.
    ini().setValue(QStringLiteral("server"), QStringLiteral("port"), QStringLiteral("1")); // nothing listens there
    TFrmIpSet dialog;
    // The port box starts from the settings, here 1.
    QCOMPARE(dialog.port()->value(), 1);
    QCOMPARE(dialog.location()->text(), QStringLiteral("设置保存在：") + m_fixture->iniPath);
    dialog.byAddress()->setChecked(true);
    dialog.ipAddress()->setText(QStringLiteral("127.0.0.1"));
    // The port is changed in the dialog, so the stored value must be this one and not the 1 it
    // started with.
    dialog.port()->setValue(m_fixture->server.port());
    // A settings file that cannot be written: a folder in its place.
    QVERIFY(QFile::remove(m_fixture->iniPath));
    // A directory in place of the settings file makes the write fail. The dialog is rejected with
    // a message naming the path.
    QVERIFY(QDir().mkpath(m_fixture->iniPath));
    dialog.confirm();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("设置保存失败：无法写入 ") + m_fixture->iniPath});
    QVERIFY(QDir(m_fixture->iniPath).removeRecursively());
    // The same dialog, confirmed again once the directory is gone, succeeds and stores the
    // dialog's port.
    dialog.confirm();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(ini().value(QStringLiteral("server"), QStringLiteral("port")), QString::number(m_fixture->server.port()));
}

void TestLogin::switchUserSucceeds()
{
    // Switching user needs a signed-in session; admin is signed in on set 1.
    m_fixture->logInAsAdmin();
    auto admin = m_fixture->server.connectToAccountSet();
    admin->call(QStringLiteral("ConnectZT0"));
    admin->exec(QStringLiteral("DataSetProviderSetZT"), QStringLiteral("insert into ZT (ZTBH, ZTMC, BZ, CJSJ) values (2, '分公司', '', '2026-01-01')"));
    // Unlike the set inserted in refusals, CreateZT gives set 2 its data, so it can be chosen.
    admin->call(QStringLiteral("CreateZT"), {QStringLiteral("2")});
    admin = m_fixture->server.connectToAccountSet(QStringLiteral("2"));
    admin->exec(QStringLiteral("DataSetProvider1"),
                QStringLiteral("insert into YH (YHCODE, YHMC, YHQX, BZ) values (2, '张三', '0101', '')"));
    // In set 2, user 张三 is given the password abc.
    admin->call(QStringLiteral("SetUserPassword"), {QStringLiteral("2"), QStringLiteral("abc")});

    TfrmLogin_c dialog;
    QSignalSpy changed(&dialog, &TfrmLogin_c::currentUserChanged);
    // load() fills the list with both sets; index 1 is set 2.
    QVERIFY(dialog.load());
    QCOMPARE(dialog.accountSets()->count(), 2);
    dialog.accountSets()->setCurrentIndex(1);
    dialog.userName()->setText(QStringLiteral("张三"));
    dialog.password()->setText(QStringLiteral("abc"));
    dialog.confirm();

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The change is announced exactly once.
    QCOMPARE(changed.count(), 1);
    const LoginValues &values = loginValues();
    QCOMPARE(values.CurZtNo, QStringLiteral("2"));
    QCOMPARE(values.CurZtText, QStringLiteral("2.分公司"));
    QCOMPARE(values.CurUserName, QStringLiteral("张三"));
    QCOMPARE(values.CurUserCode, QStringLiteral("2"));
    // Rights "0101" are padded with '0' to 110 characters.
    QCOMPARE(values.CurUserRights, QStringLiteral("0101") + QString(106, u'0'));
    // "1" is the combo index of the chosen set, not its number.
    QCOMPARE(ini().value(QStringLiteral("data"), QStringLiteral("id")), QStringLiteral("1"));
    QCOMPARE(logRows(QStringLiteral("切换用户")), 1);
    // The connection now serves the new account set.
    QCOMPARE(dataModule().SocketConnection1.open(QStringLiteral("DataSetProvider1"), QStringLiteral("select count(*) from YH")).rows.first().first().toInt(), 2);
}

void TestLogin::switchUserRefusals_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("accountSet");
    QTest::addColumn<QString>("message");
    // "twin" names two users with the same password, and the ambiguity is refused rather than
    // resolved. Index 1 is set 3, inserted without creating it. This dialog's no-selection message
    // differs from TfrmLogin's.
    QTest::newRow("wrong password") << "admin" << "x" << 0 << "用户名或密码有误，请确认！";
    QTest::newRow("two users with the same name and password") << "twin" << "407259" << 0 << "用户名或密码有误，请确认！";
    QTest::newRow("account set file deleted") << "admin" << "407259" << 1 << "该帐套无效，缺少数据文件！";
    QTest::newRow("no account set") << "admin" << "407259" << -1 << "请选择帐套名！";
}

void TestLogin::switchUserRefusals()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, accountSet);
    QFETCH(QString, message);
    m_fixture->logInAsAdmin();
    {
        auto admin = m_fixture->server.connectToAccountSet();
        admin->call(QStringLiteral("ConnectZT0"));
        admin->exec(QStringLiteral("DataSetProviderSetZT"), QStringLiteral("insert into ZT (ZTBH, ZTMC, BZ, CJSJ) values (3, '已删除', '', '2026-01-01')"));
        // Users 5 and 6 share the name twin and the password 407259.
        for (int code : {5, 6}) {
            admin->exec(QStringLiteral("DataSetProvider1"),
                        QStringLiteral("insert into YH (YHCODE, YHMC, YHQX, BZ) values (%1, 'twin', '', '')").arg(code));
            admin->call(QStringLiteral("SetUserPassword"), {QString::number(code), QStringLiteral("407259")});
        }
    }
    TfrmLogin_c dialog;
    QVERIFY(dialog.load());
    dialog.accountSets()->setCurrentIndex(accountSet);
    dialog.userName()->setText(user);
    dialog.password()->setText(password);
    dialog.confirm();

    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(m_fixture->prompt.texts(), QStringList{message});
    // A refused switch keeps admin on set 1.
    QCOMPARE(loginValues().CurUserName, QStringLiteral("admin"));
    QCOMPARE(loginValues().CurZtNo, QStringLiteral("1"));
    // Back on the account set in use.
    QCOMPARE(dataModule().SocketConnection1.open(QStringLiteral("DataSetProvider1"), QStringLiteral("select count(*) from YH")).rows.first().first().toInt(), 3);
}

void TestLogin::defaultPasswordIsReplacedAtSignIn_data()
{
    // The "the default again" row types 407259 first, which is refused with its own message, and
    // then n3w, which is accepted.
    QTest::addColumn<QStringList>("typed"); // new passwords typed in turn; "取消" after the last
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("password"); // the one that signs in afterwards
    QTest::newRow("replaced") << QStringList{"n3w"} << QStringList{"用户张三的密码成功修改!"} << "n3w";
    QTest::newRow("cancelled") << QStringList() << QStringList() << "407259";
    QTest::newRow("the default again")
        << QStringList{"407259", "n3w"} << QStringList{"新密码不能是默认密码，请重新输入!", "用户张三的密码成功修改!"} << "n3w";
}

// Everyone reads the default password at the login: a user who still has
// it sets his own before the main window opens, or does not get in.
void TestLogin::defaultPasswordIsReplacedAtSignIn()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, messages);
    QFETCH(QString, password);
    addUserWithDefaultPassword();
    TfrmLogin login;
    QCOMPARE(login.connectToServer(), TfrmLogin::Setup::Ready);
    login.userName()->setText(QStringLiteral("张三"));
    login.password()->setText(QStringLiteral("407259"));
    // With remember checked, a replaced password must be what gets stored.
    login.rememberPassword()->setChecked(true);
    int asked = 0;
    onNewPasswordDialog(&login, typed, &asked);
    login.confirm();

    // The new-password dialog opens once in every row.
    QCOMPARE(asked, 1);
    QCOMPARE(m_fixture->prompt.texts(), messages);
    // Only the "cancelled" row keeps 407259, the default; the others replace it.
    const bool replaced = password != u"407259";
    QCOMPARE(login.result(), replaced ? int(QDialog::Accepted) : int(QDialog::Rejected));
    // After a cancel the default password still works; after a replacement the new one does.
    QVERIFY(signsIn(QStringLiteral("张三"), password));
    QCOMPARE(logRows(QStringLiteral("登陆系统")), replaced ? 1 : 0);
    if (replaced) {
        QVERIFY(!signsIn(QStringLiteral("张三"), QStringLiteral("407259")));
        QCOMPARE(ini().value(QStringLiteral("RememberPassword"), QStringLiteral("Password")), password);
        QCOMPARE(loginValues().CurPassword, password);
        return;
    }
    // Not in; the login stays for another try.
    QVERIFY(login.password()->text().isEmpty());
    login.password()->setText(QStringLiteral("407259"));
    // Re-armed for the second confirm(). The helper resets asked, so the count below covers only
    // this dialog.
    onNewPasswordDialog(&login, {QStringLiteral("later")}, &asked);
    login.confirm();
    QCOMPARE(asked, 1);
    QCOMPARE(login.result(), int(QDialog::Accepted));
    QVERIFY(signsIn(QStringLiteral("张三"), QStringLiteral("later")));
}

void TestLogin::switchToADefaultPasswordAsksForANewOne_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("replaced") << true;
    QTest::newRow("cancelled") << false;
}

void TestLogin::switchToADefaultPasswordAsksForANewOne()
{
    QFETCH(bool, replace);
    // The switch-user dialog changes an existing session, so admin signs in first.
    m_fixture->logInAsAdmin();
    addUserWithDefaultPassword();
    TfrmLogin_c dialog;
    QSignalSpy changed(&dialog, &TfrmLogin_c::currentUserChanged);
    QVERIFY(dialog.load());
    dialog.accountSets()->setCurrentIndex(0);
    dialog.userName()->setText(QStringLiteral("张三"));
    dialog.password()->setText(QStringLiteral("407259"));
    int asked = 0;
    // An empty list makes the helper cancel the new-password dialog.
    onNewPasswordDialog(&dialog, replace ? QStringList{QStringLiteral("n3w")} : QStringList(), &asked);
    dialog.confirm();

    QCOMPARE(asked, 1);
    QCOMPARE(changed.count(), replace ? 1 : 0);
    QCOMPARE(loginValues().CurUserName, replace ? QStringLiteral("张三") : QStringLiteral("admin"));
    // The client's own connection reports user 2 only after a completed switch; after a cancel it
    // is still admin, user 1.
    QCOMPARE(dataModule().SocketConnection1.call(QStringLiteral("SignedInUser")).toInteger(), replace ? 2 : 1);
    QCOMPARE(logRows(QStringLiteral("切换用户")), replace ? 1 : 0);
    QVERIFY(signsIn(QStringLiteral("张三"), replace ? QStringLiteral("n3w") : QStringLiteral("407259")));
}

// QTEST_MAIN creates the application object and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
