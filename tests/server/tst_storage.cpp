// The storage layer on its own: Jet functions, refusals, copies, types.
#include <QtTest>

#include "database.h"
#include "password.h"
#include "schema.h"
#include "store.h"

using namespace storage;

namespace {

// A file client SQL must never create.
QString outsideFile()
{
    return QDir::temp().filePath(QStringLiteral("assetserver-outside-%1.db").arg(QCoreApplication::applicationPid()));
}

} // namespace

class TestStorage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void datediffInSql_data();
    void datediffInSql();
    void textComparesIgnoreCase();
    void refusedStatements_data();
    void refusedStatements();
    void columnTypes();
    void copyIsConsistentWhileWriting();
    void notADatabaseIsRecognised();
    void olderAccountSetsAreUpgraded();
    void rowVersionsAreAddedOnce();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_master;
};

void TestStorage::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_master = m_dir->filePath(QStringLiteral("tvk_jxc0.mdb"));
    schema::createMaster(m_master, encodePassword(QStringLiteral("407259")));
}

void TestStorage::datediffInSql_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("same day") << "'d', '2026-05-01', '2026-05-01 23:00:00'" << QVariant(0);
    QTest::newRow("later day") << "'d', '2026-05-01', '2026-05-03'" << QVariant(2);
    QTest::newRow("earlier day") << "'d', '2026-05-03', '2026/5/1'" << QVariant(-2);
    QTest::newRow("null date") << "'d', null, '2026-05-03'" << QVariant();
    QTest::newRow("not a date") << "'d', 'abc', '2026-05-03'" << QVariant();
}

void TestStorage::datediffInSql()
{
    QFETCH(QString, arguments);
    QFETCH(QVariant, expected);
    auto db = openDatabase(m_master, OpenMode::Existing);
    const ResultSet result = db->query(QStringLiteral("select datediff(") + arguments + u')');
    QCOMPARE(result.rows.size(), 1);
    const QVariant value = result.rows.first().first();
    QCOMPARE(value.isNull(), expected.isNull());
    if (!expected.isNull())
        QCOMPARE(value.toLongLong(), expected.toLongLong());
}

void TestStorage::textComparesIgnoreCase()
{
    auto db = openDatabase(m_master, OpenMode::Existing);
    QCOMPARE(db->query(QStringLiteral("select count(*) from YH where YHMC = 'ADMIN'")).rows.first().first().toInt(), 1);
    db->execute(QStringLiteral("insert into DH (tableName, dh) values ('T_ZC_JC', '00000007')"));
    QCOMPARE(db->query(QStringLiteral("select dh from DH where tableName = 't_zc_jc'")).rows.first().first().toString(),
             QStringLiteral("00000007"));
}

void TestStorage::refusedStatements_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("refusal");
    const QString outside = outsideFile();
    QTest::newRow("attach") << QStringLiteral("attach database '%1' as other").arg(outside) << "拒绝";
    QTest::newRow("vacuum into a file") << QStringLiteral("vacuum into '%1'").arg(outside) << "拒绝";
    QTest::newRow("pragma") << "pragma journal_mode = off" << "拒绝";
    QTest::newRow("extension loading") << "select load_extension('libc.so.6')" << "";
    QTest::newRow("two statements") << "delete from YH; delete from DH" << "一次只能执行一条";
}

void TestStorage::refusedStatements()
{
    QFETCH(QString, sql);
    QFETCH(QString, refusal);
    auto db = openDatabase(m_master, OpenMode::Existing);
    try {
        db->execute(sql);
        QFAIL("statement was not refused");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.message().contains(refusal), qPrintable(error.message()));
    }
    QCOMPARE(db->query(QStringLiteral("select count(*) from YH")).rows.first().first().toInt(), 1);
    QVERIFY(!QFileInfo::exists(outsideFile()));
}

void TestStorage::columnTypes()
{
    auto db = openDatabase(m_master, OpenMode::Existing);
    db->execute(QStringLiteral("insert into T_ENTERPRISE (N_ID, F_PRICE, D_REG_DATE, I_SY_YEAR) "
                               "values ('ZCXX20260101001', 12.5, '2026-01-01', 5)"));
    db->execute(QStringLiteral("insert into T_DIC_M (N_DIC_MR_ID, N_KEY_FK, N_DIC_INFO, B_SELECT) values ('1', '22', 'x', true)"));
    const ResultSet assets = db->query(QStringLiteral(
        "select N_ID as 资产编号, F_PRICE, D_REG_DATE, I_SY_YEAR, count(*) as 数量, max(N_REMARK) as 备注 from T_ENTERPRISE"));
    QStringList names, types;
    for (const Column &column : assets.columns) {
        names << column.name;
        types << column.type;
    }
    QCOMPARE(names, QStringList({"资产编号", "F_PRICE", "D_REG_DATE", "I_SY_YEAR", "数量", "备注"}));
    QCOMPARE(types, QStringList({"text", "real", "date", "integer", "integer", "text"}));
    QCOMPARE(assets.rows.first().at(1).toDouble(), 12.5);

    const ResultSet flags = db->query(QStringLiteral("select B_SELECT from T_DIC_M where N_DIC_MR_ID = '1'"));
    QCOMPARE(flags.columns.first().type, QStringLiteral("boolean"));
    QCOMPARE(flags.rows.first().first().typeId(), QMetaType::Bool);
    QCOMPARE(flags.rows.first().first().toBool(), true);
}

