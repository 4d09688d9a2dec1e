// The phone page's connections against a real server: heads and bodies
// past their limits are refused without being kept, a head that trickles
// in is closed by its deadline, slow connections leave the page answering
// others, and kept-alive connections carry request after request.
#include <QtTest>

#include <memory>
#include <vector>

#include "httpsprobe.h"
#include "phoneclient.h"
#include "testserver.h"

namespace {

// Header lines as a flood sends them: short, many.
QByteArray headerLines(int count)
{
    QByteArray lines;
    lines.reserve(qsizetype(count) * 24);
    for (int i = 0; i < count; ++i)
        lines += "X-Flood-" + QByteArray::number(i) + ": abcdefgh\r\n";
    return lines;
}

} // namespace

class TestPhoneConnections : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void refusesPastItsLimits_data();
    void refusesPastItsLimits();
    void aHeaderFloodIsNotKept();
    void aTricklingHeadIsClosedByItsDeadline();
    void slowConnectionsLeaveThePageAnswering();
    void keptAliveConnectionCarriesSeveralRequests_data();
    void keptAliveConnectionCarriesSeveralRequests();

private:
    std::unique_ptr<TestServer> m_server;
    quint16 m_webPort = 0;
};

void TestPhoneConnections::initTestCase()
{
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->start({QStringLiteral("--web-port"), QStringLiteral("0")}));
    m_webPort = quint16(PhoneClient::webPort(*m_server));
    QVERIFY(m_webPort > 0);
}

void TestPhoneConnections::cleanupTestCase()
{
    m_server.reset();
}

void TestPhoneConnections::refusesPastItsLimits_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::newRow("101 header lines") << HttpsProbe::request("GET", "/", headerLines(100)) << 431;
    QTest::newRow("a head over 16 KiB") << HttpsProbe::request("GET", "/", "X-Big: " + QByteArray(17 * 1024, 'a') + "\r\n")
                                        << 431;
    // Refused before the body is read: none is sent.
    QTest::newRow("a body told over 64 KiB") << QByteArray("POST /api/signin HTTP/1.1\r\nHost: phone\r\n"
                                                           "Content-Type: application/json\r\n"
                                                           "Content-Length: 1000000000\r\n\r\n")
                                             << 413;
    QByteArray chunked("POST /api/signin HTTP/1.1\r\nHost: phone\r\nContent-Type: application/json\r\n"
                       "Transfer-Encoding: chunked\r\n\r\n");
    for (int i = 0; i < 70; ++i)
        chunked += "400\r\n" + QByteArray(1024, ' ') + "\r\n";
    QTest::newRow("a chunked body over 64 KiB") << chunked + "0\r\n\r\n" << 413;
    QTest::newRow("not HTTP") << QByteArray("HELLO\r\n\r\n") << 400;
}

void TestPhoneConnections::refusesPastItsLimits()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    HttpsProbe probe(m_webPort);
    QVERIFY(probe.waitForEncrypted());
    probe.sendUntilAnswered(request);
    const HttpsProbe::Response response = probe.response();
    QCOMPARE(response.status, status);
    QCOMPARE(response.header("Connection"), QByteArray("close"));
    QCOMPARE(response.header("Strict-Transport-Security"), QByteArray("max-age=31536000"));
    QTRY_VERIFY_WITH_TIMEOUT(probe.isClosed(), 30000);
}

void TestPhoneConnections::aHeaderFloodIsNotKept()
{
    // 250,000 header lines, about 7 MB: the server answers after a few
    // KiB and keeps none of the rest.
    const QByteArray flood = HttpsProbe::request("GET", "/", headerLines(250000));
    const auto floodOnce = [&] {
        HttpsProbe probe(m_webPort);
        QVERIFY(probe.waitForEncrypted());
        probe.sendUntilAnswered(flood);
        QCOMPARE(probe.response().status, 431);
    };
    floodOnce(); // the threads' first buffers are not what is measured
    const qint64 before = m_server->processStatus("VmRSS");
    QVERIFY(before > 0);
    for (int i = 0; i < 10; ++i)
        floodOnce();
    PhoneClient phone(m_webPort);
    QCOMPARE(phone.get(QStringLiteral("/")).status, 200);
    const qint64 grownKiB = m_server->processStatus("VmRSS") - before;
    QVERIFY2(grownKiB < 20 * 1024, qPrintable(QStringLiteral("resident memory grew %1 KiB").arg(grownKiB)));
}

void TestPhoneConnections::aTricklingHeadIsClosedByItsDeadline()
{
    HttpsProbe probe(m_webPort);
    QVERIFY(probe.waitForEncrypted());
    // A byte a second: each byte must not put the head's deadline off.
    const QByteArray head = HttpsProbe::request("GET", "/", headerLines(100));
    qsizetype next = 0;
    QTimer trickle;
    connect(&trickle, &QTimer::timeout, this, [&] {
        if (!probe.isClosed() && next < head.size())
            probe.send(head.mid(next++, 1));
    });
    trickle.start(1000);
    probe.send(head.mid(next++, 1));
    // Refused and closed while the head is still coming.
    QTRY_VERIFY_WITH_TIMEOUT(probe.isClosed(), 60000);
    QVERIFY(next < head.size());
    QCOMPARE(probe.response().status, 408);
}

void TestPhoneConnections::slowConnectionsLeaveThePageAnswering()
{
    // More slow connections than the old server had threads, each sending
    // a byte of its head now and then.
    std::vector<std::unique_ptr<HttpsProbe>> slow;
    for (int i = 0; i < 40; ++i) {
        slow.push_back(std::make_unique<HttpsProbe>(m_webPort));
        QVERIFY(slow.back()->waitForEncrypted());
        slow.back()->send("G");
    }
    QTimer trickle;
    connect(&trickle, &QTimer::timeout, this, [&] {
        for (auto &probe : slow) {
            if (!probe->isClosed())
                probe->send("E");
        }
    });
    trickle.start(1000);
    PhoneClient phone(m_webPort);
    QCOMPARE(phone.get(QStringLiteral("/")).status, 200);
    QCOMPARE(phone.get(QStringLiteral("/api/session")).status, 401);
}

void TestPhoneConnections::keptAliveConnectionCarriesSeveralRequests_data()
{
    QTest::addColumn<bool>("together");
    QTest::newRow("one after the other") << false;
    QTest::newRow("sent together") << true;
}

void TestPhoneConnections::keptAliveConnectionCarriesSeveralRequests()
{
    QFETCH(bool, together);
    HttpsProbe probe(m_webPort);
    QVERIFY(probe.waitForEncrypted());
    const QByteArray first = HttpsProbe::request("GET", "/api/session");
    const QByteArray second = HttpsProbe::request("GET", "/app.js");
    const QByteArray third = HttpsProbe::request("POST", "/api/signin", {}, "{}");
    HttpsProbe::Response answers[3];
    if (together) {
        probe.send(first + second + third);
        for (HttpsProbe::Response &answer : answers)
            answer = probe.response();
    } else {
        int i = 0;
        for (const QByteArray &request : {first, second, third}) {
            probe.send(request);
            answers[i++] = probe.response();
        }
    }
    // Answered in order, the connection open after each.
    QCOMPARE(answers[0].status, 401);
    QCOMPARE(answers[1].status, 200);
    QVERIFY(answers[1].header("Content-Type").startsWith("text/javascript"));
    QCOMPARE(answers[2].status, 401);
    QVERIFY(answers[2].header("Connection").isEmpty());
    QVERIFY(!probe.isClosed());
}

QTEST_GUILESS_MAIN(TestPhoneConnections)
#include "tst_phoneconnections.moc"
