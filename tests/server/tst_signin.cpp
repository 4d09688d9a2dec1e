// Sign-in, what an anonymous connection may do, the rights the server
// checks and how passwords are stored, through a real server.
#include <QtTest>

#include <vector>

#include "database.h"
#include "store.h"
#include "password.h"
#include "rawclient.h"
#include "remoteerror.h"
#include "testserver.h"

namespace {

// The three provider names: the account set, the master list of account sets, and the log.
const QString Account = QStringLiteral("DataSetProvider1");
const QString Master = QStringLiteral("DataSetProviderSetZT");
const QString Log = QStringLiteral("DataSetProviderLogFile");
// Compared exactly, so only the refusal for a missing right matches, and not other errors.
const QString NoRight = QStringLiteral("您的权限不够，请与管理员联系！");

bool signIn(RemoteClient &client, const QString &user, const QString &password, const QString &number = QStringLiteral("1"))
{
    // number is the account set to sign in to; by default it is "1".
    return client.call(QStringLiteral("SignIn"), {number, user, password}).toBool();
}

// What the server itself stores for a user, read past the client's view.
QString storedPassword(const TestServer &server, const QString &user)
{
    // Store 1 is opened directly because the server returns YHMM as null to its clients.
    auto file = storage::openStore(server.root(), server.databaseUrl())->open(1);
    return file->query(QStringLiteral("select YHMM from YH where YHMC = '%1'").arg(user)).rows.value(0).value(0).toString();
}

// One thing a client may ask: a method call or a statement on a provider.
struct Request
{
    // Any kind other than "call" or "open" is treated as exec.
    QString kind; // "call", "open" or "exec"
    QString target;
    // For call these are the method's arguments; for open and exec, only the first is used, as the
    // SQL text.
    QCborArray args;
};

void perform(RemoteClient &client, const Request &request)
{
    if (request.kind == u"call")
        client.call(request.target, request.args);
    else if (request.kind == u"open")
        client.open(request.target, request.args.at(0).toString());
    else
        client.exec(request.target, request.args.at(0).toString());
}

// A workstation at `address`: other loopback addresses than 127.0.0.1
// stand for other machines.
std::unique_ptr<RawClient> workstation(const TestServer &server, const QString &address)
{
    // The client is bound to the given local address, so the server sees the sign-in coming from
    // that address. hello() is sent before any request.
    auto client = std::make_unique<RawClient>(server.port(), RawClient::Transport::Tls, QHostAddress(address));
    client->hello();
    return client;
}

QCborMap signInRequest(const QString &user, const QString &password)
{
    return RawClient::call(QStringLiteral("SignIn"), {QStringLiteral("1"), user, password}, 1);
}

bool signedIn(RawClient &client)
{
    // Waits up to 60 seconds for the reply. A missing or non-boolean result reads as not signed
    // in.
    return client.reply(60000).value(QStringLiteral("result")).toBool();
}

// Log rows of sign-ins from `address` refused as `why`.
int refusals(const TestServer &server, const QString &why, const QString &address)
{
    // Counts the LogFile rows whose Ting is `why` and whose Computer is `address`.
    auto file = storage::openStore(server.root(), server.databaseUrl())->open(storage::Store::Log);
    return file->query(QStringLiteral("select count(*) from LogFile where Ting = '%1' and Computer = '%2'").arg(why, address))
        .rows.value(0).value(0).toInt();
}

// One sign-in of a throttle story: from where, as whom, with the right
// password or not, and whether it gets in.
struct SignInStep
{
    QString address;
    QString user;
    bool rightPassword;
    // The outcome the step expects.
    bool admitted;
};

// The Ting logged when a sign-in is refused: Failed for each checked wrong password, then Delayed
// for each refused without a check once the limit is reached.
const QString Failed = QStringLiteral("登录失败");
const QString Delayed = QStringLiteral("登录被推迟（多次失败）");

} // namespace

Q_DECLARE_METATYPE(Request)
Q_DECLARE_METATYPE(QList<SignInStep>)

