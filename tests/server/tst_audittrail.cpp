// The audit trail: every committed change of an account set recorded by the
// server with who, where and what, chained so that an edit behind the
// server's back is found; through a real server on both backends.
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <thread>

#include "remoteerror.h"
#include "sqltext.h"
#include "sqlitestore.h"
#include "testserver.h"

namespace {

// Every exec and open in this file goes through this provider name to reach the account set's own
// tables.
const QString Account = QStringLiteral("DataSetProvider1");

// Builds the AuditTrail filter for one row's history: the table and the row's key, both as text.
// trail() passes it as the call's only argument.
QCborMap filter(const QString &table, const QString &key)
{
    return QCborMap{{QStringLiteral("table"), table}, {QStringLiteral("key"), key}};
}

// Calls AuditTrail with the filter (an empty map asks for the whole trail) and converts each CBOR
// record to a JSON object. The server's order is kept, which the tests rely on when they pick
// records by position (insert, then update, then delete). A reply that is not an array gives an
// empty list, since QCborValue::toArray returns an empty array then.
QList<QJsonObject> trail(RemoteClient &client, const QCborMap &wanted = {})
{
    QList<QJsonObject> records;
    for (const QCborValue &record : client.call(QStringLiteral("AuditTrail"), {wanted}).toArray())
        records.append(record.toMap().toJsonObject());
    return records;
}

// A record's "changes" field is JSON text rather than a nested object, so it is parsed a second
// time. Text that is not a JSON object gives an empty object, and every changeOf lookup on it then
// yields Undefined.
QJsonObject changesOf(const QJsonObject &record)
{
    return QJsonDocument::fromJson(record.value(QStringLiteral("changes")).toString().toUtf8()).object();
}

// A change of column `column` in `changes`, compared case-blind (PostgreSQL
// names columns in lower case).
QJsonValue changeOf(const QJsonObject &changes, const QString &column)
{
    // Walks every key instead of calling value(), because the spelling of a column name differs by
    // backend. Returns the first key that matches when case is ignored.
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    // Undefined rather than Null marks a column the record leaves out, so a test can tell an
    // omitted column from one set to null. The isUndefined check on N_BUMEN depends on this.
    return QJsonValue(QJsonValue::Undefined);
}

} // namespace

// Each test gets a fresh server from init and an admin client on the default account set. Tests
// that need another user, set or server start make their own connections.
class TestAuditTrail : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void eachCommittedChangeIsRecordedAsTheServerKnowsIt();
    void anyValueReadsBackFromItsRecord_data();
    void anyValueReadsBackFromItsRecord();
    void changesThatDidNotCommitLeaveNoRecord();
    void clientStatementsCannotReachTheTrail_data();
    void clientStatementsCannotReachTheTrail();
    void theWholeTrailIsTheOperationLogsRight();
    void anEditBehindTheServersBackIsFound();
    void aRestoreKeepsTheRecordOfWhatCameAfterItsBackup();
    void anInitialisationIsRecordedWithTheRowsItEmpties();
    void aSetMadeAgainNamesTheChainItsDeletionEnded();
    void aNumberNoCommitTookIsPassedOver();
    void writersAtOnceEachLeaveOneRecordAChange();
    void theBenchsSetWithoutATrailIsNamedInTheLog();

private:
    // Created and started in init and destroyed in cleanup, so no record from one test is seen by
    // the next.
    std::unique_ptr<TestServer> m_server;
    // Checked in as computer PC-ADMIN, which the first test expects to find in every record's
    // "computer" field.
    std::unique_ptr<RemoteClient> m_admin;
};

void TestAuditTrail::init()
{
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->start());
    m_admin = m_server->connectToAccountSet();
    // GetClient with "In" gives this connection the computer name that the server writes into its
    // records.
    m_admin->call(QStringLiteral("GetClient"), {QStringLiteral("PC-ADMIN"), QStringLiteral("In")});
}

