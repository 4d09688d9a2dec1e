// The phone's stock-take API against a real server: sign-in and its
// refusals, sessions that end or make room for the user's next phone, and
// scans counted by the stock-take's rules, once each, also with two phones
// and a workstation at the same time, or sent by another user.
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <thread>

#include "phoneclient.h"
#include "testserver.h"

namespace {

// Tests the phone's stock-take API against a real server, started fresh for each test by init and
// seeded by startServer with five assets, one stock-take over one department, and the line a
// workstation saved for it. Phones sign in and send requests through PhoneClient. m_admin, a
// direct connection to the server's account set, reads and changes the tables so each test can
// check what a reply left in the scan table, the saved line and the log. Tests that need other
// server options call cleanup and startServer themselves, and cleanup runs again after them. Scans
// go through scan(), which stamps them with yesterday's date.
const QString Account = QStringLiteral("DataSetProvider1");
// The account whose LogFile table is read to check the log rows that scans write.
const QString Log = QStringLiteral("DataSetProviderLogFile");
// Key of the only stock-take startServer seeds. It is used as both of its ids, as the foreign key
// of its line, in the scan and detail URLs, and in the expected log remarks.
const QString StockTake = QStringLiteral("ZCPD20260101001");


// When the scans were made: sent the day after, from the offline queue.
QDate yesterday()
{
    // Worked out on each call, so the date scan() sends and the date scansCountByTheRules checks
    // are the same unless the day changes between them.
    return QDate::currentDate().addDays(-1);
}

// A phone scanning the stock-take, the scan made yesterday (sent late).
PhoneClient::Reply scan(PhoneClient &phone, const QString &code, const QString &id = {})
{
    // Sends the time as the ISO date plus a fixed "T10:00:00". The id is left empty unless a test
    // passes one, as aScanSentTwiceCountsOnce does to send the same scan twice.
    return phone.scan(StockTake, code, id, yesterday().toString(Qt::ISODate) + QStringLiteral("T10:00:00"));
}

} // namespace

// Each slot gets its own server because init starts one and cleanup stops it, so sessions, scans
// and failed sign-ins from one test never reach the next.
class TestPhoneStockTake : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void signInGivesAStrictCookie();
    void signInRefusals_data();
    void signInRefusals();
    void repeatedFailuresHoldBackTheRightPassword_data();
    void repeatedFailuresHoldBackTheRightPassword();
    void withoutSessionNothingIsAnswered();
    void idleSessionEnds();
    void aUsersNextPhoneEndsHisLongestIdle_data();
    void aUsersNextPhoneEndsHisLongestIdle();
    void phonesInAllAreLimited();
    void signOutOnlyByThePagesJsonRequest_data();
    void signOutOnlyByThePagesJsonRequest();
    void everyAnswerKeepsToHttps_data();
    void everyAnswerKeepsToHttps();
    void listsTheStockTakes();
    void scansCountByTheRules_data();
    void scansCountByTheRules();
    void aScanSentTwiceCountsOnce();
    void scansAreLoggedWithThePhonesAddress();
    void anotherUsersScanIsSentOnlyTakenOver_data();
    void anotherUsersScanIsSentOnlyTakenOver();
    void rightTakenAwayRefusesScans();
    void twoPhonesAndAWorkstationAgree();

private:
    // Appends `extra` to "--web-port 0" and seeds the tables. Returns false if the start fails or
    // the page's address line never appears in the output.
    bool startServer(const QStringList &extra = {});
    // A phone signed in as `user`, or null when refused.
    std::unique_ptr<PhoneClient> signedIn(const QString &user, const QString &password);
    // The first column of the first row, as a number. It is 0 when the query returns no rows,
    // because value(0) on an empty list gives an empty QVariant.
    qint64 number(const QString &sql);
    // The first column of every row, as strings, in the order the query returns the rows.
    QStringList column(const QString &sql);

    std::unique_ptr<TestServer> m_server;
    // A connection into the server's account set. cleanup resets it before the server.
    std::unique_ptr<RemoteClient> m_admin;
    // The port the server chose for the page. It stays 0 until startServer reads it.
    int m_webPort = 0;
};

