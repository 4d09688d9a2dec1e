// What client statements may do on PostgreSQL, as the parser sees them.
#include <QtTest>

#include "postgresguard.h"

using storage::PostgresGuard;

class TestStatementGuard : public QObject
{
    Q_OBJECT

private slots:
    void verdicts_data();
    void verdicts();
    void writesNameTheirColumns_data();
    void writesNameTheirColumns();
};

void TestStatementGuard::verdicts_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("refused");
    const int allowed = int(PostgresGuard::Verdict::Allowed);
    const int refused = int(PostgresGuard::Verdict::Refused);
    QTest::newRow("select") << "select * from T_ENTERPRISE where N_ID = 'x' order by N_ID" << allowed << "";
    QTest::newRow("aggregates") << "select count(*), sum(F_PRICE), coalesce(max(N_ID), '') from T_ENTERPRISE" << allowed << "";
    QTest::newRow("datediff and extract") << "select datediff('d', D_REG_DATE, '2026-01-01'), extract(year from x) from T"
                                          << allowed << "";
    QTest::newRow("insert") << "insert into DH (tableName, dh) values ('a', '1')" << allowed << "";
    QTest::newRow("update with subquery") << "update T set a = 1 where b in (select c from D where D.e = T.f)" << allowed << "";
    QTest::newRow("delete") << "delete from T where a = 'b'" << allowed << "";
    QTest::newRow("recursive") << "with recursive c(x) as (select 1 union all select x + 1 from c where x < 3) select * from c"
                               << allowed << "";
    QTest::newRow("syntax error left to the server") << "select from where" << allowed << "";
    QTest::newRow("SQLite's attach") << "attach database 'x' as y" << refused << "ATTACH";
    QTest::newRow("second statement") << "select 1; select 2" << int(PostgresGuard::Verdict::SecondStatement) << "";
    QTest::newRow("drop") << "drop table T" << refused << "DROP";
    QTest::newRow("set role") << "reset role" << refused << "VARIABLESET";
    QTest::newRow("copy") << "copy DH to '/tmp/x'" << refused << "COPY";
    QTest::newRow("catalog by schema") << "select * from pg_catalog.pg_authid" << refused << "pg_catalog.pg_authid";
    QTest::newRow("catalog on the path") << "select usename from pg_user" << refused << "pg_user";
    QTest::newRow("another set's schema") << "select * from set2_g7.yh" << refused << "set2_g7.yh";
    QTest::newRow("the store's tables") << "update asset_store set schema_name = 'x'" << refused << "asset_store";
    QTest::newRow("set_config") << "select set_config('role', 'postgres', false)" << refused << "set_config()";
    QTest::newRow("qualified function") << "select pg_catalog.set_config('role', 'x', false)" << refused
                                        << "pg_catalog.set_config()";
    QTest::newRow("file function") << "select * from T where a = pg_read_file('/etc/passwd')" << refused
                                   << "pg_read_file()";
    QTest::newRow("function in from") << "select * from generate_series(1, 10)" << refused << "generate_series()";
    QTest::newRow("select into") << "select * into COPYOFDH from DH" << refused << "SELECT INTO";
    QTest::newRow("column of another schema") << "select set1_g1.yh.yhmm from YH" << refused << "set1_g1.yh.yhmm";
    // A silent client holding row locks would hold every writer back.
    QTest::newRow("for update") << "select * from T_ENTERPRISE for update" << refused << "FOR UPDATE/SHARE";
    QTest::newRow("for share in a subquery") << "select * from T where a in (select b from D for share)" << refused
                                             << "FOR UPDATE/SHARE";
    QTest::newRow("advisory lock") << "select pg_advisory_lock(1)" << refused << "pg_advisory_lock()";
    // Internal names and other sets' tables are not for clients to see.
    QTest::newRow("current_user") << "select current_user" << refused << "CURRENT_USER/CURRENT_SCHEMA";
    QTest::newRow("current_schema") << "select 1 from ZT where current_schema = 'x'" << refused
                                    << "CURRENT_USER/CURRENT_SCHEMA";
    QTest::newRow("regclass probe") << "select 'set2_g4.yh'::regclass" << refused << "::regclass";
    QTest::newRow("oid cast") << "select cast(1 as oid)" << refused << "::oid";
    QTest::newRow("current_date stays") << "select * from T where d = current_date" << allowed << "";
}

void TestStatementGuard::verdicts()
{
    QFETCH(QString, sql);
    QFETCH(int, verdict);
    QFETCH(QString, refused);
    QString what;
    QCOMPARE(int(PostgresGuard::check(sql.toStdString(), &what)), verdict);
    QCOMPARE(what, refused);
}

void TestStatementGuard::writesNameTheirColumns_data()
{
    QTest::addColumn<QString>("sql");
    // "table kind column,column" for each write, as the policy is asked.
    QTest::addColumn<QStringList>("writes");
    QTest::newRow("update") << "update t_enterprise set n_jiechu = '已借出', i_version = i_version + 1 where n_id = 'a'"
                            << QStringList{"t_enterprise update n_jiechu,i_version"};
    QTest::newRow("several at once") << "update t set (a, b) = (select 1, 2), c = 3"
                                     << QStringList{"t update a,b,c"};
    QTest::newRow("insert") << "insert into t (a, b) values (1, 2)" << QStringList{"t insert "};
    QTest::newRow("delete") << "delete from t" << QStringList{"t delete "};
    QTest::newRow("upsert") << "insert into t (a) values (1) on conflict (a) do update set b = 2"
                            << QStringList{"t insert ", "t update b"};
    QTest::newRow("upsert doing nothing") << "insert into t (a) values (1) on conflict do nothing"
                                          << QStringList{"t insert "};
    QTest::newRow("in a common table expression")
        << "with x as (update logfile set remark = '' returning *) select * from x"
        << QStringList{"logfile update remark"};
}

void TestStatementGuard::writesNameTheirColumns()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, writes);
    QString refused;
    PostgresGuard::Findings found;
    QCOMPARE(int(PostgresGuard::check(sql.toStdString(), &refused, &found)), int(PostgresGuard::Verdict::Allowed));
    QStringList seen;
    for (const PostgresGuard::Write &write : found.writes) {
        const char *kind = write.kind == storage::WriteKind::Insert   ? "insert"
                           : write.kind == storage::WriteKind::Update ? "update"
                                                                      : "delete";
        seen << write.table + u' ' + QLatin1String(kind) + u' ' + write.columns.join(u',');
    }
    QCOMPARE(seen, writes);
}

QTEST_GUILESS_MAIN(TestStatementGuard)
#include "tst_statementguard.moc"