class TestSignIn : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void anonymousIsRefused_data();
    void anonymousIsRefused();
    void anonymousMayReadTheListAndAskTheBasics();
    void signInChecksThePasswordAndHidesHashes();
    void failuresAreLoggedAndThenMustWait();
    void failuresCountPerAddressAndPerUser_data();
    void failuresCountPerAddressAndPerUser();
    void burstFromOneAddressIsCheckedFewAtATime();
    void refusalTakesAsLongForAnyName_data();
    void refusalTakesAsLongForAnyName();
    void methodsNeedTheRightOfTheirScreen_data();
    void methodsNeedTheRightOfTheirScreen();
    void onlyUserManagersWriteTheUserTable();
    void oldHashIsUpgradedAtSignIn();
    void passwordsChangeThroughTheServer();
    void passwordChangesAreThrottledAsSignIns();

private:
    // A user of account set 1 with these rights and password.
    void addUser(qint64 code, const QString &name, const QString &rights, const QString &password);

    std::unique_ptr<TestServer> m_server;
};

void TestSignIn::init()
{
    m_server = std::make_unique<TestServer>();
    // A fresh server for each test, so failure counts never carry over between tests. A wait of
    // 3600 seconds outlasts any test once sign-ins are delayed.
    QVERIFY(m_server->start({QStringLiteral("--sign-in-wait"), QStringLiteral("3600")}));
}

void TestSignIn::cleanup()
{
    m_server.reset();
}

void TestSignIn::addUser(qint64 code, const QString &name, const QString &rights, const QString &password)
{
    // The row is inserted through an admin session. The password is set through SetUserPassword,
    // so the server stores it in its own form rather than as text written in SQL.
    auto admin = m_server->connectToAccountSet();
    admin->exec(Account, QStringLiteral("insert into YH (YHCODE, YHMC, YHQX, BZ) values (%1, '%2', '%3', '')")
                             .arg(code).arg(name, rights));
    admin->call(QStringLiteral("SetUserPassword"), {QString::number(code), password});
}

void TestSignIn::anonymousIsRefused_data()
{
    QTest::addColumn<Request>("request");
    const auto call = [](const char *method, QCborArray args = {}) {
        return Request{QStringLiteral("call"), QString::fromLatin1(method), args};
    };
    const auto sql = [](const char *kind, const QString &provider, const char *text) {
        return Request{QString::fromLatin1(kind), provider, {QString::fromUtf8(text)}};
    };
    // The rows cover SQL on every provider and the methods that change account sets, backups,
    // restores, transactions and passwords.
    QTest::newRow("password hashes") << sql("open", Account, "select YHMC, YHMM from YH");
    QTest::newRow("any other table") << sql("open", Account, "select * from COMPANY_INFO");
    QTest::newRow("write the list") << sql("exec", Account, "update ZT set ZTMC = 'x'");
    QTest::newRow("delete the list") << sql("exec", Account, "delete from ZT");
    QTest::newRow("read the log") << sql("open", Log, "select * from LogFile");
    QTest::newRow("write the log") << sql("exec", Log, "insert into LogFile (Ting) values ('x')");
    QTest::newRow("master provider") << sql("open", Master, "select * from ZT");
    QTest::newRow("BackUp_Data") << call("BackUp_Data", {QStringLiteral("1")});
    QTest::newRow("BackUp_Open") << call("BackUp_Open", {QStringLiteral("1")});
    QTest::newRow("DelZT") << call("DelZT", {QStringLiteral("1")});
    QTest::newRow("CreateZT") << call("CreateZT", {QStringLiteral("2")});
    QTest::newRow("SetRecvert") << call("SetRecvert", {QStringLiteral("DataBack/tvk_jxc1.mdb"), QStringLiteral("1")});
    QTest::newRow("Restore_Open") << call("Restore_Open", {QStringLiteral("upload.mdb")});
    QTest::newRow("ConnectZT0") << call("ConnectZT0");
    QTest::newRow("StingZT0") << call("StingZT0", {QStringLiteral("BeginTrans")});
    QTest::newRow("Sting") << call("Sting", {QStringLiteral("BeginTrans")});
    QTest::newRow("ZTInUse") << call("ZTInUse", {QStringLiteral("1")});
    QTest::newRow("ChangePassword") << call("ChangePassword", {QStringLiteral("407259"), QStringLiteral("x")});
    QTest::newRow("SetUserPassword") << call("SetUserPassword", {QStringLiteral("1"), QStringLiteral("x")});
    QTest::newRow("SavePictrue") << call("SavePictrue", {QByteArray("x"), QStringLiteral("0"),
                                                         QStringLiteral("update T_ENTERPRISE set I_IMG = :photo"),
                                                         QString(), 1});
}