bool TestPhoneStockTake::startServer(const QStringList &extra)
{
    // Replaces any earlier server. The tests that restart call cleanup first, so the old one is
    // already gone.
    m_server = std::make_unique<TestServer>();
    // Waits for the page's address line, so the port is read only after the page is listening.
    if (!m_server->start(QStringList{QStringLiteral("--web-port"), QStringLiteral("0")} + extra)
        || !m_server->waitForOutput(QStringLiteral("stock-take page on https://")))
        return false;
    // Port 0 let the server pick its own port; webPort reads the one it picked.
    m_webPort = PhoneClient::webPort(*m_server);
    // Opened only after the server is up, because every insert below goes through it.
    m_admin = m_server->connectToAccountSet();
    // Two assets of one group in department 一车间, one elsewhere, one
    // disposed and one deleted; the stock-take counts 一车间 and has the
    // line a workstation saved for it (book 2, actual as saved).
    m_admin->exec(Account, QStringLiteral(
        "insert into T_ENTERPRISE (N_ID, N_M_ID, N_TX_NUM, N_LB_ID, N_ZL_ID, N_XL_ID, N_PEIZHIE, N_BUMEN, N_STATE, N_JIECHU) values "
        "('ZC1', 'ZCXX001', 'TX001', '电子设备', '电脑', '', 'i5', '一车间', '使用中', '未借出'), "
        "('ZC2', 'ZCXX002', 'TX002', '电子设备', '电脑', '', '', '一车间', '使用中', '已借出'), "
        "('ZC3', 'ZCXX003', 'TX003', '电子设备', '电脑', '', '', '二车间', '使用中', '未借出'), "
        "('ZC4', 'ZCXX004', 'TX004', '电子设备', '电脑', '', '', '一车间', '清理完成', '未借出'), "
        "('ZC5', 'ZCXX005', 'TX005', '电子设备', '电脑', '', '', '一车间', '已删除', '未借出')"));
    // The stock-take is scoped to department 一车间, which holds ZC1, ZC2, ZC4 and ZC5. ZC4 is
    // disposed and ZC5 is deleted, so only ZC1 and ZC2 can count.
    m_admin->exec(Account, QStringLiteral("insert into T_ZC_PD (N_PD_ID, N_PD_M_ID, N_TYPE_ID, N_TYPE_ID2, N_TYPE_ID3, N_BUMEN, "
                                          "N_BD_REN, N_REG_REMARK, N_REG_NAME, D_REG_DATE) values ('%1', '%1', '', '', '', "
                                          "'一车间', '张三', '', 'admin', '2026-01-05')").arg(StockTake));
    // The saved line: book I_ZM_NUM 2, actual I_SJ_NUM 2, difference F_YK_NUM 0. The scan tests
    // check how actual and difference change from here.
    m_admin->exec(Account, QStringLiteral("insert into T_ZC_PD_DATA (N_PD_DATA_ID, N_PD_ID_FK, N_TYPE_ID, N_TYPE_ID2, N_TYPE_ID3, "
                                          "N_BUMEN, I_ZM_NUM, I_SJ_NUM, N_PD_REMARK, F_YK_NUM, D_PD_DATE) values "
                                          "('1', '%1', '电子设备', '电脑', '', '一车间', 2, 2, '', 0, '2026-01-05')").arg(StockTake));
    // The result of each exec is not checked; a failed seed shows up later as a wrong count.
    return true;
}

void TestPhoneStockTake::init()
{
    // If this QVERIFY fails, the test function is skipped.
    QVERIFY(startServer());
}

void TestPhoneStockTake::cleanup()
{
    // The account-set connection is released first, then the server it connects to.
    m_admin.reset();
    m_server.reset();
}

std::unique_ptr<PhoneClient> TestPhoneStockTake::signedIn(const QString &user, const QString &password)
{
    // Each call opens a new phone, so two calls give two separate sessions.
    auto phone = std::make_unique<PhoneClient>(m_webPort);
    // Any status other than 200 counts as refused. The refused phone is destroyed when this
    // returns.
    if (phone->signIn(user, password).status != 200)
        return nullptr;
    return phone;
}

qint64 TestPhoneStockTake::number(const QString &sql)
{
    // Needs a query with a single value; only the first cell is read.
    return m_admin->open(Account, sql).rows.value(0).value(0).toLongLong();
}

QStringList TestPhoneStockTake::column(const QString &sql)
{
    QStringList values;
    for (const QVariantList &row : m_admin->open(Account, sql).rows)
        values.append(row.value(0).toString());
    return values;
}

void TestPhoneStockTake::signInGivesAStrictCookie()
{
    PhoneClient phone(m_webPort);
    // Signs in as admin with the password the other tests use for the right-password case.
    const PhoneClient::Reply reply = phone.signIn(QStringLiteral("admin"), QStringLiteral("407259"));
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.body.value(QStringLiteral("user")).toString(), QStringLiteral("admin"));
    // The pattern is anchored at both ends, so a 64-hex-digit token with these attributes in
    // exactly this order passes. Any extra or reordered attribute fails, and the cookie is printed
    // when it does.
    QVERIFY2(QRegularExpression(QStringLiteral("^asset_session=[0-9a-f]{64}; Path=/; Max-Age=\\d+; HttpOnly; Secure; "
                                               "SameSite=Strict$"))
                 .match(reply.cookie)
                 .hasMatch(),
             qPrintable(reply.cookie));
    // The cookie that was set opens the session; after sign-out the same phone gets 401.
    QCOMPARE(phone.get(QStringLiteral("/api/session")).status, 200);
    QCOMPARE(phone.post(QStringLiteral("/api/signout"), {}).status, 200);
    QCOMPARE(phone.get(QStringLiteral("/api/session")).status, 401);
}

