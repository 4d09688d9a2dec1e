// ClientDataSet against a real server: what a query brings back, local
// edits of every kind of value, appended and deleted rows.
#include <QSignalSpy>
#include <QTest>

#include "clientdataset.h"
#include "remoteerror.h"
#include "testserver.h"

using namespace Qt::StringLiterals;

namespace {

// Provider name used by every exec and open call in these tests and by each ClientDataSet that
// talks to the server.
const QString Provider = u"DataSetProvider1"_s;

// Every cell with its kind: a double 5 and an integer 5 are not the same value here.
void compareRows(const ResultSet &actual, const ResultSet &expected)
{
    // The row counts are checked first: QCOMPARE returns from the function on a mismatch, so the
    // cell loops below only run over rows that both sides have.
    QCOMPARE(actual.rows.size(), expected.rows.size());
    for (qsizetype row = 0; row < expected.rows.size(); ++row) {
        for (qsizetype column = 0; column < expected.columns.size(); ++column) {
            // value(column) gives an invalid QVariant past the end of a short row, so a missing
            // cell fails the type check instead of indexing out of range.
            const QVariant a = actual.rows[row].value(column);
            const QVariant e = expected.rows[row].value(column);
            // An empty text is not a null one either.
            if (a.typeId() != e.typeId() || a != e || a.toString().isNull() != e.toString().isNull())
                QFAIL(qPrintable(u"row %1, %2: %3 where %4 was sent"_s.arg(row)
                                     .arg(expected.columns[column].name, a.toString(), e.toString())));
        }
    }
}

// What ClientDataSet::text gives for a value.
QString textOf(const QVariant &value)
{
    // Doubles go through 'g' with 15 significant digits; for example, 1000.5 gives "1000.5" and
    // 1e15 gives "1e+15". Every other kind uses QVariant::toString.
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

} // namespace

// The server is started once for the whole class and m_client is kept across test functions. init
// empties T_ENTERPRISE before each function and each data row, so no test sees another's rows.
class TestClientDataSet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void valuesComeBackAsSent_data();
    void valuesComeBackAsSent();
    void editsKeepWhatWasSet_data();
    void editsKeepWhatWasSet();
    void appendedAndDeletedRowsKeepBookmarks();
    void largeReplyArrivesWhole();
    void failedQueryLeavesNothingLoaded();

private:
    void insertAssets(const QString &column, const QStringList &literals);
    void openFourAssets(ClientDataSet &data);

    TestServer m_server;
    std::unique_ptr<RemoteClient> m_client;
};

// If start() fails, QVERIFY returns before m_client is set, and every later test works with a null
// client.
void TestClientDataSet::initTestCase()
{
    QVERIFY(m_server.start());
    m_client = m_server.connectToAccountSet();
}

void TestClientDataSet::init()
{
    // Runs before every data row as well, so each row of valuesComeBackAsSent and
    // editsKeepWhatWasSet inserts into an empty table.
    m_client->exec(Provider, u"delete from T_ENTERPRISE"_s);
}

// One asset per literal, keyed A01, A02, ... in order.
void TestClientDataSet::insertAssets(const QString &column, const QStringList &literals)
{
    // The literal is placed into the SQL unquoted, so data rows carry their own quotes or the word
    // null. Both %2 markers take the same zero-padded index: i = 0 gives A01/M01, and i = 9 gives
    // A10/M10.
    for (qsizetype i = 0; i < literals.size(); ++i) {
        m_client->exec(Provider, u"insert into T_ENTERPRISE (N_ID, N_M_ID, %1) values ('A%2', 'M%2', %3)"_s.arg(column)
                                     .arg(i + 1, 2, 10, QLatin1Char('0'))
                                     .arg(literals[i]));
    }
}