void TestSignIn::anonymousIsRefused()
{
    QFETCH(Request, request);
    auto client = m_server->connect();
    // Choosing account set 0 is itself allowed without signing in, so only the request under test
    // is refused.
    client->call(QStringLiteral("SetZT"), {QStringLiteral("0")});
    QVERIFY(!remoteError([&] { perform(*client, request); }).isEmpty());
    // Nothing was done on its behalf.
    QVERIFY(m_server->hasDatabase(1));
    QVERIFY(!m_server->hasDatabase(2));
    QVERIFY(!QFileInfo::exists(m_server->root() + QStringLiteral("/DataBack")));
    auto admin = m_server->connectToAccountSet();
    // ConnectZT0 is called before the Master provider is used.
    admin->call(QStringLiteral("ConnectZT0"));
    QCOMPARE(admin->open(Master, QStringLiteral("select ZTMC from ZT")).rows.value(0).value(0).toString(),
             QStringLiteral("基础帐套"));
    QCOMPARE(admin->open(Log, QStringLiteral("select count(*) from LogFile")).rows.value(0).value(0).toInt(), 0);
}

void TestSignIn::anonymousMayReadTheListAndAskTheBasics()
{
    auto client = m_server->connect();
    QVERIFY(!client->call(QStringLiteral("GetTime")).toString().isEmpty());
    QCOMPARE(client->call(QStringLiteral("IsTimeOver")).toBool(true), false);
    QVERIFY(!client->call(QStringLiteral("GetCompanyName")).toString().isEmpty());
    // The exact answer the server gives to GetWinVserion.
    QCOMPARE(client->call(QStringLiteral("GetWinVserion")).toString(), QStringLiteral("Unknown"));
    client->call(QStringLiteral("GetClient"), {QStringLiteral("pc1"), QStringLiteral("In")});
    // The ZT list can be read through the account provider with account set 0 or 1 chosen.
    for (const QString &number : {QStringLiteral("0"), QStringLiteral("1")}) {
        client->call(QStringLiteral("SetZT"), {number});
        const ResultSet sets = client->open(Account, QStringLiteral("select * FROM ZT"));
        QCOMPARE(sets.rows.size(), 1);
    }
}

void TestSignIn::signInChecksThePasswordAndHidesHashes()
{
    auto client = m_server->connect();
    // A wrong password and an unknown name both return false and raise no error. These two
    // failures stay below the limit, so the right password still works afterwards.
    QVERIFY(!signIn(*client, QStringLiteral("admin"), QStringLiteral("407258")));
    QVERIFY(!signIn(*client, QStringLiteral("nobody"), QStringLiteral("407259")));
    QVERIFY(!remoteError([&] { client->open(Account, QStringLiteral("select * from YH")); }).isEmpty());
    // Only account sets 1 to 10 have users to sign in as.
    QVERIFY(!remoteError([&] { signIn(*client, QStringLiteral("admin"), QStringLiteral("407259"), QStringLiteral("0")); }).isEmpty());
    QVERIFY(signIn(*client, QStringLiteral("admin"), QStringLiteral("407259")));

    // Signed in: the account set is open, but the stored passwords stay hidden.
    const ResultSet users = client->open(Account, QStringLiteral("select YHMC, YHMM from YH"));
    QCOMPARE(users.rows.value(0).value(0).toString(), QStringLiteral("admin"));
    // YHMM comes back null even after sign-in.
    QVERIFY(users.rows.value(0).value(1).isNull());
    // The count is 0 even in a where clause, so the column is hidden inside queries as well as in
    // their results.
    QCOMPARE(client->open(Account, QStringLiteral("select count(*) from YH where YHMM is not null")).rows.value(0).value(0).toInt(), 0);
    QVERIFY(!remoteError([&] { client->exec(Account, QStringLiteral("update YH set YHMM = 'x'")); }).isEmpty());
    // The hidden value is still stored, and it still matches the password.
    QVERIFY(checkPassword(QStringLiteral("407259"), storedPassword(*m_server, QStringLiteral("admin"))));
    // One account set per sign-in.
    QVERIFY(!remoteError([&] { client->call(QStringLiteral("SetZT"), {QStringLiteral("0")}); }).isEmpty());
    // Choosing the account set that was signed in to is still accepted.
    client->call(QStringLiteral("SetZT"), {QStringLiteral("1")});
}

