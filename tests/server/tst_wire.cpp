// Bad input on the wire: answered or cut off, and nobody else disturbed.
#include <QtTest>

#include <QCborMap>
#include <QTcpSocket>
#include <QtEndian>

#include "frame.h"
#include "rawclient.h"
#include "testserver.h"
#include "wire.h"

namespace {

// Builds a call request through RawClient::call with a default id of 7. The error-reply checks
// below compare against that id.
QCborMap call(const QString &method, const QCborArray &args, qint64 id = 7)
{
    return RawClient::call(method, args, id);
}

} // namespace

class TestWire : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void greetingIsRequired_data();
    void greetingIsRequired();
    void badRequestsGetErrorReplies_data();
    void badRequestsGetErrorReplies();
    void brokenFramingClosesOnlyThatConnection_data();
    void brokenFramingClosesOnlyThatConnection();
    void repliesComeInOrder();
    void errorsQuoteLittleOfABadArgument_data();
    void errorsQuoteLittleOfABadArgument();

private:
    // One server is shared by every test function and started once in initTestCase. Each case
    // opens its own clients against that running process. This is what lets the framing test check
    // that another connection is left undisturbed.
    TestServer m_server;
};

void TestWire::initTestCase()
{
    QVERIFY(m_server.start());
}

void TestWire::greetingIsRequired_data()
{
    // Each row is a first message that must not pass as a greeting: a call before hello, a wrong
    // object, version 2, version 1.5, or version "1" as text. Each must get an error reply and
    // then a closed connection.
    QTest::addColumn<QCborMap>("first");
    QTest::newRow("a call before hello") << call(QStringLiteral("GetTime"), {});
    QTest::newRow("wrong object") << QCborMap{{QStringLiteral("op"), QStringLiteral("hello")},
                                              {QStringLiteral("object"), QStringLiteral("other.Object")},
                                              {QStringLiteral("version"), 1}};
    QTest::newRow("wrong version") << QCborMap{{QStringLiteral("op"), QStringLiteral("hello")},
                                               {QStringLiteral("object"), QStringLiteral("assetserver.FWQ")},
                                               {QStringLiteral("version"), 2}};
    QTest::newRow("version as a fraction") << QCborMap{{QStringLiteral("op"), QStringLiteral("hello")},
                                                       {QStringLiteral("object"), QStringLiteral("assetserver.FWQ")},
                                                       {QStringLiteral("version"), 1.5}};
    QTest::newRow("version as text") << QCborMap{{QStringLiteral("op"), QStringLiteral("hello")},
                                                 {QStringLiteral("object"), QStringLiteral("assetserver.FWQ")},
                                                 {QStringLiteral("version"), QStringLiteral("1")}};
}

void TestWire::greetingIsRequired()
{
    QFETCH(QCborMap, first);
    RawClient client(m_server.port());
    client.send(first);
    const QCborMap reply = client.reply();
    // toBool(true) defaults to true, so a reply without an "ok" key fails this comparison instead
    // of passing as false.
    QCOMPARE(reply.value(QStringLiteral("ok")).toBool(true), false);
    QVERIFY(!reply.value(QStringLiteral("error")).toString().isEmpty());
    QVERIFY(client.closedByServer());
}

void TestWire::badRequestsGetErrorReplies_data()
{
    // The payloads are sent raw after a valid hello. hasId says whether the payload carried id 7,
    // which the error reply must then echo. Garbage bytes, a non-map, or a map without an id
    // cannot be matched to a request, so those rows expect no id.
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("hasId");
    const auto cbor = [](const QCborMap &map) { return map.toCborValue().toCbor(); };
    // The explicit size of 10 takes exactly the two high bytes, the space and the seven letters,
    // with no terminating zero.
    QTest::newRow("not cbor") << QByteArray("\xff\xfe garbage", 10) << false;
    QTest::newRow("not a map") << QCborValue(QCborArray{1, 2}).toCbor() << false;
    QTest::newRow("no id") << cbor({{QStringLiteral("op"), QStringLiteral("call")}}) << false;
    QTest::newRow("no op") << cbor({{QStringLiteral("id"), 7}}) << true;
    QTest::newRow("unknown op") << cbor({{QStringLiteral("id"), 7}, {QStringLiteral("op"), QStringLiteral("drop")}}) << true;
    QTest::newRow("open without sql") << cbor({{QStringLiteral("id"), 7}, {QStringLiteral("op"), QStringLiteral("open")},
                                               {QStringLiteral("provider"), QStringLiteral("DataSetProviderLogFile")}}) << true;
    QTest::newRow("unknown method") << cbor(call(QStringLiteral("FormatDisk"), {})) << true;
    // These rows test argument checking: GetClient given too few arguments, SetZT given a number
    // where text belongs, and SavePictrue given text where bytes belong.
    QTest::newRow("too few arguments") << cbor(call(QStringLiteral("GetClient"), {QStringLiteral("pc")})) << true;
    QTest::newRow("number where text belongs") << cbor(call(QStringLiteral("SetZT"), {1})) << true;
    QTest::newRow("text where bytes belong")
        << cbor(call(QStringLiteral("SavePictrue"), {QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("select 1"),
                                                      QStringLiteral("I_IMG"), 2})) << true;
    QTest::newRow("args not an array") << cbor({{QStringLiteral("id"), 7}, {QStringLiteral("op"), QStringLiteral("call")},
                                                {QStringLiteral("method"), QStringLiteral("GetTime")},
                                                {QStringLiteral("args"), QStringLiteral("x")}}) << true;
}