// Each row names one column and the SQL literals stored into it: repeated and empty texts next to
// null, date-shaped and plain text in a text column, and amounts and whole numbers including null.
void TestClientDataSet::valuesComeBackAsSent_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("literals");
    QTest::newRow("repeated texts") << u"N_BUMEN"_s << QStringList{u"'财务部'"_s, u"'财务部'"_s, u"''"_s, u"null"_s,
                                                                   u"'行政部'"_s, u"'财务部'"_s};
    QTest::newRow("distinct texts") << u"N_REMARK"_s << QStringList{u"'a'"_s, u"'b b'"_s, u"'ABC'"_s, u"'abc'"_s};
    QTest::newRow("dates") << u"D_S_QIYONG"_s << QStringList{u"null"_s, u"'2026-01-15'"_s, u"'1999-12-31'"_s,
                                                             u"'2026-01-15'"_s};
    QTest::newRow("dates among texts") << u"N_REMARK"_s << QStringList{u"'2026-01-15'"_s, u"'2026-02-30'"_s,
                                                                       u"'明天'"_s, u"'2026-01-16'"_s};
    QTest::newRow("date and time") << u"N_REMARK"_s << QStringList{u"'2026-01-15 08:30:00'"_s,
                                                                   u"'2026-01-15 23:59:59'"_s, u"'2026-01-15'"_s};
    QTest::newRow("amounts") << u"F_PRICE"_s << QStringList{u"1000.5"_s, u"0"_s, u"null"_s, u"-3.25"_s, u"1e15"_s};
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so it only survives if the
    // value stays an integer all the way through.
    QTest::newRow("whole numbers") << u"I_SY_YEAR"_s << QStringList{u"5"_s, u"-1"_s, u"null"_s,
                                                                    u"9007199254740993"_s};
}

// The dataset holds exactly what the plain reply decodes to.
void TestClientDataSet::valuesComeBackAsSent()
{
    QFETCH(QString, column);
    QFETCH(QStringList, literals);
    insertAssets(column, literals);
    const QString sql = u"select N_ID, %1 from T_ENTERPRISE order by N_ID"_s.arg(column);
    // Reference result, read straight through the client; the dataset has to match it cell by
    // cell, kinds included.
    const ResultSet sent = m_client->open(Provider, sql);
    // Guards the inserts themselves, so a later mismatch points at the dataset and not at the
    // table.
    QCOMPARE(sent.rows.size(), literals.size());

    ClientDataSet data(m_client.get(), Provider);
    data.setCommandText(sql);
    data.open();
    QCOMPARE(data.recordCount(), literals.size());
    compareRows(data.toResultSet(), sent);
    // Walks the current row through every record, checking the per-field accessors as well as the
    // bulk copy.
    for (int row = 0; row < data.recordCount(); ++row) {
        data.setCurrentRow(row);
        QCOMPARE(data.isNull(column), sent.rows[row][1].isNull());
        QCOMPARE(data.text(column), textOf(sent.rows[row][1]));
    }

    // Loaded back from its own copy, nothing changes either.
    ClientDataSet copy(nullptr, u"copy"_s);
    // A dataset with no client, filled only from a ResultSet, must hold the same cells as one
    // filled by a query.
    copy.load(data.toResultSet());
    compareRows(copy.toResultSet(), sent);
}

// Inserts four fixed rows in one statement. Ordered by N_ID, A1 to A4 land on rows 0 to 3. A3 (row
// 2) has null date, price and year, and it is the only row with the second department text.
void TestClientDataSet::openFourAssets(ClientDataSet &data)
{
    m_client->exec(Provider, u"insert into T_ENTERPRISE (N_ID, N_BUMEN, D_S_QIYONG, F_PRICE, I_SY_YEAR) values "
                             "('A1', '财务部', '2026-01-15', 1000.5, 5), ('A2', '财务部', '2026-01-16', 20, 6), "
                             "('A3', '行政部', null, null, null), ('A4', '财务部', '2025-12-31', 7.25, 10)"_s);
    data.setCommandText(u"select N_ID, N_BUMEN, D_S_QIYONG, F_PRICE, I_SY_YEAR from T_ENTERPRISE order by N_ID"_s);
    data.open();
}

