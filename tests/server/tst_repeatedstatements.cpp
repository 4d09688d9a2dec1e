// Statements that come again with other literals (every screen's way):
// each answer is the one its own text asks for, rows, types and errors.
#include <QtTest>

#include "testserver.h"

namespace {

// Both statements and inserts go to this account, and every test in the class shares the one
// server and client made in initTestCase, so rows added in one test are seen by the next.
const QString Account = QStringLiteral("DataSetProvider1");

// The added column's type depends on the backend, because the same table is named and typed
// differently on Postgres and on the other engine; tableChangedUnderStatement runs whichever one
// applies.
QString addColumn()
{
    return TestServer::onPostgres() ? QStringLiteral("alter table dh add column extra citext")
                                    : QStringLiteral("alter table DH add column extra TEXT");
}

} // namespace

class TestRepeatedStatements : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void answers_data();
    void answers();
    void errorsRepeat_data();
    void errorsRepeat();
    void failedStatementInTransaction();
    void tableChangedUnderStatement();

private:
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<RemoteClient> m_client;
};

void TestRepeatedStatements::initTestCase()
{
    // One server and one client serve the whole class; unlike a per-test init, state such as the
    // three seeded rows carries from test to test.
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->start());
    m_client = m_server->connectToAccountSet();
    // The doubled quote in 'it''s' stores the text it's, which the quote-in-the-literal rows of
    // answers_data later match.
    for (const char *row : {"('K1', 'v1')", "('K2', 'v2')", "('K3', 'it''s')"})
        m_client->exec(Account, QStringLiteral("insert into DH (tableName, dh) values %1").arg(QLatin1String(row)));
}

void TestRepeatedStatements::cleanupTestCase()
{
    // The client is released before the server it is connected to.
    m_client.reset();
    m_server.reset();
}

void TestRepeatedStatements::answers_data()
{
    QTest::addColumn<QStringList>("statements");
    // Per statement: its first row's values joined with '|', then ':' and the column types.
    QTest::addColumn<QStringList>("answers");
    // The 'k2' lookup still expects v2, so this row holds only while tableName compares without
    // regard to case.
    QTest::newRow("other keys") << QStringList{"select dh from DH where tableName = 'K1'",
                                               "select dh from DH where tableName = 'k2'",
                                               "select dh from DH where tableName = 'K3'"}
                                << QStringList{"v1:text", "v2:text", "it's:text"};
    QTest::newRow("quote in the literal") << QStringList{"select tableName from DH where dh = 'it''s'",
                                                         "select tableName from DH where dh = 'v1'"}
                                          << QStringList{"K3:text", "K1:text"};
    // Each literal must get the type of its own text: 7 + 3000000000 gives 3000000007, past the
    // 32-bit range yet still integer, and 7 + 2 after 7 + 2.5 must return to integer 9.
    QTest::newRow("numbers of other types") << QStringList{"select 7 + 1 from DH where tableName = 'K1'",
                                                           "select 7 + 2.5 from DH where tableName = 'K1'",
                                                           "select 7 + 3000000000 from DH where tableName = 'K1'",
                                                           "select 7 + 2 from DH where tableName = 'K1'"}
                                            << QStringList{"8:integer", "9.5:real", "3000000007:integer", "9:integer"};
    // Order by 2 sorts on dh, where it's comes before v1 and v2, so K3 leads; order by 1 sorts on
    // tableName, so K1 leads.
    QTest::newRow("order by position") << QStringList{"select tableName, dh from DH where dh <> 'x' order by 2",
                                                      "select tableName, dh from DH where dh <> 'y' order by 1"}
                                       << QStringList{"K3|it's:text|text", "K1|v1:text|text"};
    // Only the limit differs, and the count of the limited subquery shows which limit was used: 1
    // row, then 2.
    QTest::newRow("limit") << QStringList{"select count(*) from (select dh from DH order by dh limit 1) t",
                                          "select count(*) from (select dh from DH order by dh limit 2) t"}
                           << QStringList{"1:integer", "2:integer"};
    QTest::newRow("literal as a column") << QStringList{"select 'a' as x from DH where tableName = 'K1'",
                                                        "select 'b' as x from DH where tableName = 'K1'"}
                                         << QStringList{"a:text", "b:text"};
}

