// Bad input on the wire: answered or cut off, and nobody else disturbed.
#include <QtTest>

#include <QCborMap>
#include <QTcpSocket>
#include <QtEndian>

#include "frame.h"
#include "testserver.h"
#include "wire.h"

namespace {

// A client that speaks raw frames, to send what RemoteClient never would.
class RawClient
{
public:
    explicit RawClient(quint16 port)
    {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        m_socket.waitForConnected(5000);
    }

    void sendBytes(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        m_socket.flush();
    }
    void send(const QCborMap &message) { sendBytes(encodeFrame(message.toCborValue().toCbor())); }
    void hello()
    {
        send(QCborMap{{QStringLiteral("op"), QStringLiteral("hello")},
                      {QStringLiteral("object"), QStringLiteral("assetserver.FWQ")},
                      {QStringLiteral("version"), 1}});
        reply();
    }

    // The next reply, or an invalid map when the connection closed first.
    QCborMap reply()
    {
        QByteArray payload;
        while (m_reader.next(&payload) != FrameReader::Status::Frame) {
            if (!m_socket.waitForReadyRead(5000))
                return QCborMap{{QStringLiteral("closed"), true}};
            m_reader.append(m_socket.readAll());
        }
        return QCborValue::fromCbor(payload).toMap();
    }

    bool closedByServer()
    {
        if (m_socket.state() == QAbstractSocket::UnconnectedState)
            return true;
        m_socket.waitForDisconnected(5000);
        return m_socket.state() == QAbstractSocket::UnconnectedState;
    }

private:
    QTcpSocket m_socket;
    FrameReader m_reader{wire::MaxReplySize};
};

QCborMap call(const QString &method, const QCborArray &args, qint64 id = 7)
{
    return QCborMap{{QStringLiteral("id"), id}, {QStringLiteral("op"), QStringLiteral("call")},
                    {QStringLiteral("method"), method}, {QStringLiteral("args"), args}};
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

private:
    TestServer m_server;
};

void TestWire::initTestCase()
{
    QVERIFY(m_server.start());
}

void TestWire::greetingIsRequired_data()
{
    QTest::addColumn<QCborMap>("first");
    QTest::newRow("a call before hello") << call(QStringLiteral("GetTime"), {});
    QTest::newRow("wrong object") << QCborMap{{QStringLiteral("op"), QStringLiteral("hello")},
                                              {QStringLiteral("object"), QStringLiteral("other.Object")},
                                              {QStringLiteral("version"), 1}};
    QTest::newRow("wrong version") << QCborMap{{QStringLiteral("op"), QStringLiteral("hello")},
                                               {QStringLiteral("object"), QStringLiteral("assetserver.FWQ")},
                                               {QStringLiteral("version"), 2}};
}

void TestWire::greetingIsRequired()
{
    QFETCH(QCborMap, first);
    RawClient client(m_server.port());
    client.send(first);
    const QCborMap reply = client.reply();
    QCOMPARE(reply.value(QStringLiteral("ok")).toBool(true), false);
    QVERIFY(!reply.value(QStringLiteral("error")).toString().isEmpty());
    QVERIFY(client.closedByServer());
}

void TestWire::badRequestsGetErrorReplies_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("hasId");
    const auto cbor = [](const QCborMap &map) { return map.toCborValue().toCbor(); };
    QTest::newRow("not cbor") << QByteArray("\xff\xfe garbage", 10) << false;
    QTest::newRow("not a map") << QCborValue(QCborArray{1, 2}).toCbor() << false;
    QTest::newRow("no id") << cbor({{QStringLiteral("op"), QStringLiteral("call")}}) << false;
    QTest::newRow("no op") << cbor({{QStringLiteral("id"), 7}}) << true;
    QTest::newRow("unknown op") << cbor({{QStringLiteral("id"), 7}, {QStringLiteral("op"), QStringLiteral("drop")}}) << true;
    QTest::newRow("open without sql") << cbor({{QStringLiteral("id"), 7}, {QStringLiteral("op"), QStringLiteral("open")},
                                               {QStringLiteral("provider"), QStringLiteral("DataSetProviderLogFile")}}) << true;
    QTest::newRow("unknown method") << cbor(call(QStringLiteral("FormatDisk"), {})) << true;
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
    client.sendBytes(encodeFrame(payload));
    const QCborMap reply = client.reply();
    QCOMPARE(reply.value(QStringLiteral("ok")).toBool(true), false);
    QVERIFY(!reply.value(QStringLiteral("error")).toString().isEmpty());
    if (hasId)
        QCOMPARE(reply.value(QStringLiteral("id")).toInteger(), 7);

    // The connection goes on serving.
    client.send(call(QStringLiteral("GetTime"), {}, 8));
    const QCborMap next = client.reply();
    QCOMPARE(next.value(QStringLiteral("id")).toInteger(), 8);
    QVERIFY(next.value(QStringLiteral("ok")).toBool());
}

void TestWire::brokenFramingClosesOnlyThatConnection_data()
{
    QTest::addColumn<QByteArray>("bytes");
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
    auto bystander = m_server.connectToAccountSet();
    RawClient client(m_server.port());
    client.hello();
    client.sendBytes(bytes);
    const QCborMap reply = client.reply();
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
    for (qint64 id = 1; id <= 5; ++id)
        batch += encodeFrame(call(QStringLiteral("GetTime"), {}, id).toCborValue().toCbor());
    client.sendBytes(batch);
    for (qint64 id = 1; id <= 5; ++id)
        QCOMPARE(client.reply().value(QStringLiteral("id")).toInteger(), id);
}

QTEST_GUILESS_MAIN(TestWire)
#include "tst_wire.moc"