void TestPhoneStockTake::signInRefusals_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("accountSet");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    // A wrong password and an unknown user get the same text, so the reply does not tell the two
    // apart.
    const QString wrong = QStringLiteral("用户名或密码错误（多次错误后需稍等再试）");
    QTest::newRow("wrong password") << "admin" << "000000" << "1" << 401 << wrong;
    QTest::newRow("nobody of that name") << "nobody" << "pw" << "1" << 401 << wrong;
    // Account set "11" is refused as invalid; the expected text gives the valid range as 1 to 10.
    QTest::newRow("no such account set") << "admin" << "407259" << "11" << 401
                                         << QStringLiteral("帐套号无效: \"11\"（应为 1 到 10 的整数）");
    // Uses the clerk user added in signInRefusals, whose rights lack one place. This is the only
    // row that expects 403 rather than 401.
    QTest::newRow("without the stock-take right") << "clerk" << "pw" << "1" << 403
                                                  << QStringLiteral("您没有资产盘点的权限，请与管理员联系");
}

void TestPhoneStockTake::signInRefusals()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, accountSet);
    QFETCH(int, status);
    QFETCH(QString, error);
    // 110 places all '1' except index 18, so the clerk has every right but that one.
    QString rights(110, u'1');
    rights[18] = u'0';
    // Added as user code 2 before each row, though only the last row signs in as clerk.
    phoneusers::add(*m_admin, 2, QStringLiteral("clerk"), rights);
    PhoneClient phone(m_webPort);
    const PhoneClient::Reply reply = phone.signIn(user, password, accountSet);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.body.value(QStringLiteral("error")).toString(), error);
    // No refused sign-in sets a cookie, so the phone then gets 401 on the list as well.
    QVERIFY(reply.cookie.isEmpty());
    QCOMPARE(phone.get(QStringLiteral("/api/stocktakes")).status, 401);
}

void TestPhoneStockTake::repeatedFailuresHoldBackTheRightPassword_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("wait");
    // With no options the server started by init is kept; the expected text for it is "1 分钟".
    QTest::newRow("half a minute") << QStringList() << QStringLiteral("1 分钟");
    // 600 seconds is shown as 10 minutes, and below 10800 seconds as 3 hours, so the wait is shown
    // in the larger unit.
    QTest::newRow("ten minutes") << QStringList{"--sign-in-wait", "600"} << QStringLiteral("10 分钟");
    QTest::newRow("three hours") << QStringList{"--sign-in-wait", "10800"} << QStringLiteral("3 小时");
}

void TestPhoneStockTake::repeatedFailuresHoldBackTheRightPassword()
{
    QFETCH(QStringList, options);
    QFETCH(QString, wait);
    // Restarts only for rows that pass options; cleanup here leaves the later cleanup with a fresh
    // server to stop.
    if (!options.isEmpty()) {
        cleanup();
        QVERIFY(startServer(options));
    }
    PhoneClient phone(m_webPort);
    // Five wrong passwords in a row from one address, each refused as usual with 401.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(phone.signIn(QStringLiteral("admin"), QStringLiteral("wrong")).status, 401);
    // The workstations' throttle: this address must wait now, and hears
    // roughly how long, whichever password it tries.
    const QString held = QStringLiteral("登录失败次数过多，请约 %1后再试").arg(wait);
    // The right password gets the same held text as a wrong one, so it cannot be told apart while
    // the address waits.
    for (const QString &password : {QStringLiteral("407259"), QStringLiteral("wrong")}) {
        const PhoneClient::Reply reply = phone.signIn(QStringLiteral("admin"), password);
        QCOMPARE(reply.status, 401);
        QCOMPARE(reply.body.value(QStringLiteral("error")).toString(), held);
        QVERIFY(reply.cookie.isEmpty());
    }
    // None of these sign-ins wrote a scan row.
    QVERIFY(number(QStringLiteral("select count(*) from T_ZC_PD_SCAN")) == 0);
}

void TestPhoneStockTake::withoutSessionNothingIsAnswered()
{
    PhoneClient phone(m_webPort);
    // First an empty cookie string, then a cookie of the right shape (64 'a's) that no sign-in
    // issued. Both must be refused with the expired-login text.
    for (const QString &cookie : QStringList{QString(), QStringLiteral("asset_session=") + QString(64, u'a')}) {
        phone.setCookie(cookie);
        const PhoneClient::Reply list = phone.get(QStringLiteral("/api/stocktakes"));
        QCOMPARE(list.status, 401);
        QCOMPARE(list.body.value(QStringLiteral("error")).toString(), QStringLiteral("登录已过期，请重新登录"));
        // Scans are refused too, and the count below shows nothing was stored.
        QCOMPARE(scan(phone, QStringLiteral("TX001")).status, 401);
    }
    QCOMPARE(number(QStringLiteral("select count(*) from T_ZC_PD_SCAN")), 0);
}