void TestRepeatedStatements::answers()
{
    QFETCH(QStringList, statements);
    QFETCH(QStringList, answers);
    // Each statement is checked against its own answer by index, so the two lists must be the same
    // length and in the same order.
    for (qsizetype i = 0; i < statements.size(); ++i) {
        const ResultSet result = m_client->open(Account, statements[i]);
        // An empty result would leave no first row to read, so it fails here with the statement
        // text as the message.
        QVERIFY2(!result.rows.isEmpty(), qPrintable(statements[i]));
        QStringList values;
        for (const QVariant &value : result.rows.first())
            values.append(value.toString());
        QStringList types;
        for (const Column &column : result.columns)
            types.append(column.type);
        // For one row K3 with dh it's, values give "K3|it's" and types give "text|text", compared
        // as "K3|it's:text|text".
        QCOMPARE(values.join(u'|') + u':' + types.join(u'|'), answers[i]);
    }
}

void TestRepeatedStatements::errorsRepeat_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("error");
    QTest::newRow("duplicate key") << QStringList{"insert into DH (tableName, dh) values ('K1', 'x')",
                                                  "insert into DH (tableName, dh) values ('K2', 'y')"}
                                   << "UNIQUE constraint failed: ";
    // The empty expected prefix matches any text, so this row only requires that an error occurs
    // and repeats the same way.
    QTest::newRow("refused table") << QStringList{"select * from sqlite_master where name = 'a'",
                                                  "select * from sqlite_master where name = 'b'"}
                                   << "";
}

void TestRepeatedStatements::errorsRepeat()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, error);
    QStringList errors;
    for (const QString &sql : statements)
        errors.append(remoteError([&] { m_client->exec(Account, sql); }));
    QVERIFY(!errors.first().isEmpty());
    QVERIFY2(errors.first().startsWith(error), qPrintable(errors.first()));
    // Every later statement, with different literals, must fail with exactly the first one's text.
    for (const QString &later : errors)
        QCOMPARE(later, errors.first());
    // The session goes on.
    QCOMPARE(m_client->open(Account, QStringLiteral("select dh from DH where tableName = 'K2'")).rows.value(0).value(0),
             QVariant(QStringLiteral("v2")));
}

void TestRepeatedStatements::failedStatementInTransaction()
{
    m_client->call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
    m_client->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('T1', 'a')"));
    // Both the duplicate key on K1 and the unknown column must fail inside the open transaction
    // without undoing the T1 insert made before them.
    QVERIFY(!remoteError([&] { m_client->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('K1', 'b')")); })
                 .isEmpty());
    QVERIFY(!remoteError([&] { m_client->exec(Account, QStringLiteral("select nosuchcolumn from DH where dh = 'c'")); })
                 .isEmpty());
    m_client->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('T2', 'd')"));
    m_client->call(QStringLiteral("Sting"), {QStringLiteral("CommitTrans")});
    // Ordering by dh puts a before d, so rows 0 and 1 are T1's and T2's values.
    const ResultSet kept = m_client->open(Account, QStringLiteral("select dh from DH where tableName in ('T1', 'T2') order by 1"));
    QCOMPARE(kept.rows.size(), 2);
    QCOMPARE(kept.rows[0].value(0), QVariant(QStringLiteral("a")));
    QCOMPARE(kept.rows[1].value(0), QVariant(QStringLiteral("d")));
    // The T rows are removed so the shared table holds only the seeded K rows for the tests that
    // follow.
    m_client->exec(Account, QStringLiteral("delete from DH where tableName in ('T1', 'T2')"));
}

void TestRepeatedStatements::tableChangedUnderStatement()
{
    const qsizetype before = m_client->open(Account, QStringLiteral("select * from DH where tableName = 'K1'")).columns.size();
    // The column is added by another connection between two statements of the same shape, so the
    // second must see the changed table.
    QVERIFY(m_server->runAsOwner(1, addColumn()));
    const ResultSet after = m_client->open(Account, QStringLiteral("select * from DH where tableName = 'K2'"));
    QCOMPARE(after.rows.size(), 1);
    QVERIFY(after.rows[0].contains(QVariant(QStringLiteral("v2"))));
    // A grown column count is checked only on Postgres; elsewhere only the row and its values are
    // compared.
    if (TestServer::onPostgres())
        QCOMPARE(after.columns.size(), before + 1);
    const ResultSet added = m_client->open(Account, QStringLiteral("select extra, dh from DH where tableName = 'K2'"));
    // The new column holds null for the existing row, so the first value is a default QVariant.
    QCOMPARE(added.rows.value(0), (QVariantList{QVariant(), QStringLiteral("v2")}));
}

QTEST_GUILESS_MAIN(TestRepeatedStatements)
#include "tst_repeatedstatements.moc"