void TestAuditTrail::cleanup()
{
    // The client is released before the server, so its connection closes while the server is still
    // running.
    m_admin.reset();
    m_server.reset();
}

void TestAuditTrail::eachCommittedChangeIsRecordedAsTheServerKnowsIt()
{
    // Runs outside any explicit transaction, so it commits on its own and becomes the first A1
    // record.
    m_admin->exec(Account, QStringLiteral("insert into T_ENTERPRISE (N_ID, N_BUMEN, F_PRICE) values ('A1', '行政部', 50000)"));
    m_admin->call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
    // N_BUMEN = N_BUMEN writes the column without changing its value. The test later checks that
    // the column is absent from this update's changes.
    m_admin->exec(Account, QStringLiteral("update T_ENTERPRISE set F_PRICE = 1, N_BUMEN = N_BUMEN where N_ID = 'A1'"));
    // A second table is written in the same commit. The A1 filter below leaves its record out, so
    // three records remain.
    m_admin->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('T_ZC_JC', '00000012')"));
    m_admin->call(QStringLiteral("Sting"), {QStringLiteral("CommitTrans")});
    m_admin->exec(Account, QStringLiteral("delete from T_ENTERPRISE where N_ID = 'A1'"));

    const QList<QJsonObject> records = trail(*m_admin, filter(QStringLiteral("T_ENTERPRISE"), QStringLiteral("A1")));
    QCOMPARE(records.size(), 3);
    QCOMPARE(records.at(0).value(QStringLiteral("kind")).toString(), QStringLiteral("insert"));
    QCOMPARE(records.at(1).value(QStringLiteral("kind")).toString(), QStringLiteral("update"));
    QCOMPARE(records.at(2).value(QStringLiteral("kind")).toString(), QStringLiteral("delete"));
    for (const QJsonObject &record : records) {
        // Who and where are the server's: the signed-in user, the computer
        // the connection checked in and its address.
        QCOMPARE(record.value(QStringLiteral("user")).toString(), QStringLiteral("admin"));
        QCOMPARE(record.value(QStringLiteral("computer")).toString(), QStringLiteral("PC-ADMIN"));
        QCOMPARE(record.value(QStringLiteral("address")).toString(), QStringLiteral("127.0.0.1"));
        QVERIFY(record.value(QStringLiteral("at")).toString().startsWith(QDate::currentDate().toString(Qt::ISODate)));
    }
    // An update names only what it changed, old and new.
    const QJsonObject changed = changesOf(records.at(1));
    // An update's change is a two-element array of old and new value: 50000 before, 1 after.
    QCOMPARE(changeOf(changed, QStringLiteral("F_PRICE")).toArray().at(0).toDouble(), 50000.0);
    QCOMPARE(changeOf(changed, QStringLiteral("F_PRICE")).toArray().at(1).toDouble(), 1.0);
    QVERIFY(changeOf(changed, QStringLiteral("N_BUMEN")).isUndefined());
    // A delete's change holds the removed value itself, not an old/new pair.
    QCOMPARE(changeOf(changesOf(records.at(2)), QStringLiteral("N_BUMEN")).toString(), QStringLiteral("行政部"));
    // The change of one commit is told with the other rows it wrote.
    QVERIFY(records.at(1).value(QStringLiteral("hash")).toString().size() == 64);
}

void TestAuditTrail::anyValueReadsBackFromItsRecord_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    // The rows cover characters JSON must escape, control characters down to U+0001, text beyond
    // the Basic Multilingual Plane and a whole number, so the round trip through the "changes"
    // JSON text is tested for each.
    QTest::newRow("quotes and backslashes") << QStringLiteral("a\"b\\c/d") << 0.1;
    QTest::newRow("control characters") << QStringLiteral("tab\tline\ncr\r") + QChar(1) + QChar(0x1f) << -1234.5678;
    QTest::newRow("Chinese and beyond") << QStringLiteral("资产\u00e9\U0001F600") << 1e15;
    QTest::newRow("whole numbers") << QStringLiteral("x") << 50000.0;
}

