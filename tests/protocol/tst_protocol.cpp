// Framing, password encoding and date texts: what both programs must agree on.
#include <QtTest>

#include "datetext.h"
#include "frame.h"
#include "password.h"
#include "remoteerror.h"
#include "replydecoder.h"

// Qt Test runs each private slot below as one test; a slot ending in _data fills a table, and the
// slot of the same name then runs once for each row in that table.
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
    void repliesDecode();
    void repliesDecodeAsTheyArrive_data();
    void repliesDecodeAsTheyArrive();
    void malformedRepliesAreRefused_data();
    void malformedRepliesAreRefused();
    void replyEndingEarlyIsRefused();
};

namespace {

// A query reply as the server writes it, with one row of every kind of
// cell, in the forms a CBOR writer may choose.
QByteArray sampleReply()
{
    QByteArray bytes;
    QCborStreamWriter w(&bytes);
    // The map declares four pairs: id, ok, rows and columns. Rows go in an indefinite array
    // holding a twelve-cell definite row and a one-cell indefinite row, so the decoder must handle
    // both ways of marking a length.
    w.startMap(4);
    w.append(QLatin1String("id"));
    w.append(7);
    w.append(QLatin1String("ok"));
    w.append(true);
    w.append(QLatin1String("rows"));
    w.startArray();
    // The twelve cells follow the expected list in repliesDecode in the same order: an integer
    // beyond 32 bits, the qint64 minimum, then double, float and half floats, bool, null, text,
    // bytes, a nested array and undefined.
    w.startArray(12);
    w.append(qint64(42));
    w.append(qint64(-5000000000));
    w.append(std::numeric_limits<qint64>::min());
    w.append(2.5);
    w.append(float(0.25));
    w.append(qfloat16(1.5));
    w.append(false);
    w.appendNull();
    w.append(QStringLiteral("资产 A"));
    w.appendByteString("\0\1\xff", 3);
    w.startArray(1); // not a cell value: read as null
    w.append(1);
    w.endArray();
    // Undefined, like the nested array before it, is expected back as an empty QVariant.
    w.appendUndefined();
    w.endArray();
    w.startArray(); // indefinite row
    // A null QString is written as empty text, and repliesDecode expects it back as QString().
    w.append(QString());
    w.endArray();
    w.endArray();
    w.append(QLatin1String("columns"));
    w.startArray(1);
    w.startMap(2);
    w.append(QLatin1String("name"));
    w.append(QStringLiteral("名称"));
    w.append(QLatin1String("type"));
    w.append(QLatin1String("text"));
    w.endMap();
    w.endArray();
    w.endMap();
    return bytes;
}

// Many rows of repeated and distinct texts, more than one piece of a stream.
QByteArray longReply()
{
    QByteArray bytes;
    QCborStreamWriter w(&bytes);
    // Here "rows" comes before "ok", the reverse of sampleReply, so fields that follow the rows
    // must still reach the field map.
    w.startMap(2);
    w.append(QLatin1String("rows"));
    w.startArray(2000);
    for (int i = 0; i < 2000; ++i) {
        w.startArray(3);
        w.append(qint64(i));
        w.append(QStringLiteral("资产 %1").arg(i));
        w.append(QStringLiteral("财务部"));
        w.endArray();
    }
    w.endArray();
    w.append(QLatin1String("ok"));
    w.append(true);
    w.endMap();
    return bytes;
}

// Decodes the payload as it would arrive, `piece` bytes at a time.
void decodeInPieces(const QByteArray &payload, qsizetype piece, QCborMap *fields, QList<QVariantList> *rows,
                    qint64 *delivered)
{
    *delivered = 0;
    // The two-argument form takes the total length and a callback that appends the next bytes to
    // *more, returning false once nothing is left. Each call hands over at most `piece` bytes.
    ReplyDecoder(payload.size(), [&](QByteArray *more) {
        if (*delivered >= payload.size())
            return false;
        more->append(payload.mid(*delivered, piece));
        *delivered += qMin<qint64>(piece, payload.size() - *delivered);
        return true;
    }).decode(fields, rows);
}

} // namespace