void TestWire::badRequestsGetErrorReplies()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, hasId);
    RawClient client(m_server.port());
    client.hello();
    // encodeFrame gives the payload a valid length prefix, so only the content is bad and the
    // connection is not cut for broken framing.
    client.sendBytes(encodeFrame(payload));
    const QCborMap reply = client.reply();
    QCOMPARE(reply.value(QStringLiteral("ok")).toBool(true), false);
    QVERIFY(!reply.value(QStringLiteral("error")).toString().isEmpty());
    if (hasId)
        QCOMPARE(reply.value(QStringLiteral("id")).toInteger(), 7);

    // The connection goes on serving.
    client.send(call(QStringLiteral("GetTime"), {}, 8));
    // A following GetTime with id 8 must succeed with its own id. This shows the bad request ended
    // neither the connection nor its greeting.
    const QCborMap next = client.reply();
    QCOMPARE(next.value(QStringLiteral("id")).toInteger(), 8);
    QVERIFY(next.value(QStringLiteral("ok")).toBool());
}

void TestWire::brokenFramingClosesOnlyThatConnection_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Each row is a bare big-endian 4-byte length prefix with no body. MaxRequestSize + 1 is the
    // first size over the limit, and 0xFFFFFFFF is the largest size a 32-bit prefix can state.
    QByteArray huge(4, Qt::Uninitialized);
    qToBigEndian<quint32>(wire::MaxRequestSize + 1, huge.data());
    QTest::newRow("length over the limit") << huge;
    QByteArray maximal(4, Qt::Uninitialized);
    qToBigEndian<quint32>(0xFFFFFFFFu, maximal.data());
    QTest::newRow("largest length") << maximal;
}

void TestWire::brokenFramingClosesOnlyThatConnection()
{
    QFETCH(QByteArray, bytes);
    // The bystander connects before the broken client, so it is already open when the server cuts
    // the other connection. Afterwards its query must still count one row in YH.
    auto bystander = m_server.connectToAccountSet();
    RawClient client(m_server.port());
    client.hello();
    client.sendBytes(bytes);
    const QCborMap reply = client.reply();
    // The server first answers with an error containing the expected word and then closes. Only
    // after that is the bystander checked.
    QVERIFY(reply.value(QStringLiteral("error")).toString().contains(QStringLiteral("长度")));
    QVERIFY(client.closedByServer());

    QCOMPARE(bystander->open(QStringLiteral("DataSetProvider1"), QStringLiteral("select count(*) from YH"))
                 .rows.first().first().toInt(), 1);
}

void TestWire::repliesComeInOrder()
{
    RawClient client(m_server.port());
    client.hello();
    // Several requests in one write: one reply each, in order.
    QByteArray batch;
    // Five GetTime frames with ids 1 to 5 are joined and sent in a single write. The server must
    // split them and answer each one, in the order sent.
    for (qint64 id = 1; id <= 5; ++id)
        batch += encodeFrame(call(QStringLiteral("GetTime"), {}, id).toCborValue().toCbor());
    client.sendBytes(batch);
    for (qint64 id = 1; id <= 5; ++id)
        QCOMPARE(client.reply().value(QStringLiteral("id")).toInteger(), id);
}

void TestWire::errorsQuoteLittleOfABadArgument_data()
{
    QTest::addColumn<QCborMap>("request");
    // One 100000-character value is placed, in turn, in the method name, the account-set number,
    // the provider, and the op.
    const QString huge(100000, u'x');
    QTest::newRow("method name") << call(huge, {});
    QTest::newRow("account-set number") << call(QStringLiteral("SetZT"), {huge});
    QTest::newRow("provider") << RawClient::open(huge, QStringLiteral("select 1"));
    QTest::newRow("op") << QCborMap{{QStringLiteral("id"), 7}, {QStringLiteral("op"), huge}};
}

void TestWire::errorsQuoteLittleOfABadArgument()
{
    QFETCH(QCborMap, request);
    RawClient client(m_server.port());
    client.hello();
    client.send(request);
    const QString error = client.reply().value(QStringLiteral("error")).toString();
    // Containing 200 consecutive x's but not 201 pins the quoted excerpt at exactly 200
    // characters. On failure, the first 300 characters of the error are printed.
    QVERIFY(error.contains(QString(200, u'x')));
    QVERIFY2(!error.contains(QString(201, u'x')), qPrintable(error.left(300)));
}

QTEST_GUILESS_MAIN(TestWire)
#include "tst_wire.moc"