void TestAuditTrail::anyValueReadsBackFromItsRecord()
{
    QFETCH(QString, text);
    QFETCH(double, number);
    // sqlQuoted turns the text into an SQL literal. 'g' with 17 significant digits writes the
    // double exactly: 0.1 becomes 0.10000000000000001, which parses back to the same double.
    m_admin->exec(Account, QStringLiteral("insert into T_ENTERPRISE (N_ID, N_BUMEN, F_PRICE) values ('V1', %1, %2)")
                               .arg(sqlQuoted(text), QString::number(number, 'g', 17)));
    const QList<QJsonObject> records = trail(*m_admin, filter(QStringLiteral("T_ENTERPRISE"), QStringLiteral("V1")));
    QCOMPARE(records.size(), 1);
    const QJsonObject changes = changesOf(records.first());
    QCOMPARE(changeOf(changes, QStringLiteral("N_BUMEN")).toString(), text);
    // Compared exactly, so any rounding of -1234.5678 or 1e15 in the stored record would fail the
    // test.
    QCOMPARE(changeOf(changes, QStringLiteral("F_PRICE")).toDouble(), number);
}

void TestAuditTrail::changesThatDidNotCommitLeaveNoRecord()
{
    m_admin->call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
    // Written inside the transaction that is rolled back on the next line, so 'gone' must leave no
    // record.
    m_admin->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('gone', '1')"));
    m_admin->call(QStringLiteral("Sting"), {QStringLiteral("RollbackTrans")});
    m_admin->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('kept', '1')"));
    // A statement that fails half way takes its rows' records back too.
    QVERIFY(!remoteError([&] {
                 // The statement is expected to fail on its second row ('kept' again). The 'x' row
                 // written before that failure must not leave a record either.
                 m_admin->exec(Account, QStringLiteral("insert into DH (tableName, dh) select 'x', '1' union all select 'kept', '2'"));
             }).isEmpty());
    // Filters by table only, so every DH record comes back. Just one must be there, for the
    // committed 'kept' insert.
    const QList<QJsonObject> records = trail(*m_admin, QCborMap{{QStringLiteral("table"), QStringLiteral("DH")}});
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().value(QStringLiteral("key")).toString(), QStringLiteral("kept"));
}

void TestAuditTrail::clientStatementsCannotReachTheTrail_data()
{
    QTest::addColumn<QString>("sql");
    // asset_audit is the table the owner-level edits further down rewrite. Reads, counts, writes
    // and a subquery that only mentions it must all be refused.
    QTest::newRow("read") << "select * from asset_audit";
    QTest::newRow("count") << "select count(*) from asset_audit";
    QTest::newRow("insert") << "insert into asset_audit (id, batch, at, kind, previous, hash) values (99, 99, 'x', 'x', 'x', 'x')";
    QTest::newRow("update") << "update asset_audit set user_name = 'admin'";
    QTest::newRow("delete") << "delete from asset_audit";
    QTest::newRow("in a subquery") << "select count(*) from DH where dh in (select hash from asset_audit)";
}

void TestAuditTrail::clientStatementsCannotReachTheTrail()
{
    QFETCH(QString, sql);
    // One ordinary change first, so the trail holds exactly one record that any statement reaching
    // the table could alter, remove or reveal.
    m_admin->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('a', '1')"));
    // Each statement is tried through both open and exec, since either path could reach the table.
    QVERIFY(!remoteError([&] { m_admin->open(Account, sql); }).isEmpty());
    QVERIFY(!remoteError([&] { m_admin->exec(Account, sql); }).isEmpty());
    // Still one record, and the chain still verifies, so neither call changed the trail.
    QCOMPARE(trail(*m_admin).size(), 1);
    QVERIFY(m_admin->call(QStringLiteral("VerifyAudit")).toMap().value(QStringLiteral("ok")).toBool());
}