void TestProtocol::framesSurviveAnySplit_data()
{
    QTest::addColumn<int>("chunkSize");
    QTest::newRow("byte by byte") << 1;
    QTest::newRow("inside the length") << 3;
    QTest::newRow("odd chunks") << 7;
    // Zero stands for the whole stream in a single append; framesSurviveAnySplit replaces it with
    // the stream size.
    QTest::newRow("all at once") << 0;
}

void TestProtocol::framesSurviveAnySplit()
{
    QFETCH(int, chunkSize);
    // The empty payload shows that a zero-length frame still comes out as a frame and is not
    // skipped. The Chinese text adds multibyte UTF-8.
    const QList<QByteArray> payloads = {QByteArray("first"), QByteArray(), QByteArray(300, 'x'),
                                        QStringLiteral("中文").toUtf8()};
    QByteArray stream;
    for (const QByteArray &payload : payloads)
        stream += encodeFrame(payload);
    if (chunkSize == 0)
        chunkSize = int(stream.size());

    // A limit of 1024 is above every payload here, the largest being 300 bytes, so none of them is
    // refused.
    FrameReader reader(1024);
    QList<QByteArray> received;
    // After each append, every complete frame is drained. One chunk may finish several frames, as
    // in "all at once", or none, as in "byte by byte".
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
    // The 16-byte payload passes and the 17-byte one is refused, so a payload exactly at the limit
    // is allowed.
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
    // The second argument is the round count, and it appears in the text after the scheme name.
    const QString encoded = encodePassword(QStringLiteral("407259"), 1000);
    QVERIFY(encoded.startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
    QVERIFY(!encoded.contains(QStringLiteral("407259")));
    // A salt of its own: the same password never gives the same text twice.
    QVERIFY(encodePassword(QStringLiteral("407259"), 1000) != encoded);
    QVERIFY(checkPassword(QStringLiteral("407259"), encoded));
    // Refusals cover a password one digit off, an empty password, and the first character of a
    // two-character Chinese password.
    QVERIFY(!checkPassword(QStringLiteral("407258"), encoded));
    QVERIFY(!checkPassword(QString(), encoded));
    // Ten rounds keep these checks fast; checkPassword takes the round count from the stored text.
    QVERIFY(checkPassword(QStringLiteral("密码"), encodePassword(QStringLiteral("密码"), 10)));
    QVERIFY(!checkPassword(QStringLiteral("密"), encodePassword(QStringLiteral("密码"), 10)));
    // The older form is still accepted, and asks to be replaced.
    const QString legacy = legacyPasswordHash(QStringLiteral("407259"));
    QCOMPARE(legacy.size(), 64);
    QVERIFY(checkPassword(QStringLiteral("407259"), legacy));
    QVERIFY(!checkPassword(QStringLiteral("407258"), legacy));
    // Legacy text always needs an upgrade. New text needs one only when the requested rounds
    // differ from the stored ones: 1000 stored against 1000 does not, against 2000 does.
    QVERIFY(passwordNeedsUpgrade(legacy, 1000));
    QVERIFY(!passwordNeedsUpgrade(encoded, 1000));
    QVERIFY(passwordNeedsUpgrade(encoded, 2000)); // rounds raised later
    // Texts stored by earlier servers still match: the standard's own
    // vector, and a salt with a zero byte under a Chinese password.
    QVERIFY(checkPassword(QStringLiteral("password"),
                          QStringLiteral("pbkdf2-sha256$4096$c2FsdA==$xeR41ZKIyEGqUw22hFxMjZYok6ABzk4RpJY4c6qYE0o=")));
    QVERIFY(checkPassword(QStringLiteral("密码"),
                          QStringLiteral("pbkdf2-sha256$1000$TmFDbC0Ac2FsdA==$WkMaNUuhOtepD3wOFq1gHsFxYcAZHDnKkNbSdcuWZ80=")));
    // Broken or foreign texts never match.
    QVERIFY(!checkPassword(QStringLiteral("407259"), QString()));
    QVERIFY(!checkPassword(QStringLiteral("407259"), QStringLiteral("407259")));
    // A round count too large for 32 bits, with tiny salt and hash fields, must give false.
    QVERIFY(!checkPassword(QStringLiteral("407259"), QStringLiteral("pbkdf2-sha256$999999999999$AA==$AA==")));
}

void TestProtocol::serverTimeText_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("expected");
    // dateTime writes "yyyy-MM-dd HH:mm:ss" but leaves out the time at exactly midnight. One
    // second later the time comes back.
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
    // Dates without a time parse to midnight. Slashes with single-digit month and day are
    // accepted. The dotted form and 30 February give an invalid, default QDateTime.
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


void TestProtocol::repliesDecode()
{
    QCborMap fields;
    QList<QVariantList> rows;
    // The one-argument form decodes a payload that is already held whole.
    ReplyDecoder(sampleReply()).decode(&fields, &rows);
    QCOMPARE(fields.value(QLatin1String("id")).toInteger(), 7);
    QCOMPARE(fields.value(QLatin1String("ok")).toBool(), true);
    QCOMPARE(fields.value(QLatin1String("columns")).toArray().at(0).toMap().value(QLatin1String("name")).toString(),
             QStringLiteral("名称"));
    // The rows are moved out into the rows list and are not kept among the fields.
    QVERIFY(!fields.contains(QLatin1String("rows")));
    QCOMPARE(rows.size(), 2);
    const QVariantList expected{qint64(42), qint64(-5000000000), std::numeric_limits<qint64>::min(), 2.5, 0.25, 1.5,
                                false, QVariant(), QStringLiteral("资产 A"), QByteArray("\0\1\xff", 3), QVariant(),
                                QVariant()};
    QCOMPARE(rows.at(0), expected);
    // Types are checked on their own: a small integer must come back as qint64 and false as a
    // bool, not as a number.
    QCOMPARE(rows.at(0).at(0).typeId(), QMetaType::LongLong);
    QCOMPARE(rows.at(0).at(6).typeId(), QMetaType::Bool);
    QCOMPARE(rows.at(1), QVariantList{QString()});

    // Chunked strings arrive whole: {"rows": [["资" "A"]]}.
    QCborMap none;
    QList<QVariantList> chunkedRows;
    // The separate text chunks must join into one cell. `none` stays empty because this map holds
    // only rows.
    const QByteArray chunked = QByteArray::fromHex("a1" "64726f7773" "81" "81" "7f" "63e8b584" "6141" "ff");
    ReplyDecoder(chunked).decode(&none, &chunkedRows);
    QCOMPARE(chunkedRows, QList<QVariantList>{QVariantList{QStringLiteral("资A")}});
}

void TestProtocol::repliesDecodeAsTheyArrive_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<qsizetype>("piece");
    // Pieces range from one byte to 1 MiB; the largest is bigger than either payload, so it is
    // delivered in a single call.
    for (qsizetype piece : {1, 3, 64, 4096, 1 << 20}) {
        QTest::addRow("sample, pieces of %lld", qlonglong(piece)) << sampleReply() << piece;
        QTest::addRow("long, pieces of %lld", qlonglong(piece)) << longReply() << piece;
    }
    // Ten bytes follow the map. The pieced decode must still match the whole one and take every
    // byte offered.
    QTest::newRow("bytes after the map") << sampleReply() + QByteArray(10, '\0') << qsizetype(7);
}