void TestSignIn::failuresAreLoggedAndThenMustWait()
{
    auto client = m_server->connect();
    for (int i = 0; i < 5; ++i)
        QVERIFY(!signIn(*client, QStringLiteral("admin"), QStringLiteral("wrong")));
    // The address now waits: even the right password is not checked.
    QVERIFY(!signIn(*client, QStringLiteral("admin"), QStringLiteral("407259")));
    // Another connection from the same address waits too.
    QVERIFY(!signIn(*m_server->connect(), QStringLiteral("admin"), QStringLiteral("407259")));

    auto file = storage::openStore(m_server->root(), m_server->databaseUrl())->open(storage::Store::Log);
    const ResultSet log = file->query(QStringLiteral("select Person, Ting, Computer, Remark from LogFile order by NO"));
    // Five Failed rows from the wrong passwords, then two Delayed rows from the refused sign-ins
    // that followed.
    QCOMPARE(log.rows.size(), 7);
    QCOMPARE(log.rows.first().value(0).toString(), QStringLiteral("admin"));
    QCOMPARE(log.rows.first().value(1).toString(), QStringLiteral("登录失败"));
    QCOMPARE(log.rows.first().value(2).toString(), QStringLiteral("127.0.0.1"));
    // Remark names the account set the sign-in was for.
    QCOMPARE(log.rows.first().value(3).toString(), QStringLiteral("帐套：1"));
    QCOMPARE(log.rows.last().value(1).toString(), QStringLiteral("登录被推迟（多次失败）"));

    // With no wait configured the right password works again at once.
    m_server.reset();
    m_server = std::make_unique<TestServer>();
    // A wait of 0: six wrong passwords in a row still do not block the right one.
    QVERIFY(m_server->start({QStringLiteral("--sign-in-wait"), QStringLiteral("0")}));
    auto next = m_server->connect();
    for (int i = 0; i < 6; ++i)
        QVERIFY(!signIn(*next, QStringLiteral("admin"), QStringLiteral("wrong")));
    QVERIFY(signIn(*next, QStringLiteral("admin"), QStringLiteral("407259")));
}

void TestSignIn::failuresCountPerAddressAndPerUser_data()
{
    QTest::addColumn<QList<SignInStep>>("steps");
    const QString a = QStringLiteral("127.0.0.1");
    const QString b = QStringLiteral("127.0.0.2");
    const QString c = QStringLiteral("127.0.0.3");
    const QString admin = QStringLiteral("admin");
    const QString clerk = QStringLiteral("clerk");
    const auto times = [](int n, const QList<SignInStep> &steps) {
        QList<SignInStep> all;
        for (int i = 0; i < n; ++i)
            all += steps;
        return all;
    };

    // Four failures, then a success that resets admin's count, done twice, so the count never
    // reaches the limit of five.
    QTest::newRow("a success clears the user's own failures")
        << times(2, times(4, {{a, admin, false, false}}) + QList<SignInStep>{{a, admin, true, true}});
    // An insider signing in as himself between guesses gets no more guesses.
    QTest::newRow("another user's success clears nothing of admin's")
        << times(4, {{a, admin, false, false}, {a, clerk, true, true}})
               + QList<SignInStep>{{a, admin, false, false}, {a, admin, true, false}, {a, clerk, true, false},
                                   {b, admin, true, true}};
    // Admin fails ten times, from b and c only. Admin is then refused at a, where nothing failed,
    // while clerk is admitted at a. In the row above, five failures from a alone still let admin
    // in from b.
    QTest::newRow("one user's failures add up over addresses")
        << times(5, {{b, admin, false, false}, {c, admin, false, false}})
               + QList<SignInStep>{{a, admin, true, false}, {a, clerk, true, true}};
}

void TestSignIn::failuresCountPerAddressAndPerUser()
{
    QFETCH(QList<SignInStep>, steps);
    // clerk gets an empty rights string; only its password matters here.
    addUser(2, QStringLiteral("clerk"), QString(), QStringLiteral("pw"));
    const QHash<QString, QString> passwords{{QStringLiteral("admin"), QStringLiteral("407259")},
                                            {QStringLiteral("clerk"), QStringLiteral("pw")}};
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const SignInStep &step = steps[i];
        // A new connection for each step, so only the address and the user carry over from one
        // step to the next.
        auto client = workstation(*m_server, step.address);
        client->send(signInRequest(step.user, step.rightPassword ? passwords.value(step.user) : QStringLiteral("wrong")));
        // Steps are numbered from 1 in the failure message.
        QVERIFY2(signedIn(*client) == step.admitted,
                 qPrintable(QStringLiteral("step %1: %2 from %3").arg(i + 1).arg(step.user, step.address)));
    }
}