void TestPhoneStockTake::idleSessionEnds()
{
    // Restarts with a session idle limit of one second.
    cleanup();
    QVERIFY(startServer({QStringLiteral("--web-session-seconds"), QStringLiteral("1")}));
    PhoneClient phone(m_webPort);
    QCOMPARE(phone.signIn(QStringLiteral("admin"), QStringLiteral("407259")).status, 200);
    // Right after sign-in, ZTInUse reports account set "1" as in use (1).
    QCOMPARE(m_admin->call(QStringLiteral("ZTInUse"), {QStringLiteral("1")}).toInteger(), 1);
    // Left alone for longer than a session may idle (every request would keep
    // it); its account set is let go without another phone calling.
    QTest::qWait(2500);
    // After 2.5 seconds with no request, more than twice the limit, the server has released the
    // account set (0) on its own.
    QCOMPARE(m_admin->call(QStringLiteral("ZTInUse"), {QStringLiteral("1")}).toInteger(), 0);
    QCOMPARE(phone.get(QStringLiteral("/api/stocktakes")).status, 401);
    // The ended session cannot scan either, and nothing reaches the scan table.
    QCOMPARE(scan(phone, QStringLiteral("TX001")).status, 401);
    QCOMPARE(number(QStringLiteral("select count(*) from T_ZC_PD_SCAN")), 0);
}

void TestPhoneStockTake::aUsersNextPhoneEndsHisLongestIdle_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("perUser");
    // With no option, a user may keep three phones signed in.
    QTest::newRow("three by default") << QStringList() << 3;
    QTest::newRow("two by the option") << QStringList{"--web-sessions-per-user", "2"} << 2;
}

void TestPhoneStockTake::aUsersNextPhoneEndsHisLongestIdle()
{
    QFETCH(QStringList, options);
    QFETCH(int, perUser);
    if (!options.isEmpty()) {
        cleanup();
        QVERIFY(startServer(options));
    }
    // The clerk signs in first, so his session already exists while admin's phones go over admin's
    // limit.
    phoneusers::add(*m_admin, 2, QStringLiteral("clerk"), phoneusers::only(19));
    auto clerks = signedIn(QStringLiteral("clerk"), QStringLiteral("pw"));
    QVERIFY(clerks);
    std::vector<std::unique_ptr<PhoneClient>> phones;
    // Fills admin's limit exactly. Every one of these sign-ins must succeed.
    for (int i = 0; i < perUser; ++i) {
        phones.push_back(signedIn(QStringLiteral("admin"), QStringLiteral("407259")));
        QVERIFY(phones.back());
    }
    // The first phone is in use again: the second has been idle longest.
    QCOMPARE(phones.front()->get(QStringLiteral("/api/session")).status, 200);
    // One phone past the limit. It is still let in, and one of admin's earlier phones ends
    // instead.
    phones.push_back(signedIn(QStringLiteral("admin"), QStringLiteral("407259")));
    QVERIFY(phones.back());
    QList<int> statuses;
    for (const auto &phone : phones)
        statuses.append(phone->get(QStringLiteral("/api/session")).status);
    // For perUser 3 there are four phones, and the expected statuses are {200, 401, 200, 200}:
    // only the second phone, idle longest, has ended.
    QList<int> expected(perUser + 1, 200);
    expected[1] = 401;
    QCOMPARE(statuses, expected);
    // The ended phone's scan is refused like any request without a session.
    QCOMPARE(scan(*phones[1], QStringLiteral("TX001")).status, 401);
    // Another user's phone is not his to end.
    QCOMPARE(clerks->get(QStringLiteral("/api/session")).status, 200);
}