// Whatever the pieces, the same fields and rows as from the whole payload,
// and every byte of it read.
void TestProtocol::repliesDecodeAsTheyArrive()
{
    QFETCH(QByteArray, payload);
    QFETCH(qsizetype, piece);
    QCborMap wholeFields;
    QList<QVariantList> wholeRows;
    // The decode of the whole payload is the reference for the decode in pieces.
    ReplyDecoder(payload).decode(&wholeFields, &wholeRows);

    QCborMap fields;
    QList<QVariantList> rows;
    qint64 delivered = 0;
    decodeInPieces(payload, piece, &fields, &rows, &delivered);
    QCOMPARE(fields, wholeFields);
    QCOMPARE(rows, wholeRows);
    // Equal to the size only if the decoder kept asking for more until the callback had given
    // everything.
    QCOMPARE(delivered, payload.size());
}

void TestProtocol::malformedRepliesAreRefused_data()
{
    QTest::addColumn<QByteArray>("payload");
    const QByteArray whole = sampleReply();
    // Truncations at offsets 0, 7, 14 and so on; cut 0 is an empty payload. Each one must be
    // refused.
    for (qsizetype cut = 0; cut < whole.size(); cut += 7)
        QTest::addRow("cut at %lld", qlonglong(cut)) << whole.left(cut);
    QTest::newRow("not a map") << QByteArray::fromHex("8100");
    QTest::newRow("row claims more cells than bytes") << QByteArray::fromHex("a1" "64726f7773" "81" "9bffffffffffffffff");
    QTest::newRow("text claims more bytes than sent") << QByteArray::fromHex("a1" "64726f7773" "81" "81" "7a7fffffff41");
    QTest::newRow("reserved head") << QByteArray::fromHex("a1" "64726f7773" "81" "81" "1c");
    QTest::newRow("break outside a container") << QByteArray::fromHex("a1" "626964" "ff");
    QTest::newRow("chunk of another kind") << QByteArray::fromHex("a1" "64726f7773" "81" "81" "7f" "4141" "ff");
    // 100000 bytes keep nesting and never close, followed by a single final byte.
    QTest::newRow("nested without end") << QByteArray::fromHex("a1" "626964") + QByteArray(100000, '\x81') + QByteArray(1, '\0');
}

