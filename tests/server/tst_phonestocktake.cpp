// The phone's stock-take API against a real server: sign-in and its
// refusals, sessions that end, and scans counted by the stock-take's rules,
// once each, also with two phones and a workstation at the same time.
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <thread>

#include "phoneclient.h"
#include "testserver.h"

namespace {

const QString Account = QStringLiteral("DataSetProvider1");
const QString Log = QStringLiteral("DataSetProviderLogFile");
const QString StockTake = QStringLiteral("ZCPD20260101001");

QString only(int granted)
{
    QString rights(110, u'0');
    rights[granted - 1] = u'1';
    return rights;
}

// When the scans were made: sent the day after, from the offline queue.
QDate yesterday()
{
    return QDate::currentDate().addDays(-1);
}

// A phone scanning the stock-take, the scan made yesterday (sent late).
PhoneClient::Reply scan(PhoneClient &phone, const QString &code, const QString &id = {})
{
    return phone.scan(StockTake, code, id, yesterday().toString(Qt::ISODate) + QStringLiteral("T10:00:00"));
}

} // namespace

class TestPhoneStockTake : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void signInGivesAStrictCookie();
    void signInRefusals_data();
    void signInRefusals();
    void repeatedFailuresHoldBackTheRightPassword();
    void withoutSessionNothingIsAnswered();
    void idleSessionEnds();
    void listsTheStockTakes();
    void scansCountByTheRules_data();
    void scansCountByTheRules();
    void aScanSentTwiceCountsOnce();
    void scansAreLoggedWithThePhonesAddress();
    void rightTakenAwayRefusesScans();
    void twoPhonesAndAWorkstationAgree();

private:
    bool startServer(const QStringList &extra = {});
    void addUser(qint64 code, const QString &name, const QString &rights);
    qint64 number(const QString &sql);
    QStringList column(const QString &sql);

    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<RemoteClient> m_admin;
    int m_webPort = 0;
};

bool TestPhoneStockTake::startServer(const QStringList &extra)
{
    m_server = std::make_unique<TestServer>();
    if (!m_server->start(QStringList{QStringLiteral("--web-port"), QStringLiteral("0")} + extra)
        || !m_server->waitForOutput(QStringLiteral("stock-take page on https://")))
        return false;
    m_webPort = PhoneClient::webPort(*m_server);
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
    m_admin->exec(Account, QStringLiteral("insert into T_ZC_PD (N_PD_ID, N_PD_M_ID, N_TYPE_ID, N_TYPE_ID2, N_TYPE_ID3, N_BUMEN, "
                                          "N_BD_REN, N_REG_REMARK, N_REG_NAME, D_REG_DATE) values ('%1', '%1', '', '', '', "
                                          "'一车间', '张三', '', 'admin', '2026-01-05')").arg(StockTake));
    m_admin->exec(Account, QStringLiteral("insert into T_ZC_PD_DATA (N_PD_DATA_ID, N_PD_ID_FK, N_TYPE_ID, N_TYPE_ID2, N_TYPE_ID3, "
                                          "N_BUMEN, I_ZM_NUM, I_SJ_NUM, N_PD_REMARK, F_YK_NUM, D_PD_DATE) values "
                                          "('1', '%1', '电子设备', '电脑', '', '一车间', 2, 2, '', 0, '2026-01-05')").arg(StockTake));
    return true;
}

void TestPhoneStockTake::init()
{
    QVERIFY(startServer());
}

void TestPhoneStockTake::cleanup()
{
    m_admin.reset();
    m_server.reset();
}

void TestPhoneStockTake::addUser(qint64 code, const QString &name, const QString &rights)
{
    m_admin->exec(Account, QStringLiteral("insert into YH (YHCODE, YHMC, YHQX, BZ) values (%1, '%2', '%3', '')")
                               .arg(code).arg(name, rights));
    m_admin->call(QStringLiteral("SetUserPassword"), {QString::number(code), QStringLiteral("pw")});
}

qint64 TestPhoneStockTake::number(const QString &sql)
{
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
    const PhoneClient::Reply reply = phone.signIn(QStringLiteral("admin"), QStringLiteral("407259"));
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.body.value(QStringLiteral("user")).toString(), QStringLiteral("admin"));
    QVERIFY2(QRegularExpression(QStringLiteral("^asset_session=[0-9a-f]{64}; Path=/; Max-Age=\\d+; HttpOnly; Secure; "
                                               "SameSite=Strict$"))
                 .match(reply.cookie)
                 .hasMatch(),
             qPrintable(reply.cookie));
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
    const QString wrong = QStringLiteral("用户名或密码错误（多次错误后需稍等再试）");
    QTest::newRow("wrong password") << "admin" << "000000" << "1" << 401 << wrong;
    QTest::newRow("nobody of that name") << "nobody" << "pw" << "1" << 401 << wrong;
    QTest::newRow("no such account set") << "admin" << "407259" << "11" << 401
                                         << QStringLiteral("帐套号无效: \"11\"（应为 1 到 10 的整数）");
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
    QString rights(110, u'1');
    rights[18] = u'0';
    addUser(2, QStringLiteral("clerk"), rights);
    PhoneClient phone(m_webPort);
    const PhoneClient::Reply reply = phone.signIn(user, password, accountSet);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.body.value(QStringLiteral("error")).toString(), error);
    QVERIFY(reply.cookie.isEmpty());
    QCOMPARE(phone.get(QStringLiteral("/api/stocktakes")).status, 401);
}