void TestSignIn::burstFromOneAddressIsCheckedFewAtATime()
{
    // Checks at full strength: a burst of them would hold up everyone.
    m_server = std::make_unique<TestServer>();
    // 200000 rounds make each password check slow enough to be measured.
    QVERIFY(m_server->start({QStringLiteral("--sign-in-wait"), QStringLiteral("3600"),
                             QStringLiteral("--password-rounds"), QStringLiteral("200000")}));
    const auto timedSignIn = [this](const QString &address) {
        auto client = workstation(*m_server, address);
        QElapsedTimer timer;
        timer.start();
        client->send(signInRequest(QStringLiteral("admin"), QStringLiteral("407259")));
        return signedIn(*client) ? timer.elapsed() : -1;
    };
    // The time a single sign-in takes, from an address that sends nothing else.
    const qint64 alone = timedSignIn(QStringLiteral("127.0.0.3"));
    QVERIFY(alone >= 0);

    const QString attacker = QStringLiteral("127.0.0.1");
    std::vector<std::unique_ptr<RawClient>> burst;
    for (int i = 0; i < 30; ++i)
        burst.push_back(workstation(*m_server, attacker));
    for (const auto &client : burst)
        client->send(signInRequest(QStringLiteral("admin"), QStringLiteral("guess")));
    // Timed while the burst is pending; it must take under five times the single sign-in.
    const qint64 meanwhile = timedSignIn(QStringLiteral("127.0.0.2"));
    for (const auto &client : burst)
        QVERIFY(!signedIn(*client));

    // The other workstation did not queue behind the burst's checks.
    QVERIFY2(meanwhile >= 0 && meanwhile < 5 * alone,
             qPrintable(QStringLiteral("alone %1 ms, during the burst %2 ms").arg(alone).arg(meanwhile)));
    // Only the allowed failures were checked; the rest were refused unchecked.
    QCOMPARE(refusals(*m_server, Failed, attacker), 5);
    QCOMPARE(refusals(*m_server, Delayed, attacker), 25);
    // Admin's own success elsewhere does not free the guessing address.
    QCOMPARE(timedSignIn(attacker), qint64(-1));
}

void TestSignIn::refusalTakesAsLongForAnyName_data()
{
    QTest::addColumn<QString>("user");
    QTest::newRow("a name nobody has") << "nobody";
    QTest::newRow("a user without a password") << "nopassword";
    QTest::newRow("a user with the older password form") << "oldform";
}

void TestSignIn::refusalTakesAsLongForAnyName()
{
    QFETCH(QString, user);
    // Checks costly enough to stand out from the rest of a sign-in.
    m_server = std::make_unique<TestServer>();
    // A wait of 0, so none of the ten failures is delayed, and each one runs a full check.
    QVERIFY(m_server->start({QStringLiteral("--sign-in-wait"), QStringLiteral("0"),
                             QStringLiteral("--password-rounds"), QStringLiteral("200000")}));
    auto admin = m_server->connectToAccountSet();
    admin->exec(Account, QStringLiteral("insert into YH (YHCODE, YHMC, YHQX, BZ) values (2, 'nopassword', '', '')"));
    // The older form is made with legacyPasswordHash.
    admin->exec(Account, QStringLiteral("insert into YH (YHCODE, YHMC, YHMM, YHQX, BZ) values (3, 'oldform', '%1', '', '')")
                             .arg(legacyPasswordHash(QStringLiteral("s3cret"))));
    auto client = m_server->connect();
    qint64 known = 0;
    qint64 other = 0;
    QElapsedTimer timer;
    // Five rounds, each timing a wrong password for admin and then one for the other name.
    for (int i = 0; i < 5; ++i) {
        timer.start();
        QVERIFY(!signIn(*client, QStringLiteral("admin"), QStringLiteral("wrong")));
        // restart() returns the time taken by the admin attempt and starts timing the next one.
        known += timer.restart();
        QVERIFY(!signIn(*client, user, QStringLiteral("wrong")));
        other += timer.elapsed();
    }
    // Each total must be under twice the other. Example: with admin at 1000 ms, the other must
    // fall between 500 and 2000 ms, exclusive.
    QVERIFY2(other * 2 > known && other < known * 2,
             qPrintable(QStringLiteral("admin %1 ms, %2 %3 ms").arg(known).arg(user).arg(other)));
}