void TestProtocol::malformedRepliesAreRefused()
{
    QFETCH(QByteArray, payload);
    QCborMap fields;
    QList<QVariantList> rows;
    // Every malformed payload must end in ConnectionLost, both when decoded whole and when decoded
    // in 5-byte pieces.
    QVERIFY_THROWS_EXCEPTION(ConnectionLost, ReplyDecoder(payload).decode(&fields, &rows));
    qint64 delivered = 0;
    QVERIFY_THROWS_EXCEPTION(ConnectionLost, decodeInPieces(payload, 5, &fields, &rows, &delivered));
}

// The connection ends before the announced length: no half reply.
void TestProtocol::replyEndingEarlyIsRefused()
{
    const QByteArray whole = longReply();
    // The announced length is whole.size() + 1, so even delivering all of whole leaves the reply
    // one byte short, as do the stops at 100 bytes and at half.
    for (qsizetype end : {qsizetype(100), whole.size() / 2, whole.size()}) {
        qint64 delivered = 0;
        QCborMap fields;
        QList<QVariantList> rows;
        QVERIFY_THROWS_EXCEPTION(ConnectionLost, ReplyDecoder(whole.size() + 1, [&](QByteArray *more) {
                                                     if (delivered >= end)
                                                         return false;
                                                     // The left() call keeps the last piece from going
                                                     // past `end`. With end 100, the first call gives 100
                                                     // bytes, delivered becomes 100, and the next call
                                                     // returns false.
                                                     more->append(whole.mid(delivered, 1000).left(end - delivered));
                                                     delivered = qMin<qint64>(delivered + 1000, end);
                                                     return true;
                                                 }).decode(&fields, &rows));
    }
}

// Creates a QCoreApplication without a GUI and runs every test slot of TestProtocol.
QTEST_GUILESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