// Most rows edit row 1 (A2). "value into a null cell" targets row 2, where I_SY_YEAR is null. "new
// column" names a field the query does not return.
void TestClientDataSet::editsKeepWhatWasSet_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("row");
    QTest::newRow("text, same kind") << u"N_BUMEN"_s << QVariant(u"后勤部"_s) << 1;
    QTest::newRow("text, a repeated one") << u"N_BUMEN"_s << QVariant(u"行政部"_s) << 1;
    QTest::newRow("number into a text column") << u"N_BUMEN"_s << QVariant(qint64(7)) << 1;
    QTest::newRow("null into a text column") << u"N_BUMEN"_s << QVariant() << 1;
    QTest::newRow("date, same kind") << u"D_S_QIYONG"_s << QVariant(u"2027-03-01"_s) << 1;
    QTest::newRow("date and time into a date column") << u"D_S_QIYONG"_s << QVariant(u"2026-01-15 08:00:00"_s) << 1;
    QTest::newRow("text into a date column") << u"D_S_QIYONG"_s << QVariant(u"下月"_s) << 1;
    QTest::newRow("QDate into a date column") << u"D_S_QIYONG"_s << QVariant(QDate(2026, 2, 1)) << 1;
    QTest::newRow("amount, same kind") << u"F_PRICE"_s << QVariant(2.5) << 1;
    QTest::newRow("text into an amount column") << u"F_PRICE"_s << QVariant(u"一千"_s) << 1;
    QTest::newRow("null into an amount column") << u"F_PRICE"_s << QVariant() << 1;
    QTest::newRow("int into a whole-number column") << u"I_SY_YEAR"_s << QVariant(int(3)) << 1;
    QTest::newRow("whole number, same kind") << u"I_SY_YEAR"_s << QVariant(qint64(-2)) << 1;
    QTest::newRow("value into a null cell") << u"I_SY_YEAR"_s << QVariant(qint64(4)) << 2;
    QTest::newRow("new column") << u"N_EXTRA"_s << QVariant(u"多"_s) << 1;
}

// The edited cell reads back as set, kind and all; nothing else moves.
void TestClientDataSet::editsKeepWhatWasSet()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(int, row);
    ClientDataSet data(m_client.get(), Provider);
    openFourAssets(data);
    ResultSet expected = data.toResultSet();
    // Copied out because the range-for below reuses the name row for each row list.
    const int edited = row;
    data.setCurrentRow(edited);
    // The spy is attached after open, so only the signal from this one setValue is counted.
    QSignalSpy changed(&data, &ClientDataSet::valueChanged);
    data.setValue(field, value);
    QCOMPARE(changed.size(), 1);

    // For a field the query did not return, setValue is expected to add the column at the end, so
    // its index equals the old column count.
    const int column = data.fieldIndex(field);
    if (column == expected.columns.size()) {
        // The expected copy gets the same column description and a null cell in every row, so the
        // edited cell is the only difference left.
        expected.columns.append(data.columns().at(column));
        for (QVariantList &row : expected.rows)
            row.append(QVariant());
    }
    // The exact value set, kind and all: for example, qint64(7) in N_BUMEN must read back as an
    // integer, not as the text "7".
    expected.rows[edited][column] = value;
    compareRows(data.toResultSet(), expected);
    // Checked again through value(), which must give the same kind as toResultSet.
    QCOMPARE(data.value(field).typeId(), value.typeId());
}