void TestStorage::copyIsConsistentWhileWriting()
{
    auto writer = openDatabase(m_master, OpenMode::Existing);
    writer->execute(QStringLiteral("insert into DH (tableName, dh) values ('committed', '1')"));
    writer->beginTransaction();
    writer->execute(QStringLiteral("insert into DH (tableName, dh) values ('uncommitted', '1')"));

    const QString copy = m_dir->filePath(QStringLiteral("copy.mdb"));
    copyDatabase(m_master, copy);
    writer->rollbackTransaction();

    QCOMPARE(integrityCheck(copy), QStringLiteral("ok"));
    auto copied = openDatabase(copy, OpenMode::Existing);
    const ResultSet keys = copied->query(QStringLiteral("select tableName from DH order by tableName"));
    QCOMPARE(keys.rows.size(), 1);
    QCOMPARE(keys.rows.first().first().toString(), QStringLiteral("committed"));
}

void TestStorage::notADatabaseIsRecognised()
{
    const QString garbage = m_dir->filePath(QStringLiteral("garbage.mdb"));
    QFile file(garbage);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(8192, 'x'));
    file.close();
    QString why;
    QVERIFY(!isDatabaseWithTables(garbage, schema::accountSetTables(), &why));
    QVERIFY(!why.isEmpty());

    const QString logFile = m_dir->filePath(QStringLiteral("LogFile.mdb"));
    schema::createLog(logFile);
    QVERIFY(!isDatabaseWithTables(logFile, schema::accountSetTables(), &why));
    QVERIFY2(why.contains(QStringLiteral("缺少表")), qPrintable(why));
    QVERIFY(isDatabaseWithTables(m_master, schema::accountSetTables(), &why));
}

void TestStorage::olderAccountSetsAreUpgraded()
{
    // A file from before the scanned-assets table: still an account set.
    const QString older = m_dir->filePath(QStringLiteral("tvk_jxc1.mdb"));
    copyDatabase(m_master, older);
    auto db = openDatabase(older, OpenMode::Existing);
    db->execute(QStringLiteral("insert into T_ZC_PD_SCAN (N_PD_ID_FK, I_SCAN_NO) values ('ZCPD1', 1)"));
    db->executeScript(QStringLiteral("drop table T_ZC_PD_SCAN"));
    QString why;
    QVERIFY2(isDatabaseWithTables(older, schema::accountSetTables(), &why), qPrintable(why));

    schema::upgradeAccountSet(*db);
    QCOMPARE(db->query(QStringLiteral("select count(*) from T_ZC_PD_SCAN")).rows.value(0).value(0).toInt(), 0);
    db->execute(QStringLiteral("insert into T_ZC_PD_SCAN (N_PD_ID_FK, I_SCAN_NO) values ('ZCPD1', 1)"));
    // Again on a file that has it: nothing changes.
    schema::upgradeAccountSet(*db);
    QCOMPARE(db->query(QStringLiteral("select count(*) from T_ZC_PD_SCAN")).rows.value(0).value(0).toInt(), 1);
}

void TestStorage::rowVersionsAreAddedOnce()
{
    // A file from before row versions: its rows get version 0 on opening.
    const QString older = m_dir->filePath(QStringLiteral("tvk_jxc1.mdb"));
    copyDatabase(m_master, older);
    auto db = openDatabase(older, OpenMode::Existing);
    db->execute(QStringLiteral("insert into T_ZC_BY (N_BY_ID) values ('ZCBY1')"));
    for (const QString &table : {QStringLiteral("T_ZC_BY"), QStringLiteral("DN"), QStringLiteral("T_ZC_PD_SCAN")})
        db->executeScript(QStringLiteral("alter table %1 drop column I_VERSION").arg(table));
    QString why;
    QVERIFY2(isAccountSetFile(older, &why), qPrintable(why));
    QVERIFY(db->declaredType(QStringLiteral("T_ZC_BY"), QStringLiteral("I_VERSION")).isEmpty());

    schema::upgradeAccountSet(*db);
    for (const QString &table : schema::accountSetTables() + QStringList{QStringLiteral("T_ZC_PD_SCAN")}) {
        if (table != u"YH")
            QVERIFY2(!db->declaredType(table, QStringLiteral("I_VERSION")).isEmpty(), qPrintable(table));
    }
    QCOMPARE(db->query(QStringLiteral("select I_VERSION from T_ZC_BY")).rows.value(0).value(0).toInt(), 0);
    db->execute(QStringLiteral("update T_ZC_BY set I_VERSION = I_VERSION + 1"));
    // Again on a file that has them: nothing changes, nothing fails.
    schema::upgradeAccountSet(*db);
    QCOMPARE(db->query(QStringLiteral("select I_VERSION from T_ZC_BY")).rows.value(0).value(0).toInt(), 1);
}

QTEST_GUILESS_MAIN(TestStorage)
#include "tst_storage.moc"