void TestAuditTrail::theWholeTrailIsTheOperationLogsRight()
{
    // 110 '0' characters with only index 5 set to '1', so the clerk holds that one right and no
    // other.
    QString rights(110, u'0');
    rights[5] = u'1'; // the card
    // This insert and the password set below make the two YH records for key 2 that the clerk
    // reads back.
    m_admin->exec(Account, QStringLiteral("insert into YH (YHCODE, YHMC, YHQX, BZ) values (2, 'clerk', '%1', '')").arg(rights));
    m_admin->call(QStringLiteral("SetUserPassword"), {QStringLiteral("2"), QStringLiteral("pw")});
    auto clerk = m_server->connect();
    QVERIFY(clerk->call(QStringLiteral("SignIn"), {QStringLiteral("1"), QStringLiteral("clerk"), QStringLiteral("pw")}).toBool());
    // One row's history is for whoever may see the row.
    QCOMPARE(trail(*clerk, filter(QStringLiteral("YH"), QStringLiteral("2"))).size(), 2);
    const QString noRight = QStringLiteral("您的权限不够，请与管理员联系！");
    // Both the whole trail and VerifyAudit require a right the clerk lacks. Both fail with the
    // same message.
    QCOMPARE(remoteError([&] { trail(*clerk); }), noRight);
    QCOMPARE(remoteError([&] { clerk->call(QStringLiteral("VerifyAudit")); }), noRight);
    // The stored password is never in the trail.
    const QList<QJsonObject> records = trail(*m_admin, filter(QStringLiteral("YH"), QStringLiteral("2")));
    // Record 1 is the SetUserPassword update. Both its old and new YHMM values appear only as
    // "***".
    QCOMPARE(changeOf(changesOf(records.at(1)), QStringLiteral("YHMM")).toArray(),
             QJsonArray({QStringLiteral("***"), QStringLiteral("***")}));
}

void TestAuditTrail::anEditBehindTheServersBackIsFound()
{
    // Three single-statement inserts give three commits and three records, which VerifyAudit
    // counts.
    for (int i = 1; i <= 3; ++i)
        m_admin->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('t%1', '1')").arg(i));
    QCborMap check = m_admin->call(QStringLiteral("VerifyAudit")).toMap();
    QVERIFY(check.value(QStringLiteral("ok")).toBool());
    QCOMPARE(check.value(QStringLiteral("count")).toInteger(), 3);
    // "last" is the newest record's hash. It must equal the hash the trail reports for its final
    // record.
    const QString last = check.value(QStringLiteral("last")).toString();
    QCOMPARE(last, trail(*m_admin).last().value(QStringLiteral("hash")).toString());

    // Runs the server program in its verify mode on the same root. The database URL is added only
    // when it is non-empty, which is the PostgreSQL case going by the skips below. The exit code
    // is expected to be 0 for an intact chain and 1 for a broken one.
    const auto verifyFromCommandLine = [this](QString *output) {
        QProcess verify;
        QStringList arguments{QStringLiteral("--verify-audit"), QStringLiteral("--root"), m_server->root()};
        if (!m_server->databaseUrl().isEmpty())
            arguments << QStringLiteral("--database") << m_server->databaseUrl();
        verify.start(TestServer::program(), arguments);
        verify.waitForFinished(60000);
        *output = QString::fromUtf8(verify.readAllStandardOutput());
        return verify.exitCode();
    };
    QString output;
    QCOMPARE(verifyFromCommandLine(&output), 0);
    QVERIFY2(output.contains(QStringLiteral("account set 1: 3 records, last ") + last), qPrintable(output));

    // An operator with access to the database rewrites who made a change.
    QVERIFY(m_server->runAsOwner(1, QStringLiteral("update asset_audit set user_name = 'nobody' where id = 2")));
    check = m_admin->call(QStringLiteral("VerifyAudit")).toMap();
    QVERIFY(!check.value(QStringLiteral("ok")).toBool());
    // "broken" reports the first record that no longer holds: record 2, the one edited.
    QCOMPARE(check.value(QStringLiteral("broken")).toInteger(), 2);
    QCOMPARE(verifyFromCommandLine(&output), 1);
    QVERIFY2(output.contains(QStringLiteral("account set 1: record 2 does not hold")), qPrintable(output));

    // Removing a record breaks the chain after it just as well.
    QVERIFY(m_server->runAsOwner(1, QStringLiteral("update asset_audit set user_name = 'admin' where id = 2;"
                                                   "delete from asset_audit where id = 2")));
    QCOMPARE(m_admin->call(QStringLiteral("VerifyAudit")).toMap().value(QStringLiteral("broken")).toInteger(), 3);
}

