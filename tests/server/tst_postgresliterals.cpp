// Which literals of a client statement become parameters on PostgreSQL.
#include <QtTest>

#include "postgresliterals.h"

using storage::PostgresLiterals;

// Table-driven checks of PostgresLiterals::parameterize: parameterized covers statements whose
// literals all become $n placeholders, and keptAsWritten covers literals that must stay in the
// text or make the whole statement refused.
class TestPostgresLiterals : public QObject
{
    Q_OBJECT

private slots:
    void parameterized_data();
    void parameterized();
    void keptAsWritten_data();
    void keptAsWritten();
};

void TestPostgresLiterals::parameterized_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QList<uint>>("types");
    // These are the expected type codes per placeholder: string literals expect 0, integers that
    // fit 32 bits int4, larger integers int8, and decimals or exponents numeric.
    const uint text = 0, int4 = 23, int8 = 20, numeric = 1700;
    QTest::newRow("point query") << "select dh from DH where tableName = 'K7'" << "select dh from DH where tableName = $1"
                                 << QStringList{"K7"} << QList<uint>{text};
    // The bare 1 in the select list is parameterized too, and the doubled quote comes back as a
    // single quote in the value, not in the text.
    QTest::newRow("doubled quote") << "select 1 from T where a = 'it''s'" << "select $1 from T where a = $2"
                                   << QStringList{"1", "it's"} << QList<uint>{int4, text};
    // 2147483647 is the largest 32-bit value and stays int4, while 2147483648 is one more and
    // becomes int8. The minus of -2 stays in the text as an operator, so the value is 2.
    QTest::newRow("number types") << "update T set a = 2147483647, b = 2147483648, c = 1.50, d = 1e5 where e in (1, -2)"
                                  << "update T set a = $1, b = $2, c = $3, d = $4 where e in ($5, -$6)"
                                  << QStringList{"2147483647", "2147483648", "1.50", "1e5", "1", "2"}
                                  << QList<uint>{int4, int8, numeric, numeric, int4, int4};
    QTest::newRow("insert values") << "insert into DH (tableName, dh) values ('a', 3)"
                                   << "insert into DH (tableName, dh) values ($1, $2)" << QStringList{"a", "3"}
                                   << QList<uint>{text, int4};
    QTest::newRow("like and case") << "select case when a like 'x%' then 'y' else 'z' end from T"
                                   << "select case when a like $1 then $2 else $3 end from T"
                                   << QStringList{"x%", "y", "z"} << QList<uint>{text, text, text};
    QTest::newRow("function arguments") << "select round(a, 2), datediff('d', b, '2026-01-01') from T"
                                        << "select round(a, $1), datediff($2, b, $3) from T"
                                        << QStringList{"2", "d", "2026-01-01"} << QList<uint>{int4, text, text};
    // The 1 after order by names a column position and is kept, while the limit count is a value.
    QTest::newRow("after order by, limit") << "select a from T order by 1 limit 10" << "select a from T order by 1 limit $1"
                                           << QStringList{"10"} << QList<uint>{int4};
    // The order by inside the parentheses keeps its 1, yet the string after the subquery is still
    // parameterized.
    QTest::newRow("after a subquery's order by") << "select a from T where b in (select c from D order by 1) and d = 'e'"
                                                 << "select a from T where b in (select c from D order by 1) and d = $1"
                                                 << QStringList{"e"} << QList<uint>{text};
    // Quotes inside a quoted name, a line comment or a block comment are not literals.
    QTest::newRow("comments and names") << "select \"a'b\" -- 'x'\n from T /* 'y' */ where c = 'z'"
                                        << "select \"a'b\" -- 'x'\n from T /* 'y' */ where c = $1" << QStringList{"z"}
                                        << QList<uint>{text};
    // A statement with no literals still yields a result, with empty lists, rather than a refusal.
    QTest::newRow("no literals") << "select * from T" << "select * from T" << QStringList{} << QList<uint>{};
}

void TestPostgresLiterals::parameterized()
{
    QFETCH(QString, sql);
    QFETCH(QString, text);
    QFETCH(QStringList, values);
    QFETCH(QList<uint>, types);
    // Converted with toStdString, so the parser sees UTF-8.
    const std::optional<PostgresLiterals> found = PostgresLiterals::parameterize(sql.toStdString());
    QVERIFY(found);
    QCOMPARE(QString::fromStdString(found->text), text);
    QStringList foundValues;
    for (const std::string &value : found->values)
        foundValues.append(QString::fromStdString(value));
    QCOMPARE(foundValues, values);
    // The types container is copied into a QList<uint> so it compares with the column directly.
    QCOMPARE(QList<uint>(found->types.begin(), found->types.end()), types);
}

void TestPostgresLiterals::keptAsWritten_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("text");
    // The text unchanged; empty: not parameterized at all.
    QTest::newRow("order by positions") << "select a, b from T order by 2, 1" << "select a, b from T order by 2, 1";
    // Only the group by position is kept; the number after having is a value and becomes $1.
    QTest::newRow("group by position") << "select a, count(*) from T group by 1 having count(*) > 1"
                                       << "select a, count(*) from T group by 1 having count(*) > $1";
    // Precision and scale inside a type name stay as written.
    QTest::newRow("type modifiers") << "select cast(a as numeric(10,2)) from T" << "select cast(a as numeric(10,2)) from T";
    QTest::newRow("typed literal") << "select a from T where d > date '2026-01-01'"
                                   << "select a from T where d > date '2026-01-01'";
    QTest::newRow("escape string") << "select a from T where b = E'x\\'y'" << "select a from T where b = E'x\\'y'";
    QTest::newRow("alias after a number") << "select 12abc from T" << "";
    // An empty expected text means parameterize must return nothing; the rows from here on are
    // refused whole.
    QTest::newRow("string over two lines") << "select a from T where b = 'x'\n'y'" << "";
    QTest::newRow("parameter already") << "select a from T where b = $1" << "";
    QTest::newRow("dollar quote") << "select $$x$$ from T" << "";
    QTest::newRow("unterminated") << "select a from T where b = 'x" << "";
}

void TestPostgresLiterals::keptAsWritten()
{
    QFETCH(QString, sql);
    QFETCH(QString, text);
    const std::optional<PostgresLiterals> found = PostgresLiterals::parameterize(sql.toStdString());
    // Refused rows check only that no result came back; accepted rows compare just the text, not
    // values or types.
    if (text.isEmpty()) {
        QVERIFY(!found);
        return;
    }
    QVERIFY(found);
    QCOMPARE(QString::fromStdString(found->text), text);
}

QTEST_GUILESS_MAIN(TestPostgresLiterals)
#include "tst_postgresliterals.moc"