void TestPhoneStockTake::repeatedFailuresHoldBackTheRightPassword()
{
    PhoneClient phone(m_webPort);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(phone.signIn(QStringLiteral("admin"), QStringLiteral("wrong")).status, 401);
    // The workstations' throttle: this address must wait now.
    QCOMPARE(phone.signIn(QStringLiteral("admin"), QStringLiteral("407259")).status, 401);
    QVERIFY(number(QStringLiteral("select count(*) from T_ZC_PD_SCAN")) == 0);
}

void TestPhoneStockTake::withoutSessionNothingIsAnswered()
{
    PhoneClient phone(m_webPort);
    for (const QString &cookie : QStringList{QString(), QStringLiteral("asset_session=") + QString(64, u'a')}) {
        phone.setCookie(cookie);
        const PhoneClient::Reply list = phone.get(QStringLiteral("/api/stocktakes"));
        QCOMPARE(list.status, 401);
        QCOMPARE(list.body.value(QStringLiteral("error")).toString(), QStringLiteral("登录已过期，请重新登录"));
        QCOMPARE(scan(phone, QStringLiteral("TX001")).status, 401);
    }
    QCOMPARE(number(QStringLiteral("select count(*) from T_ZC_PD_SCAN")), 0);
}

void TestPhoneStockTake::idleSessionEnds()
{
    cleanup();
    QVERIFY(startServer({QStringLiteral("--web-session-seconds"), QStringLiteral("1")}));
    PhoneClient phone(m_webPort);
    QCOMPARE(phone.signIn(QStringLiteral("admin"), QStringLiteral("407259")).status, 200);
    QCOMPARE(m_admin->call(QStringLiteral("ZTInUse"), {QStringLiteral("1")}).toInteger(), 1);
    // Left alone for longer than a session may idle (every request would keep
    // it); its account set is let go without another phone calling.
    QTest::qWait(2500);
    QCOMPARE(m_admin->call(QStringLiteral("ZTInUse"), {QStringLiteral("1")}).toInteger(), 0);
    QCOMPARE(phone.get(QStringLiteral("/api/stocktakes")).status, 401);
    QCOMPARE(scan(phone, QStringLiteral("TX001")).status, 401);
    QCOMPARE(number(QStringLiteral("select count(*) from T_ZC_PD_SCAN")), 0);
}

void TestPhoneStockTake::listsTheStockTakes()
{
    PhoneClient phone(m_webPort);
    QCOMPARE(phone.signIn(QStringLiteral("admin"), QStringLiteral("407259")).status, 200);
    const QJsonArray list = phone.get(QStringLiteral("/api/stocktakes")).body.value(QStringLiteral("stockTakes")).toArray();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().toObject().value(QStringLiteral("key")).toString(), StockTake);
    QCOMPARE(list.first().toObject().value(QStringLiteral("scope")).toString(), QStringLiteral("一车间"));
    const PhoneClient::Reply one = phone.get(QStringLiteral("/api/stocktakes/") + StockTake);
    QCOMPARE(one.status, 200);
    QCOMPARE(one.body.value(QStringLiteral("totals")).toObject().value(QStringLiteral("book")).toInt(), 2);
    QCOMPARE(phone.get(QStringLiteral("/api/stocktakes/ZCPD0")).status, 409);
}

void TestPhoneStockTake::scansCountByTheRules_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<int>("actual");
    QTest::newRow("barcode") << QStringList{"TX001"} << QStringList{"已计数"} << 1;
    QTest::newRow("asset number, as the QR label holds it") << QStringList{"ZCXX002"} << QStringList{"已计数"} << 1;
    QTest::newRow("both of the group") << QStringList{"TX001", "ZCXX002"} << QStringList{"已计数", "已计数"} << 2;
    QTest::newRow("one asset by barcode and number")
        << QStringList{"TX001", "ZCXX001"} << QStringList{"已计数", "已扫描过"} << 1;
    QTest::newRow("another department") << QStringList{"TX003"} << QStringList{"不在盘点范围"} << 0;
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
        QCOMPARE(reply.status, 200);
        seen.append(reply.body.value(QStringLiteral("result")).toString());
    }
    QCOMPARE(seen, results);
    // Counting by scanning starts from nothing, as on the workstation.
    QCOMPARE(number(QStringLiteral("select I_SJ_NUM from T_ZC_PD_DATA where N_PD_ID_FK = '%1'").arg(StockTake)), actual);
    QCOMPARE(number(QStringLiteral("select F_YK_NUM from T_ZC_PD_DATA where N_PD_ID_FK = '%1'").arg(StockTake)), actual - 2);
    QStringList listed = results;
    listed.removeAll(QStringLiteral("已扫描过"));
    QCOMPARE(column(QStringLiteral("select N_SCAN_RESULT from T_ZC_PD_SCAN order by I_SCAN_NO")), listed);
    QCOMPARE(column(QStringLiteral("select D_SCAN_DATE from T_ZC_PD_SCAN")).value(0).left(10),
             yesterday().toString(Qt::ISODate));
}