void TestSignIn::methodsNeedTheRightOfTheirScreen_data()
{
    QTest::addColumn<int>("right");
    QTest::addColumn<Request>("request");
    const auto call = [](const char *method, QCborArray args = {}) {
        return Request{QStringLiteral("call"), QString::fromLatin1(method), args};
    };
    // Each row gives the 1-based position in the rights string that the request needs.
    QTest::newRow("CreateZT needs 帐套设置") << 44 << call("CreateZT", {QStringLiteral("2")});
    QTest::newRow("DelZT needs 帐套设置") << 44 << call("DelZT", {QStringLiteral("2")});
    QTest::newRow("StingZT0 needs 帐套设置") << 44 << call("StingZT0", {QStringLiteral("BeginTrans")});
    QTest::newRow("master writes need 帐套设置")
        << 44 << Request{QStringLiteral("exec"), Master, {QStringLiteral("update ZT set ZTMC = 'x'")}};
    QTest::newRow("BackUp_Data needs 数据备份") << 45 << call("BackUp_Data", {QStringLiteral("1")});
    QTest::newRow("BackUp_Open needs 数据备份") << 45 << call("BackUp_Open", {QStringLiteral("1")});
    QTest::newRow("Restore_Open needs 数据恢复") << 46 << call("Restore_Open", {QStringLiteral("upload.mdb")});
    QTest::newRow("SetRecvert needs 数据恢复")
        << 46 << call("SetRecvert", {QStringLiteral("DataBack/tvk_jxc1.mdb"), QStringLiteral("1")});
    QTest::newRow("SetUserPassword needs 用户及权限") << 47 << call("SetUserPassword", {QStringLiteral("1"), QStringLiteral("x")});
}

void TestSignIn::methodsNeedTheRightOfTheirScreen()
{
    QFETCH(int, right);
    QFETCH(Request, request);
    // 110 characters of '1', with the position under test set to '0'. Example: right 44 clears
    // rights[43].
    QString rights(110, u'1');
    rights[right - 1] = u'0';
    addUser(2, QStringLiteral("clerk"), rights, QStringLiteral("pw"));
    auto clerk = m_server->connect();
    QVERIFY(signIn(*clerk, QStringLiteral("clerk"), QStringLiteral("pw")));
    // ConnectZT0 is called first, so the Master row reaches the rights check.
    clerk->call(QStringLiteral("ConnectZT0"));
    // The error must be exactly NoRight, not some earlier refusal.
    QCOMPARE(remoteError([&] { perform(*clerk, request); }), NoRight);
    // Ordinary work in the account set stays open.
    clerk->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('T_ZC_JC', '1')"));
    // No backup folder was created, even for the backup rows.
    QVERIFY(!QFileInfo::exists(m_server->root() + QStringLiteral("/DataBack")));

    // The right given, the same request passes that check.
    auto admin = m_server->connectToAccountSet();
    // Gives clerk every right in YH without signing it in again.
    admin->exec(Account, QStringLiteral("update YH set YHQX = '%1' where YHCODE = 2").arg(QString(110, u'1')));
    // The request may still fail for another reason, but not with NoRight, so rights are read from
    // YH as they are now.
    QVERIFY(remoteError([&] { perform(*clerk, request); }) != NoRight);
}

void TestSignIn::onlyUserManagersWriteTheUserTable()
{
    QString rights(110, u'1');
    // Position 47 cleared; every other right is kept.
    rights[47 - 1] = u'0';
    addUser(2, QStringLiteral("clerk"), rights, QStringLiteral("pw"));
    auto clerk = m_server->connect();
    QVERIFY(signIn(*clerk, QStringLiteral("clerk"), QStringLiteral("pw")));
    // Rights live in YH: a clerk must not grant himself more.
    for (const QString &sql : {QStringLiteral("update YH set YHQX = '%1' where YHCODE = 2").arg(QString(110, u'1')),
                               QStringLiteral("insert into YH (YHCODE, YHMC, YHQX) values (3, 'x', '1')"),
                               QStringLiteral("delete from YH where YHCODE = 1")})
        QVERIFY2(!remoteError([&] { clerk->exec(Account, sql); }).isEmpty(), qPrintable(sql));
    // Two rows, admin and clerk, and clerk's rights unchanged: none of the three statements took
    // effect.
    QCOMPARE(clerk->open(Account, QStringLiteral("select count(*) from YH")).rows.value(0).value(0).toInt(), 2);
    QCOMPARE(clerk->open(Account, QStringLiteral("select YHQX from YH where YHCODE = 2")).rows.value(0).value(0).toString(), rights);
}