void TestPhoneStockTake::phonesInAllAreLimited()
{
    cleanup();
    // At most two phones in all, and one per user.
    QVERIFY(startServer({QStringLiteral("--web-sessions"), QStringLiteral("2"), QStringLiteral("--web-sessions-per-user"),
                         QStringLiteral("1")}));
    phoneusers::add(*m_admin, 2, QStringLiteral("clerk"), phoneusers::only(19));
    phoneusers::add(*m_admin, 3, QStringLiteral("keeper"), phoneusers::only(19));
    // Admin and clerk fill both places.
    auto admin = signedIn(QStringLiteral("admin"), QStringLiteral("407259"));
    auto clerk = signedIn(QStringLiteral("clerk"), QStringLiteral("pw"));
    QVERIFY(admin && clerk);
    PhoneClient keeper(m_webPort);
    // Keeper is not at his own limit, so no phone of his can give way, and the full server refuses
    // him with the too-many-phones text.
    const PhoneClient::Reply refused = keeper.signIn(QStringLiteral("keeper"), QStringLiteral("pw"));
    QCOMPARE(refused.status, 401);
    QCOMPARE(refused.body.value(QStringLiteral("error")).toString(), QStringLiteral("登录的手机过多，请稍后再试"));
    // A user at his own limit takes his own phone's place, also when all are taken.
    auto clerkAgain = signedIn(QStringLiteral("clerk"), QStringLiteral("pw"));
    QVERIFY(clerkAgain);
    // The clerk's new phone took his older phone's place. Admin is untouched, and the total is
    // still two, so keeper stays refused.
    QCOMPARE(clerk->get(QStringLiteral("/api/session")).status, 401);
    QCOMPARE(admin->get(QStringLiteral("/api/session")).status, 200);
    QCOMPARE(keeper.signIn(QStringLiteral("keeper"), QStringLiteral("pw")).status, 401);
    // A phone signed out makes room.
    QCOMPARE(admin->post(QStringLiteral("/api/signout"), {}).status, 200);
    // After admin signs out, two places hold one phone and keeper gets in.
    QCOMPARE(keeper.signIn(QStringLiteral("keeper"), QStringLiteral("pw")).status, 200);
}

void TestPhoneStockTake::signOutOnlyByThePagesJsonRequest_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("body");
    // These three types can be sent by a plain form or a simple cross-site request. The "{}" body
    // is JSON in shape but labelled text/plain.
    QTest::newRow("form") << QByteArray("application/x-www-form-urlencoded") << QByteArray("a=1");
    QTest::newRow("multipart form") << QByteArray("multipart/form-data; boundary=x")
                                    << QByteArray("--x\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--x--\r\n");
    QTest::newRow("plain text") << QByteArray("text/plain") << QByteArray("{}");
}

void TestPhoneStockTake::signOutOnlyByThePagesJsonRequest()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, body);
    auto phone = signedIn(QStringLiteral("admin"), QStringLiteral("407259"));
    QVERIFY(phone);
    // What another site's form could send: refused, the phone stays signed in.
    const PhoneClient::Reply refused = phone->postRaw(QStringLiteral("/api/signout"), body, type.constData());
    QCOMPARE(refused.status, 415);
    QVERIFY(refused.cookie.isEmpty());
    QCOMPARE(phone->get(QStringLiteral("/api/session")).status, 200);
    // The client's normal post signs out (200), after which the session answers 401.
    QCOMPARE(phone->post(QStringLiteral("/api/signout"), {}).status, 200);
    QCOMPARE(phone->get(QStringLiteral("/api/session")).status, 401);
}

void TestPhoneStockTake::everyAnswerKeepsToHttps_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::newRow("the page") << "GET" << "/" << QByteArray() << 200;
    QTest::newRow("the service worker") << "GET" << "/sw.js" << QByteArray() << 200;
    QTest::newRow("not signed in") << "GET" << "/api/stocktakes" << QByteArray() << 401;
    QTest::newRow("no such file") << "GET" << "/nothing.js" << QByteArray() << 404;
    // The path is '/' followed by 9000 'a's, 9001 characters in all.
    QTest::newRow("address too long") << "GET" << QString(9000, u'a').prepend(u'/') << QByteArray() << 414;
    // 100 × 1024 = 102400 bytes.
    QTest::newRow("body too large") << "POST" << "/api/signin" << QByteArray(100 * 1024, 'a') << 413;
    // "{}" has no user name and is refused as a sign-in (401), not as a bad request.
    QTest::newRow("sign-in refused") << "POST" << "/api/signin" << QByteArray("{}") << 401;
}

void TestPhoneStockTake::everyAnswerKeepsToHttps()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    PhoneClient phone(m_webPort);
    // GET rows go through get. The others use postRaw with the client's default content type.
    const PhoneClient::Reply reply = method == u"GET" ? phone.get(path) : phone.postRaw(path, body);
    QCOMPARE(reply.status, status);
    // Headers are looked up by lower-case name. Both must be on every answer, errors included.
    QCOMPARE(reply.headers.value(QStringLiteral("strict-transport-security")), QStringLiteral("max-age=31536000"));
    QCOMPARE(reply.headers.value(QStringLiteral("x-content-type-options")), QStringLiteral("nosniff"));
}