void TestPhoneStockTake::aScanSentTwiceCountsOnce()
{
    PhoneClient phone(m_webPort);
    QCOMPARE(phone.signIn(QStringLiteral("admin"), QStringLiteral("407259")).status, 200);
    const QString id = QStringLiteral("scan-0001-phone");
    const PhoneClient::Reply first = scan(phone, QStringLiteral("TX001"), id);
    const PhoneClient::Reply again = scan(phone, QStringLiteral("TX001"), id);
    QCOMPARE(first.body.value(QStringLiteral("result")).toString(), QStringLiteral("已计数"));
    QCOMPARE(first.body.value(QStringLiteral("again")).toBool(), false);
    // The answer of the first time, not "scanned before".
    QCOMPARE(again.body.value(QStringLiteral("result")).toString(), QStringLiteral("已计数"));
    QCOMPARE(again.body.value(QStringLiteral("again")).toBool(), true);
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
    QCOMPARE(rows.rows.size(), 1);
    QCOMPARE(rows.rows.first().value(0).toString(), QStringLiteral("admin"));
    QCOMPARE(rows.rows.first().value(1).toString(), QStringLiteral("手机 127.0.0.1"));
    QCOMPARE(rows.rows.first().value(2).toString(), QStringLiteral("手机扫描盘点%1 TX001：已计数").arg(StockTake));
}

void TestPhoneStockTake::rightTakenAwayRefusesScans()
{
    addUser(2, QStringLiteral("clerk"), only(19));
    PhoneClient phone(m_webPort);
    QCOMPARE(phone.signIn(QStringLiteral("clerk"), QStringLiteral("pw")).status, 200);
    m_admin->exec(Account, QStringLiteral("update YH set YHQX = '%1' where YHCODE = 2").arg(only(1)));
    const PhoneClient::Reply reply = scan(phone, QStringLiteral("TX001"));
    QCOMPARE(reply.status, 409);
    QCOMPARE(reply.body.value(QStringLiteral("error")).toString(), QStringLiteral("您的权限不够，请与管理员联系！"));
    QCOMPARE(number(QStringLiteral("select count(*) from T_ZC_PD_SCAN")), 0);
    QCOMPARE(number(QStringLiteral("select I_SJ_NUM from T_ZC_PD_DATA")), 2);
}

void TestPhoneStockTake::twoPhonesAndAWorkstationAgree()
{
    addUser(2, QStringLiteral("clerk"), only(19));
    // The workstation has the stock-take open as it was before the phones.
    const QString loaded = QString::number(number(QStringLiteral("select I_VERSION from T_ZC_PD")));
    PhoneClient first(m_webPort);
    PhoneClient second(m_webPort);
    QCOMPARE(first.signIn(QStringLiteral("admin"), QStringLiteral("407259")).status, 200);
    QCOMPARE(second.signIn(QStringLiteral("clerk"), QStringLiteral("pw")).status, 200);
    QStringList firstResults;
    QStringList secondResults;
    const auto walk = [](PhoneClient &phone, const QStringList &codes, QStringList *results) {
        for (const QString &code : codes)
            results->append(scan(phone, code).body.value(QStringLiteral("result")).toString());
    };
    std::thread one(walk, std::ref(first), QStringList{"TX001", "TX002", "TX003", "NOPE"}, &firstResults);
    std::thread two(walk, std::ref(second), QStringList{"ZCXX002", "ZCXX001", "NOPE", "TX004"}, &secondResults);
    one.join();
    two.join();
    // Each asset counted by exactly one of them; the other heard it was scanned.
    const QStringList all = firstResults + secondResults;
    QCOMPARE(all.count(QStringLiteral("已计数")), 2);
    QCOMPARE(all.count(QStringLiteral("已扫描过")), 3);
    QCOMPARE(number(QStringLiteral("select I_SJ_NUM from T_ZC_PD_DATA")), 2);
    QCOMPARE(number(QStringLiteral("select count(*) from T_ZC_PD_SCAN")), 5);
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

QTEST_GUILESS_MAIN(TestPhoneStockTake)
#include "tst_phonestocktake.moc"