void TestSignIn::oldHashIsUpgradedAtSignIn()
{
    auto admin = m_server->connectToAccountSet();
    admin->exec(Account, QStringLiteral("insert into YH (YHCODE, YHMC, YHMM, YHQX, BZ) values (2, 'old', '%1', '', '')")
                             .arg(legacyPasswordHash(QStringLiteral("s3cret"))));
    auto client = m_server->connect();
    // A wrong password leaves the older form as it was stored.
    QVERIFY(!signIn(*client, QStringLiteral("old"), QStringLiteral("s3cre")));
    QCOMPARE(storedPassword(*m_server, QStringLiteral("old")), legacyPasswordHash(QStringLiteral("s3cret")));
    QVERIFY(signIn(*client, QStringLiteral("old"), QStringLiteral("s3cret")));
    const QString upgraded = storedPassword(*m_server, QStringLiteral("old"));
    // Once the right password is given, the stored value starts with "pbkdf2-sha256$" followed by
    // the server's rounds and "$".
    QVERIFY2(upgraded.startsWith(QStringLiteral("pbkdf2-sha256$%1$").arg(TestServer::TestPasswordRounds)), qPrintable(upgraded));
    QVERIFY(checkPassword(QStringLiteral("s3cret"), upgraded));
    // A new connection signs in against the upgraded value.
    QVERIFY(signIn(*m_server->connect(), QStringLiteral("old"), QStringLiteral("s3cret")));
}

void TestSignIn::passwordsChangeThroughTheServer()
{
    addUser(2, QStringLiteral("clerk"), QString(), QStringLiteral("first"));
    auto clerk = m_server->connect();
    QVERIFY(signIn(*clerk, QStringLiteral("clerk"), QStringLiteral("first")));
    // ChangePassword returns false, and changes nothing, when the old password given is wrong.
    QVERIFY(!clerk->call(QStringLiteral("ChangePassword"), {QStringLiteral("wrong"), QStringLiteral("second")}).toBool());
    QVERIFY(clerk->call(QStringLiteral("ChangePassword"), {QStringLiteral("first"), QStringLiteral("second")}).toBool());
    QVERIFY(!signIn(*m_server->connect(), QStringLiteral("clerk"), QStringLiteral("first")));
    QVERIFY(signIn(*m_server->connect(), QStringLiteral("clerk"), QStringLiteral("second")));
    // A user's own password only: setting another's needs 用户及权限.
    QCOMPARE(remoteError([&] { clerk->call(QStringLiteral("SetUserPassword"), {QStringLiteral("1"), QStringLiteral("x")}); }), NoRight);
    // Even admin gets an error for user code 9, which was never added.
    QVERIFY(!remoteError([&] { m_server->connectToAccountSet()->call(QStringLiteral("SetUserPassword"), {QStringLiteral("9"), QStringLiteral("x")}); }).isEmpty());
}

void TestSignIn::passwordChangesAreThrottledAsSignIns()
{
    addUser(2, QStringLiteral("clerk"), QString(), QStringLiteral("first"));
    auto clerk = m_server->connect();
    QVERIFY(signIn(*clerk, QStringLiteral("clerk"), QStringLiteral("first")));
    // Guessing through a signed-in session costs what guessing at the
    // sign-in costs: each a failure, then a wait.
    for (int i = 0; i < 5; ++i)
        QVERIFY(!clerk->call(QStringLiteral("ChangePassword"), {QStringLiteral("wrong"), QStringLiteral("x")}).toBool());
    // The sixth attempt, with the right old password, is refused with its own message.
    QCOMPARE(remoteError([&] { clerk->call(QStringLiteral("ChangePassword"), {QStringLiteral("first"), QStringLiteral("x")}); }),
             QStringLiteral("密码错误次数过多，请稍后再试"));
    // A fresh sign-in as clerk is refused too, so the failures from password changes count toward
    // the sign-in limit.
    QVERIFY(!signIn(*m_server->connect(), QStringLiteral("clerk"), QStringLiteral("first")));
}

QTEST_GUILESS_MAIN(TestSignIn)
#include "tst_signin.moc"
