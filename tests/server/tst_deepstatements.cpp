// Statements nested or chained far deeper than any screen writes: the server
// answers each (rows or an error) and goes on serving, signed in or not.
#include <QtTest>

#include "remoteerror.h"
#include "testserver.h"

namespace {

// Provider name passed to every open call. Both the statement under test and the follow-up checks
// use it.
const QString Account = QStringLiteral("DataSetProvider1");

// Reserves the full length first, so 200,000 copies of "+1" grow a single buffer. times 0 gives an
// empty string.
QString repeated(const QString &part, int times)
{
    QString text;
    text.reserve(part.size() * times);
    for (int i = 0; i < times; ++i)
        text += part;
    return text;
}

QString terms(int count)
{
    // terms(3) gives "select 1+1+1 from ZT". count must be at least 1 for the repeat count to make
    // sense.
    return QStringLiteral("select 1") + repeated(QStringLiteral("+1"), count - 1) + QStringLiteral(" from ZT");
}

QString inList(int count)
{
    QStringList items;
    for (int i = 1; i <= count; ++i)
        items.append(QString::number(i));
    // inList(3) gives "select count(*) from ZT where ZTBH in (1,2,3)".
    return QStringLiteral("select count(*) from ZT where ZTBH in (") + items.join(u',') + u')';
}

// Either accepts rows or an error; the row then asserts only that some answer arrived.
enum class Answer { Rows, Error, Either };

} // namespace

Q_DECLARE_METATYPE(Answer)

class TestDeepStatements : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void answeredAndServing_data();
    void answeredAndServing();

private:
    // One server for all rows, started once. Each row checks that it is still running, so a crash
    // shows up in the row that caused it.
    std::unique_ptr<TestServer> m_server;
};

void TestDeepStatements::initTestCase()
{
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->start());
}

void TestDeepStatements::cleanupTestCase()
{
    m_server.reset();
}

void TestDeepStatements::answeredAndServing_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("signedIn");

    // Deeper than any session's stack could follow.
    const QString chain = repeated(QStringLiteral("+1"), 200000);
    // And, or and commas end an expression, but not a chain of unions or joins.
    QString joins = QStringLiteral("select count(*) from ZT t0");
    for (int i = 1; i <= 5000; ++i)
        joins += QStringLiteral(" join ZT t%1 on t%1.ZTBH = t%2.ZTBH and 1 = 1").arg(i).arg(i - 1);
    // The expected answers: 300 terms and the 100,000-item list must return rows. Both large term
    // counts, the chains after E'' and $$ strings, the unions and the joins must return an error.
    // The 5,000 parentheses may return either.
    const QList<std::tuple<const char *, QString, Answer>> statements = {
        // Deep, but within what both engines follow: not refused.
        {"300 terms", terms(300), Answer::Rows},
        {"20,000 terms", terms(20000), Answer::Error},
        {"200,000 terms", terms(200000), Answer::Error},
        {"5,000 parentheses",
         QStringLiteral("select ") + repeated(QStringLiteral("("), 5000) + u'1' + repeated(QStringLiteral(")"), 5000)
             + QStringLiteral(" from ZT"),
         Answer::Either},
        {"100,000 items in a list", inList(100000), Answer::Rows},
        // A chain behind what a careless scan would take for a literal.
        {"chain after an E'' string", QStringLiteral(R"(select E'\'', 1)") + chain + QStringLiteral(", '' from ZT"),
         Answer::Error},
        {"chain after a $$ string", QStringLiteral("select $$'$$, 1") + chain + QStringLiteral(" from ZT"), Answer::Error},
        {"5,000 unions",
         repeated(QStringLiteral("select ZTBH from ZT where 1 = 1 and ZTBH > 0 union "), 5000)
             + QStringLiteral("select ZTBH from ZT"),
         Answer::Error},
        {"5,000 joins", joins, Answer::Error},
    };
    // Every statement runs twice, once anonymous and once signed in.
    for (const auto &[name, sql, answer] : statements) {
        QTest::addRow("%s, anonymous", name) << sql << answer << false;
        QTest::addRow("%s, signed in", name) << sql << answer << true;
    }
}

void TestDeepStatements::answeredAndServing()
{
    QFETCH(QString, sql);
    QFETCH(Answer, answer);
    QFETCH(bool, signedIn);

    std::unique_ptr<RemoteClient> client = signedIn ? m_server->connectToAccountSet() : m_server->connect();
    // The anonymous client picks account set 1 with SetZT before querying.
    if (!signedIn)
        client->call(QStringLiteral("SetZT"), {QStringLiteral("1")});
    bool gotRows = false;
    QString error;
    try {
        client->open(Account, sql);
        gotRows = true;
    } catch (const ConnectionLost &lost) {
        // A lost connection fails the row at once: the statement must get an answer, not cost the
        // session.
        QFAIL(qPrintable(QStringLiteral("no answer: ") + lost.message()));
    } catch (const RemoteError &refused) {
        error = refused.message();
    }
    if (answer == Answer::Rows)
        QVERIFY2(gotRows, qPrintable(error));
    if (answer == Answer::Error)
        QVERIFY(!gotRows);
    // Any refusal must carry a non-empty message.
    if (!gotRows)
        QVERIFY(!error.isEmpty());

    // The same connection and a new one go on being served.
    QCOMPARE(client->open(Account, QStringLiteral("select count(*) from ZT")).rows.size(), 1);
    QCOMPARE(m_server->process().state(), QProcess::Running);
    auto other = m_server->connectToAccountSet();
    // A fresh signed-in connection must still see exactly one YH row.
    QCOMPARE(other->open(Account, QStringLiteral("select count(*) from YH")).rows.value(0).value(0).toInt(), 1);
}

QTEST_GUILESS_MAIN(TestDeepStatements)
#include "tst_deepstatements.moc"