void TestPhoneStockTake::listsTheStockTakes()
{
    PhoneClient phone(m_webPort);
    QCOMPARE(phone.signIn(QStringLiteral("admin"), QStringLiteral("407259")).status, 200);
    // The list is read from the reply's "stockTakes" array.
    const QJsonArray list = phone.get(QStringLiteral("/api/stocktakes")).body.value(QStringLiteral("stockTakes")).toArray();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().toObject().value(QStringLiteral("key")).toString(), StockTake);
    QCOMPARE(list.first().toObject().value(QStringLiteral("scope")).toString(), QStringLiteral("一车间"));
    const PhoneClient::Reply one = phone.get(QStringLiteral("/api/stocktakes/") + StockTake);
    QCOMPARE(one.status, 200);
    // The book total of 2 matches I_ZM_NUM in the seeded line.
    QCOMPARE(one.body.value(QStringLiteral("totals")).toObject().value(QStringLiteral("book")).toInt(), 2);
    // Its lines, which the phone keeps for counting offline.
    QCOMPARE(one.body.value(QStringLiteral("lines")).toArray(),
             QJsonArray({QJsonObject{{QStringLiteral("group"), QStringLiteral("电子设备/电脑")},
                                     {QStringLiteral("department"), QStringLiteral("一车间")},
                                     {QStringLiteral("book"), 2},
                                     {QStringLiteral("actual"), 2}}}));
    // An unknown key is answered 409, not 404.
    QCOMPARE(phone.get(QStringLiteral("/api/stocktakes/ZCPD0")).status, 409);
}

void TestPhoneStockTake::scansCountByTheRules_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("results");
    // Each code gets one result string, in the order sent.
    QTest::addColumn<int>("actual");
    // `actual` is the I_SJ_NUM expected after the scans.
    QTest::newRow("barcode") << QStringList{"TX001"} << QStringList{"已计数"} << 1;
    QTest::newRow("asset number, as the QR label holds it") << QStringList{"ZCXX002"} << QStringList{"已计数"} << 1;
    QTest::newRow("both of the group") << QStringList{"TX001", "ZCXX002"} << QStringList{"已计数", "已计数"} << 2;
    // The same asset by barcode and then by number: the second is answered as scanned before
    // (已扫描过), and the count stays 1.
    QTest::newRow("one asset by barcode and number")
        << QStringList{"TX001", "ZCXX001"} << QStringList{"已计数", "已扫描过"} << 1;
    QTest::newRow("another department") << QStringList{"TX003"} << QStringList{"不在盘点范围"} << 0;
    // An unknown code sent twice is also answered as scanned before the second time, and counts
    // nothing.
    QTest::newRow("no such asset, twice") << QStringList{"NOPE", "NOPE"} << QStringList{"无此资产", "已扫描过"} << 0;
    QTest::newRow("disposed") << QStringList{"TX004"} << QStringList{"已清理完成，不计数"} << 0;
    QTest::newRow("deleted") << QStringList{"ZCXX005"} << QStringList{"已删除，不计数"} << 0;
}

void TestPhoneStockTake::scansCountByTheRules()
{
    QFETCH(QStringList, codes);
    QFETCH(QStringList, results);
    QFETCH(int, actual);
    PhoneClient phone(m_webPort);
    QCOMPARE(phone.signIn(QStringLiteral("admin"), QStringLiteral("407259")).status, 200);
    QStringList seen;
    for (const QString &code : codes) {
        const PhoneClient::Reply reply = scan(phone, code);
        // Every scan is answered 200, whatever its result; the rule is carried in "result".
        QCOMPARE(reply.status, 200);
        seen.append(reply.body.value(QStringLiteral("result")).toString());
    }
    QCOMPARE(seen, results);
    // Counting by scanning starts from nothing, as on the workstation.
    QCOMPARE(number(QStringLiteral("select I_SJ_NUM from T_ZC_PD_DATA where N_PD_ID_FK = '%1'").arg(StockTake)), actual);
    QCOMPARE(number(QStringLiteral("select F_YK_NUM from T_ZC_PD_DATA where N_PD_ID_FK = '%1'").arg(StockTake)), actual - 2);
    // Answers of "scanned before" leave no row. For "no such asset, twice" the table holds only
    // the first answer.
    QStringList listed = results;
    listed.removeAll(QStringLiteral("已扫描过"));
    QCOMPARE(column(QStringLiteral("select N_SCAN_RESULT from T_ZC_PD_SCAN order by I_SCAN_NO")), listed);
    // The stored date is the one the phone sent, yesterday, not the day the server received it.
    QCOMPARE(column(QStringLiteral("select D_SCAN_DATE from T_ZC_PD_SCAN")).value(0).left(10),
             yesterday().toString(Qt::ISODate));
}