// Bookmarks are taken on A3 (row 2) and A1 (row 0) before any change, then followed across an
// append and a delete that shifts row indexes.
void TestClientDataSet::appendedAndDeletedRowsKeepBookmarks()
{
    ClientDataSet data(m_client.get(), Provider);
    openFourAssets(data);
    data.setCurrentRow(2);
    const ClientDataSet::Bookmark third = data.bookmark();
    data.first();
    const ClientDataSet::Bookmark first = data.bookmark();

    // The appended row goes to the end (index 4), starts with every field null and becomes the
    // current row.
    data.append();
    QCOMPARE(data.recordCount(), 5);
    QCOMPARE(data.currentRow(), 4);
    QVERIFY(data.isNull(u"N_ID"_s));
    data.setValue(u"N_ID"_s, u"A5"_s);
    data.setValue(u"F_PRICE"_s, 9.5);
    const ClientDataSet::Bookmark appended = data.bookmark();

    data.first();
    // After A1 is deleted, the current row stays at index 0, which now holds A2. A3 has moved from
    // index 2 to 1, yet its bookmark still finds it, while A1's bookmark fails.
    data.deleteCurrent();
    QCOMPARE(data.recordCount(), 4);
    QCOMPARE(data.text(u"N_ID"_s), u"A2"_s);
    QVERIFY(!data.gotoBookmark(first));
    QVERIFY(data.gotoBookmark(third));
    QCOMPARE(data.text(u"N_ID"_s), u"A3"_s);
    QVERIFY(data.gotoBookmark(appended));
    QCOMPARE(data.text(u"N_ID"_s), u"A5"_s);
    QCOMPARE(data.value(u"F_PRICE"_s), QVariant(9.5));
    // Only A3 has this department text, so locate has exactly one row to land on.
    QVERIFY(data.locate(u"N_BUMEN"_s, u"行政部"_s));
    QCOMPARE(data.text(u"N_ID"_s), u"A3"_s);

    // Opened again, the old handles lead nowhere.
    data.open();
    QVERIFY(!data.gotoBookmark(third));
    QVERIFY(!data.gotoBookmark(appended));
}

// Far more than one read of the socket: decoded as it arrives, it still
// holds every row, and the connection goes on with the next reply.
void TestClientDataSet::largeReplyArrivesWhole()
{
    // 3000 rows keyed B00000 to B02999. The five-digit padding makes text order equal numeric
    // order. Each remark is 60 copies of one of seven consecutive characters, picked by i % 7, and
    // the price is i * 0.5.
    QStringList values;
    for (int i = 0; i < 3000; ++i)
        values << u"('B%1', '%2', %3)"_s.arg(i, 5, 10, QLatin1Char('0')).arg(QString(60, QChar(u'资' + i % 7))).arg(i * 0.5);
    // All 3000 rows go in one insert statement, with the tuples joined by commas.
    m_client->exec(Provider, u"insert into T_ENTERPRISE (N_ID, N_REMARK, F_PRICE) values "_s + values.join(u','));
    const QString sql = u"select N_ID, N_REMARK, F_PRICE, D_S_QIYONG from T_ENTERPRISE order by N_ID"_s;
    ClientDataSet data(m_client.get(), Provider);
    data.setCommandText(sql);
    data.open();
    QCOMPARE(data.recordCount(), 3000);
    // Compared with a second, independent open on the same client, which also shows the connection
    // was left in a usable state.
    compareRows(data.toResultSet(), m_client->open(Provider, sql));
    // A further open on the same dataset and connection must again bring all rows.
    data.open();
    QCOMPARE(data.recordCount(), 3000);
    // The last row is B02999 only if the reply ended with every row and in order.
    data.last();
    QCOMPARE(data.text(u"N_ID"_s), u"B02999"_s);
}

// A failing query must clear the dataset rather than keep the four rows already loaded.
void TestClientDataSet::failedQueryLeavesNothingLoaded()
{
    ClientDataSet data(m_client.get(), Provider);
    openFourAssets(data);
    data.setCommandText(u"select N_ID, no_such_column from T_ENTERPRISE"_s);
    // open() reports a server error by throwing RemoteError.
    QVERIFY_THROWS_EXCEPTION(RemoteError, data.open());
    QVERIFY(!data.isOpen());
    QCOMPARE(data.recordCount(), 0);
    QVERIFY(data.columns().isEmpty());
    QCOMPARE(data.currentRow(), -1);

    // The same dataset must open normally afterwards; the four rows from openFourAssets are still
    // on the server.
    data.setCommandText(u"select N_ID from T_ENTERPRISE order by N_ID"_s);
    data.open();
    QCOMPARE(data.recordCount(), 4);
}

QTEST_GUILESS_MAIN(TestClientDataSet)
#include "tst_clientdataset.moc"