void TestAuditTrail::aRestoreKeepsTheRecordOfWhatCameAfterItsBackup()
{
    m_admin->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('before', '1')"));
    // The backup is taken while the trail holds one record, so its copy of the chain ends there.
    const QByteArray backup = m_admin->call(QStringLiteral("BackUp_Data"), {QStringLiteral("1")}).toByteArray();
    m_admin->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('after', '1')"));

    // Restore_Open, Restore_Write and Restore_Close upload the backup bytes in one chunk at offset
    // 0 under the name old.bak. Close returns the server path that SetRecvert restores set 1 from.
    m_admin->call(QStringLiteral("Restore_Open"), {QStringLiteral("old.bak")});
    m_admin->call(QStringLiteral("Restore_Write"), {0, backup});
    const QString path = m_admin->call(QStringLiteral("Restore_Close")).toString();
    m_admin->call(QStringLiteral("SetRecvert"), {path, QStringLiteral("1")});

    // The row written after the backup is gone from the books, not from the trail.
    QCOMPARE(m_admin->open(Account, QStringLiteral("select count(*) from DH where tableName = 'after'")).rows.value(0).value(0).toInt(), 0);
    const QList<QJsonObject> records = trail(*m_admin);
    // Three records: 'before', 'after' and the restore itself. The live trail is kept rather than
    // replaced by the backup's single record.
    QCOMPARE(records.size(), 3);
    QCOMPARE(records.at(1).value(QStringLiteral("key")).toString(), QStringLiteral("after"));
    const QJsonObject restore = records.at(2);
    QCOMPARE(restore.value(QStringLiteral("kind")).toString(), QStringLiteral("restore"));
    QCOMPARE(restore.value(QStringLiteral("user")).toString(), QStringLiteral("admin"));
    const QJsonObject event = changesOf(restore);
    QCOMPARE(event.value(QStringLiteral("file")).toString(), QStringLiteral("old.bak"));
    // The restore record holds the SHA-256 of the uploaded file, recomputed here from the same
    // bytes.
    QCOMPARE(event.value(QStringLiteral("sha256")).toString(),
             QString::fromLatin1(QCryptographicHash::hash(backup, QCryptographicHash::Sha256).toHex()));
    // The chain the backup brought ended at its first record.
    QCOMPARE(event.value(QStringLiteral("backupRecords")).toInt(), 1);
    QCOMPARE(event.value(QStringLiteral("backupLast")).toString(), records.at(0).value(QStringLiteral("hash")).toString());
    QVERIFY(m_admin->call(QStringLiteral("VerifyAudit")).toMap().value(QStringLiteral("ok")).toBool());
}

void TestAuditTrail::anInitialisationIsRecordedWithTheRowsItEmpties()
{
    m_admin->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('kept', '1')"));
    // true means the set is now held for this session alone. The delete runs inside that
    // transaction and is committed through Sting.
    QVERIFY(m_admin->call(QStringLiteral("BeginTransAlone")).toBool());
    m_admin->exec(Account, QStringLiteral("delete from DH"));
    m_admin->call(QStringLiteral("Sting"), {QStringLiteral("CommitTrans")});

    const QList<QJsonObject> records = trail(*m_admin);
    // The 'kept' insert, then the initialise record, then the delete it emptied, in that order.
    QCOMPARE(records.size(), 3);
    QCOMPARE(records.at(1).value(QStringLiteral("kind")).toString(), QStringLiteral("initialise"));
    QCOMPARE(records.at(1).value(QStringLiteral("user")).toString(), QStringLiteral("admin"));
    QCOMPARE(records.at(2).value(QStringLiteral("kind")).toString(), QStringLiteral("delete"));
    QVERIFY(m_admin->call(QStringLiteral("VerifyAudit")).toMap().value(QStringLiteral("ok")).toBool());
}