void TestPhoneStockTake::aScanSentTwiceCountsOnce()
{
    PhoneClient phone(m_webPort);
    QCOMPARE(phone.signIn(QStringLiteral("admin"), QStringLiteral("407259")).status, 200);
    // Sending this id twice stands for a queued scan whose first reply was lost.
    const QString id = QStringLiteral("scan-0001-phone");
    const PhoneClient::Reply first = scan(phone, QStringLiteral("TX001"), id);
    const PhoneClient::Reply again = scan(phone, QStringLiteral("TX001"), id);
    QCOMPARE(first.body.value(QStringLiteral("result")).toString(), QStringLiteral("已计数"));
    QCOMPARE(first.body.value(QStringLiteral("again")).toBool(), false);
    // The answer of the first time, not "scanned before".
    QCOMPARE(again.body.value(QStringLiteral("result")).toString(), QStringLiteral("已计数"));
    QCOMPARE(again.body.value(QStringLiteral("again")).toBool(), true);
    // One scan row and one counted asset; the totals in the second reply say the same.
    QCOMPARE(number(QStringLiteral("select count(*) from T_ZC_PD_SCAN")), 1);
    QCOMPARE(number(QStringLiteral("select I_SJ_NUM from T_ZC_PD_DATA")), 1);
    QCOMPARE(again.body.value(QStringLiteral("totals")).toObject().value(QStringLiteral("counted")).toInt(), 1);
}

void TestPhoneStockTake::scansAreLoggedWithThePhonesAddress()
{
    PhoneClient phone(m_webPort);
    QCOMPARE(phone.signIn(QStringLiteral("admin"), QStringLiteral("407259")).status, 200);
    QCOMPARE(scan(phone, QStringLiteral("TX001")).status, 200);
    const ResultSet rows = m_admin->open(Log, QStringLiteral("select Person, Computer, Remark from LogFile "
                                                             "where Remark like '手机扫描盘点%'"));
    // One scan writes exactly one log row.
    QCOMPARE(rows.rows.size(), 1);
    QCOMPARE(rows.rows.first().value(0).toString(), QStringLiteral("admin"));
    // The computer column holds the phone's address, loopback here because the client runs on the
    // same machine.
    QCOMPARE(rows.rows.first().value(1).toString(), QStringLiteral("手机 127.0.0.1"));
    // The remark joins the stock-take key, the code and the result.
    QCOMPARE(rows.rows.first().value(2).toString(), QStringLiteral("手机扫描盘点%1 TX001：已计数").arg(StockTake));
}

void TestPhoneStockTake::anotherUsersScanIsSentOnlyTakenOver_data()
{
    QTest::addColumn<QString>("madeBy");
    QTest::addColumn<bool>("takenOver");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("logged");
    const QString counted = QStringLiteral("手机扫描盘点%1 TX001：已计数").arg(StockTake);
    // `madeBy` goes in the "by" field. An empty value stands for a request that names no maker.
    QTest::newRow("his own") << "1" << false << 200 << counted;
    QTest::newRow("of an older page, saying nothing") << "" << false << 200 << counted;
    // A scan made by user 2 and sent by admin without takenOver is refused with 409, leaving no
    // scan row and no log row.
    QTest::newRow("another's, not taken over") << "2" << false << 409 << QString();
    QTest::newRow("another's, taken over") << "2" << true << 200 << counted + QStringLiteral("（clerk 的扫描，由 admin 发送）");
    // User code 9 is not in the user table, so the log names the maker by code.
    QTest::newRow("of a user deleted since, taken over")
        << "9" << true << 200 << counted + QStringLiteral("（用户 9 的扫描，由 admin 发送）");
}

void TestPhoneStockTake::anotherUsersScanIsSentOnlyTakenOver()
{
    QFETCH(QString, madeBy);
    QFETCH(bool, takenOver);
    QFETCH(int, status);
    QFETCH(QString, logged);
    // Added as code 2, so "by" "2" names the clerk.
    phoneusers::add(*m_admin, 2, QStringLiteral("clerk"), phoneusers::only(19));
    auto phone = signedIn(QStringLiteral("admin"), QStringLiteral("407259"));
    QVERIFY(phone);
    // Posted directly rather than through scan(), so that "by" and "takenOver" can be set. No time
    // field is sent.
    const PhoneClient::Reply reply = phone->post(QStringLiteral("/api/stocktakes/%1/scans").arg(StockTake),
                                                 {{QStringLiteral("id"), QStringLiteral("queued-by-clerk-1")},
                                                  {QStringLiteral("code"), QStringLiteral("TX001")},
                                                  {QStringLiteral("by"), madeBy},
                                                  {QStringLiteral("takenOver"), takenOver}});
    QCOMPARE(reply.status, status);
    // A scan row exists exactly when a log row is expected.
    QCOMPARE(number(QStringLiteral("select count(*) from T_ZC_PD_SCAN")), logged.isEmpty() ? 0 : 1);
    const ResultSet rows = m_admin->open(Log, QStringLiteral("select Person, Remark from LogFile "
                                                             "where Remark like '手机扫描盘点%'"));
    QStringList remarks;
    for (const QVariantList &row : rows.rows) {
        // Each log row is under admin, the sender, even for a scan another user made.
        QCOMPARE(row.value(0).toString(), QStringLiteral("admin"));
        remarks.append(row.value(1).toString());
    }
    QCOMPARE(remarks, logged.isEmpty() ? QStringList() : QStringList{logged});
}

