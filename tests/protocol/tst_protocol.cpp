// Framing, password encoding and date texts: what both programs must agree on.
#include <QtTest>

#include "datetext.h"
#include "frame.h"
#include "password.h"

class TestProtocol : public QObject
{
    Q_OBJECT

private slots:
    void framesSurviveAnySplit_data();
    void framesSurviveAnySplit();
    void oversizedFrameIsRefused();
    void passwordEncoding();
    void serverTimeText_data();
    void serverTimeText();
    void parseDates_data();
    void parseDates();
};

void TestProtocol::framesSurviveAnySplit_data()
{
    QTest::addColumn<int>("chunkSize");
    QTest::newRow("byte by byte") << 1;
    QTest::newRow("inside the length") << 3;
    QTest::newRow("odd chunks") << 7;
    QTest::newRow("all at once") << 0;
}

void TestProtocol::framesSurviveAnySplit()
{
    QFETCH(int, chunkSize);
    const QList<QByteArray> payloads = {QByteArray("first"), QByteArray(), QByteArray(300, 'x'),
                                        QStringLiteral("中文").toUtf8()};
    QByteArray stream;
    for (const QByteArray &payload : payloads)
        stream += encodeFrame(payload);
    if (chunkSize == 0)
        chunkSize = int(stream.size());

    FrameReader reader(1024);
    QList<QByteArray> received;
    for (qsizetype at = 0; at < stream.size(); at += chunkSize) {
        reader.append(stream.mid(at, chunkSize));
        QByteArray payload;
        while (reader.next(&payload) == FrameReader::Status::Frame)
            received.append(payload);
    }
    QCOMPARE(received, payloads);
}

void TestProtocol::oversizedFrameIsRefused()
{
    FrameReader reader(16);
    reader.append(encodeFrame(QByteArray(16, 'a')));
    QByteArray payload;
    QCOMPARE(reader.next(&payload), FrameReader::Status::Frame);
    // The length alone is enough to refuse: the body never has to arrive.
    reader.append(encodeFrame(QByteArray(17, 'b')).left(4));
    QCOMPARE(reader.next(&payload), FrameReader::Status::TooLarge);
}

void TestProtocol::passwordEncoding()
{
    const QString encoded = encodePassword(QStringLiteral("407259"), 1000);
    QVERIFY(encoded.startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
    QVERIFY(!encoded.contains(QStringLiteral("407259")));
    // A salt of its own: the same password never gives the same text twice.
    QVERIFY(encodePassword(QStringLiteral("407259"), 1000) != encoded);
    QVERIFY(checkPassword(QStringLiteral("407259"), encoded));
    QVERIFY(!checkPassword(QStringLiteral("407258"), encoded));
    QVERIFY(!checkPassword(QString(), encoded));
    QVERIFY(checkPassword(QStringLiteral("密码"), encodePassword(QStringLiteral("密码"), 10)));
    QVERIFY(!checkPassword(QStringLiteral("密"), encodePassword(QStringLiteral("密码"), 10)));
    // The older form is still accepted, and asks to be replaced.
    const QString legacy = legacyPasswordHash(QStringLiteral("407259"));
    QCOMPARE(legacy.size(), 64);
    QVERIFY(checkPassword(QStringLiteral("407259"), legacy));
    QVERIFY(!checkPassword(QStringLiteral("407258"), legacy));
    QVERIFY(passwordNeedsUpgrade(legacy, 1000));
    QVERIFY(!passwordNeedsUpgrade(encoded, 1000));
    QVERIFY(passwordNeedsUpgrade(encoded, 2000)); // rounds raised later
    // Broken or foreign texts never match.
    QVERIFY(!checkPassword(QStringLiteral("407259"), QString()));
    QVERIFY(!checkPassword(QStringLiteral("407259"), QStringLiteral("407259")));
    QVERIFY(!checkPassword(QStringLiteral("407259"), QStringLiteral("pbkdf2-sha256$999999999999$AA==$AA==")));
}

void TestProtocol::serverTimeText_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("expected");
    QTest::newRow("afternoon") << QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)) << "2026-03-05 14:07:09";
    QTest::newRow("midnight drops the time") << QDateTime(QDate(2026, 3, 5), QTime(0, 0)) << "2026-03-05";
    QTest::newRow("one second past midnight") << QDateTime(QDate(2026, 3, 5), QTime(0, 0, 1)) << "2026-03-05 00:00:01";
}

void TestProtocol::serverTimeText()
{
    QFETCH(QDateTime, moment);
    QFETCH(QString, expected);
    QCOMPARE(datetext::dateTime(moment), expected);
}

void TestProtocol::parseDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("iso date") << "2026-12-01" << QDateTime(QDate(2026, 12, 1), QTime(0, 0));
    QTest::newRow("iso date and time") << "2026-12-01 08:30:00" << QDateTime(QDate(2026, 12, 1), QTime(8, 30));
    QTest::newRow("short date with slashes") << "2026/1/5" << QDateTime(QDate(2026, 1, 5), QTime(0, 0));
    QTest::newRow("not a date") << "31.12.2026" << QDateTime();
    QTest::newRow("impossible day") << "2026-02-30" << QDateTime();
}

void TestProtocol::parseDates()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    QCOMPARE(datetext::parse(text), expected);
}

QTEST_GUILESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