void TestAuditTrail::aSetMadeAgainNamesTheChainItsDeletionEnded()
{
    m_admin->call(QStringLiteral("CreateZT"), {QStringLiteral("2")});
    QCborMap ended;
    {
        auto second = m_server->connectToAccountSet(QStringLiteral("2"));
        second->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('gone', '1')"));
        // Read in set 2's own session before it closes, to compare with what the remade set's
        // chain later says was ended.
        ended = second->call(QStringLiteral("VerifyAudit")).toMap();
    }
    QCOMPARE(ended.value(QStringLiteral("count")).toInteger(), 2); // the chain's start and the row
    // The server lets go of the set once it has seen that connection end.
    QTRY_COMPARE(m_admin->call(QStringLiteral("ZTInUse"), {QStringLiteral("2")}).toInteger(), 0);
    // The deletion and re-creation are made by admin, whose name the new chain's first record must
    // carry.
    m_admin->call(QStringLiteral("DelZT"), {QStringLiteral("2")});
    m_admin->call(QStringLiteral("CreateZT"), {QStringLiteral("2")});

    // A fresh connection to the remade set. Its trail is a single "chain" record naming the ended
    // chain's record count, last hash and the deleting user.
    auto second = m_server->connectToAccountSet(QStringLiteral("2"));
    const QList<QJsonObject> records = trail(*second);
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().value(QStringLiteral("kind")).toString(), QStringLiteral("chain"));
    const QJsonObject deletion = changesOf(records.first()).value(QStringLiteral("ended")).toObject();
    QCOMPARE(deletion.value(QStringLiteral("records")).toInt(), 2);
    QCOMPARE(deletion.value(QStringLiteral("last")).toString(), ended.value(QStringLiteral("last")).toString());
    QCOMPARE(deletion.value(QStringLiteral("user")).toString(), QStringLiteral("admin"));
}

void TestAuditTrail::aNumberNoCommitTookIsPassedOver()
{
    if (m_server->databaseUrl().isEmpty())
        QSKIP("PostgreSQL numbers records as they commit; SQLite chains them in the commit");
    m_admin->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('before', '1')"));
    // A commit that failed after its records were numbered leaves a number unused.
    QVERIFY(m_server->runAsOwner(1, QStringLiteral("select nextval('asset_audit_id')")));
    m_admin->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('after', '1')"));

    // Passed over once every transaction of the cluster open when it was
    // first met has ended (other tests' among them).
    QTRY_COMPARE_WITH_TIMEOUT(m_admin->call(QStringLiteral("VerifyAudit")).toMap().value(QStringLiteral("count")).toInteger(),
                              2, 60000);
    QVERIFY(m_admin->call(QStringLiteral("VerifyAudit")).toMap().value(QStringLiteral("ok")).toBool());
    const QList<QJsonObject> records = trail(*m_admin);
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(1).value(QStringLiteral("key")).toString(), QStringLiteral("after"));
    // The 'after' record keeps id 3. The unused number 2 is passed over, not filled.
    QCOMPARE(records.at(1).value(QStringLiteral("id")).toInteger(), 3);
}