void TestPhoneStockTake::rightTakenAwayRefusesScans()
{
    phoneusers::add(*m_admin, 2, QStringLiteral("clerk"), phoneusers::only(19));
    PhoneClient phone(m_webPort);
    QCOMPARE(phone.signIn(QStringLiteral("clerk"), QStringLiteral("pw")).status, 200);
    // Takes the right away while the clerk's session is still open, by writing a new rights string
    // into YH.
    m_admin->exec(Account, QStringLiteral("update YH set YHQX = '%1' where YHCODE = 2").arg(phoneusers::only(1)));
    const PhoneClient::Reply reply = scan(phone, QStringLiteral("TX001"));
    // The open session does not keep the right: the scan is refused with the not-enough-rights
    // text.
    QCOMPARE(reply.status, 409);
    QCOMPARE(reply.body.value(QStringLiteral("error")).toString(), QStringLiteral("您的权限不够，请与管理员联系！"));
    QCOMPARE(number(QStringLiteral("select count(*) from T_ZC_PD_SCAN")), 0);
    // The seeded actual of 2 is unchanged, since no scan reset or counted it.
    QCOMPARE(number(QStringLiteral("select I_SJ_NUM from T_ZC_PD_DATA")), 2);
}

void TestPhoneStockTake::twoPhonesAndAWorkstationAgree()
{
    phoneusers::add(*m_admin, 2, QStringLiteral("clerk"), phoneusers::only(19));
    // The workstation has the stock-take open as it was before the phones.
    const QString loaded = QString::number(number(QStringLiteral("select I_VERSION from T_ZC_PD")));
    PhoneClient first(m_webPort);
    PhoneClient second(m_webPort);
    QCOMPARE(first.signIn(QStringLiteral("admin"), QStringLiteral("407259")).status, 200);
    QCOMPARE(second.signIn(QStringLiteral("clerk"), QStringLiteral("pw")).status, 200);
    QStringList firstResults;
    QStringList secondResults;
    // Each call appends results in the order the codes were sent. Each thread writes only its own
    // list.
    const auto walk = [](PhoneClient &phone, const QStringList &codes, QStringList *results) {
        for (const QString &code : codes)
            results->append(scan(phone, code).body.value(QStringLiteral("result")).toString());
    };
    // TX001 and TX002 are ZC1 and ZC2 by barcode; TX003 is in another department.
    std::thread one(walk, std::ref(first), QStringList{"TX001", "TX002", "TX003", "NOPE"}, &firstResults);
    // ZCXX002 and ZCXX001 are the same two assets by number, so whichever phone is second to reach
    // each asset hears it was scanned before.
    std::thread two(walk, std::ref(second), QStringList{"ZCXX002", "ZCXX001", "NOPE", "TX004"}, &secondResults);
    // Both threads are joined before either list is read.
    one.join();
    two.join();
    // Each asset counted by exactly one of them; the other heard it was scanned.
    const QStringList all = firstResults + secondResults;
    // Tracing the eight scans: ZC1 and ZC2 are counted once each (2). Their second scans and the
    // second NOPE are scanned before (3). TX003, the first NOPE and TX004 each get their own
    // refusal.
    QCOMPARE(all.count(QStringLiteral("已计数")), 2);
    QCOMPARE(all.count(QStringLiteral("已扫描过")), 3);
    QCOMPARE(number(QStringLiteral("select I_SJ_NUM from T_ZC_PD_DATA")), 2);
    // Eight scans less the three scanned-before answers leave five rows.
    QCOMPARE(number(QStringLiteral("select count(*) from T_ZC_PD_SCAN")), 5);
    // The two threads draw scan numbers one to five with no gap or repeat.
    QCOMPARE(column(QStringLiteral("select I_SCAN_NO from T_ZC_PD_SCAN order by I_SCAN_NO")),
             (QStringList{"1", "2", "3", "4", "5"}));
    // What the phones show is what the workstation reads.
    const QJsonObject totals = first.get(QStringLiteral("/api/stocktakes/") + StockTake)
                                   .body.value(QStringLiteral("totals")).toObject();
    QCOMPARE(totals.value(QStringLiteral("actual")).toInt(), 2);
    QCOMPARE(totals.value(QStringLiteral("scans")).toInt(), 5);
    QCOMPARE(totals.value(QStringLiteral("counted")).toInt(), 2);
    // A save of the stock-take as loaded before would overwrite the scans: refused.
    QCOMPARE(m_admin->exec(Account, QStringLiteral("update T_ZC_PD set I_VERSION = I_VERSION + 1 where N_PD_ID = '%1' "
                                                   "and I_VERSION = %2").arg(StockTake, loaded)),
             0);
}

// Runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestPhoneStockTake)
#include "tst_phonestocktake.moc"