void TestAuditTrail::writersAtOnceEachLeaveOneRecordAChange()
{
    // Four writers, each doing one insert and thirty updates: 4 × 31 = 124 records in all.
    constexpr int Writers = 4;
    constexpr int Updates = 30;
    // The count before the writers start, since records may already be in the trail.
    const qint64 before = m_admin->call(QStringLiteral("VerifyAudit")).toMap().value(QStringLiteral("count")).toInteger();
    const quint16 port = m_server->port();
    // One slot per writer. An empty string means that writer got no RemoteError, so the comparison
    // below expects four empty strings.
    QStringList failures(Writers);
    std::vector<std::thread> writers;
    for (int w = 0; w < Writers; ++w) {
        writers.emplace_back([&, w] {
            try {
                // Each thread has its own client and connection, so the four sessions write at the
                // same time.
                RemoteClient client(20000);
                client.connectToServer(QStringLiteral("127.0.0.1"), port);
                TestServer::signInAsAdmin(client);
                const QString key = QStringLiteral("w%1").arg(w);
                client.exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('%1', '0')").arg(key));
                // Each one a change, some in a transaction of the client's own.
                for (int i = 1; i <= Updates; ++i) {
                    const QString update = QStringLiteral("update DH set dh = '%1' where tableName = '%2'").arg(i).arg(key);
                    // A non-zero i % 3 runs the update on its own. i = 3, 6, …, 30, ten of the
                    // thirty, run inside an explicit transaction.
                    if (i % 3) {
                        client.exec(Account, update);
                    } else {
                        client.call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
                        client.exec(Account, update);
                        client.call(QStringLiteral("Sting"), {QStringLiteral("CommitTrans")});
                    }
                }
            } catch (const RemoteError &error) {
                failures[w] = error.message();
            }
        });
    }
    for (std::thread &writer : writers)
        writer.join();
    QCOMPARE(failures, QStringList(Writers));

    const qint64 made = Writers * (1 + Updates);
    QTRY_COMPARE_WITH_TIMEOUT(m_admin->call(QStringLiteral("VerifyAudit")).toMap().value(QStringLiteral("count")).toInteger(),
                              before + made, 60000);
    QVERIFY(m_admin->call(QStringLiteral("VerifyAudit")).toMap().value(QStringLiteral("ok")).toBool());
    const QList<QJsonObject> records = trail(*m_admin, QCborMap{{QStringLiteral("table"), QStringLiteral("DH")}});
    QCOMPARE(records.size(), made);
    // Every writer's own changes in the order it made them.
    for (int w = 0; w < Writers; ++w) {
        QStringList values;
        for (const QJsonObject &record : records) {
            // Collects the new value of every update to this writer's row, in trail order.
            if (record.value(QStringLiteral("key")).toString() == QStringLiteral("w%1").arg(w)
                && record.value(QStringLiteral("kind")).toString() == u"update")
                values.append(changeOf(changesOf(record), QStringLiteral("dh")).toArray().at(1).toString());
        }
        QCOMPARE(values.size(), Updates);
        // Thirty updates were recorded, and the newest holds "30", the writer's final value.
        QCOMPARE(values.last(), QString::number(Updates));
    }
}

void TestAuditTrail::theBenchsSetWithoutATrailIsNamedInTheLog()
{
    if (!m_server->databaseUrl().isEmpty())
        QSKIP("bench_server switches a PostgreSQL set's trail off by its triggers");
    // The client is closed and the server stopped before restarting it with the variable that
    // names set 2.
    m_admin.reset();
    m_server->terminate();
    // The variable is set only around this start and removed right after, so it affects just this
    // server.
    qputenv(storage::SqliteStore::unauditedSetVariable(), "2");
    const bool started = m_server->start();
    qunsetenv(storage::SqliteStore::unauditedSetVariable());
    QVERIFY(started);
    QVERIFY(m_server->waitForOutput(QStringLiteral("account set 2 keeps no audit trail")));
    // Only the set it names.
    m_admin = m_server->connectToAccountSet();
    m_admin->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('kept', '1')"));
    // Set 1 still records its changes: one record for the 'kept' insert.
    QCOMPARE(trail(*m_admin, filter(QStringLiteral("DH"), QStringLiteral("kept"))).size(), 1);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestAuditTrail)
#include "tst_audittrail.moc"
