// Restoring an account set from an uploaded file: what the server refuses,
// what it keeps, and what it leaves in DataBack/, through a real server.
#include <QtTest>

#include "database.h"
#include "remoteerror.h"
#include "schema.h"
#include "testserver.h"

namespace {

const QString Account = QStringLiteral("DataSetProvider1");
constexpr qint64 Chunk = 64 * 1024;

// Uploads `bytes` as a workstation does; returns the path SetRecvert takes.
QString upload(RemoteClient &client, const QByteArray &bytes, const QString &name = QStringLiteral("restore-pc1.bak"))
{
    client.call(QStringLiteral("Restore_Open"), {name});
    for (qint64 done = 0; done < bytes.size(); done += Chunk)
        client.call(QStringLiteral("Restore_Write"), {done, bytes.mid(done, Chunk)});
    return client.call(QStringLiteral("Restore_Close")).toString();
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// `bytes` (a backup) changed by the statements of `script`, as one
// self-contained file.
QByteArray changed(const QByteArray &bytes, const QString &script)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("set.mdb"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    file.close();
    storage::openDatabase(path, storage::OpenMode::Existing)
        ->executeScript(script + QStringLiteral(";\npragma journal_mode = delete;"));
    return contents(path);
}

// Every table of an account set, each with one column of no use.
QByteArray dummyColumns()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dummy.mdb"));
    QString script;
    for (const QString &table : storage::schema::accountSetTables())
        script += QStringLiteral("create table %1 (x);\n").arg(table);
    storage::openDatabase(path, storage::OpenMode::CreateIfMissing)
        ->executeScript(script + QStringLiteral("pragma journal_mode = delete;"));
    return contents(path);
}

} // namespace

class TestRestore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void badFileIsRefusedAndTheSetKept_data();
    void badFileIsRefusedAndTheSetKept();
    void uploadsAreCapped_data();
    void uploadsAreCapped();
    void backupRestoresAndItsUploadGoes();
    void unfinishedUploadsGoAtStart();

private:
    // A backup of account set 1 holding a DH row 'kept'.
    QByteArray keptBackup(RemoteClient &client);
    // What DataBack/ holds, by name.
    QStringList backFolder() const;
    // Set 1 holds 'kept' and admin still signs in.
    void verifySetKept();

    std::unique_ptr<TestServer> m_server;
};

void TestRestore::init()
{
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->start());
}

void TestRestore::cleanup()
{
    m_server.reset();
}

QByteArray TestRestore::keptBackup(RemoteClient &client)
{
    client.exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('kept', '1')"));
    return client.call(QStringLiteral("BackUp_Data"), {QStringLiteral("1")}).toByteArray();
}

QStringList TestRestore::backFolder() const
{
    return QDir(m_server->root() + QStringLiteral("/DataBack")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

void TestRestore::verifySetKept()
{
    auto again = m_server->connectToAccountSet();
    QCOMPARE(again->open(Account, QStringLiteral("select count(*) from DH where tableName = 'kept'")).rows.value(0).value(0).toInt(), 1);
    QCOMPARE(again->open(Account, QStringLiteral("select count(*) from YH")).rows.value(0).value(0).toInt(), 1);
}

void TestRestore::badFileIsRefusedAndTheSetKept_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    QTest::newRow("every table with a dummy column") << "dummy" << QStringLiteral("缺少列");
    QTest::newRow("a later table without its columns") << "upgrade" << QStringLiteral("表 T_ZC_PD_SCAN 缺少列");
    QTest::newRow("a table lacking a column") << "column" << QStringLiteral("表 YH 缺少列 YHMM");
    QTest::newRow("a trigger") << "trigger" << QStringLiteral("触发器 wipe");
    QTest::newRow("a view") << "view" << QStringLiteral("视图 users");
    QTest::newRow("a truncated file") << "truncated" << QStringLiteral("恢复文件无效");
}

void TestRestore::badFileIsRefusedAndTheSetKept()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    auto client = m_server->connectToAccountSet();
    const QByteArray backup = keptBackup(*client);
    QByteArray bytes;
    if (kind == u"dummy")
        bytes = dummyColumns();
    else if (kind == u"upgrade")
        bytes = changed(backup, QStringLiteral("drop table T_ZC_PD_SCAN; create table T_ZC_PD_SCAN (x)"));
    else if (kind == u"column")
        bytes = changed(backup, QStringLiteral("alter table YH drop column YHMM"));
    else if (kind == u"trigger")
        bytes = changed(backup, QStringLiteral("create trigger wipe after insert on DH begin delete from YH; end"));
    else if (kind == u"view")
        bytes = changed(backup, QStringLiteral("create view users as select * from YH"));
    else if (kind == u"truncated")
        bytes = backup.left(backup.size() / 2 + 100);
    QVERIFY(!bytes.isEmpty());

    const QString path = upload(*client, bytes);
    const QString message = remoteError([&] { client->call(QStringLiteral("SetRecvert"), {path, QStringLiteral("1")}); });
    QVERIFY2(message.startsWith(QStringLiteral("恢复文件无效: ")) && message.contains(error), qPrintable(message));

    // The set is as it was, the restoring session still holds it, and the
    // spent upload is gone (the server's own backup copy stays).
    QCOMPARE(client->open(Account, QStringLiteral("select count(*) from DH where tableName = 'kept'")).rows.value(0).value(0).toInt(), 1);
    verifySetKept();
    QCOMPARE(backFolder(), QStringList{QStringLiteral("tvk_jxc1.mdb")});
}

void TestRestore::uploadsAreCapped_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("at the cap") << qint64(200000) << true;
    QTest::newRow("one byte over") << qint64(200001) << false;
}

void TestRestore::uploadsAreCapped()
{
    QFETCH(qint64, size);
    QFETCH(bool, accepted);
    QCOMPARE(m_server->terminate(), 0);
    QVERIFY(m_server->start({QStringLiteral("--max-upload"), QStringLiteral("200000")}));
    auto client = m_server->connectToAccountSet();
    keptBackup(*client);
    const QByteArray bytes(size, 'x');
    const QString message = remoteError([&] { upload(*client, bytes); });
    if (accepted) {
        QCOMPARE(message, QString());
        QCOMPARE(contents(m_server->root() + QStringLiteral("/DataBack/restore-pc1.bak")), bytes);
        return;
    }
    QVERIFY2(message.contains(QStringLiteral("上传文件过大")), qPrintable(message));
    // Nothing of the refused upload is left, and it cannot be completed.
    QCOMPARE(backFolder(), QStringList{QStringLiteral("tvk_jxc1.mdb")});
    QVERIFY(!remoteError([&] { client->call(QStringLiteral("Restore_Close")); }).isEmpty());
    verifySetKept();
}

void TestRestore::backupRestoresAndItsUploadGoes()
{
    auto client = m_server->connectToAccountSet();
    const QByteArray backup = keptBackup(*client);
    client->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('later', '1')"));
    // An operator's copy in DataBack, restored by hand, stays.
    QVERIFY(QFile::copy(m_server->root() + QStringLiteral("/DataBack/tvk_jxc1.mdb"),
                        m_server->root() + QStringLiteral("/DataBack/by-hand.bak")));
    client->call(QStringLiteral("SetRecvert"), {QStringLiteral("DataBack/by-hand.bak"), QStringLiteral("1")});
    client->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('later', '1')"));

    const QString path = upload(*client, backup);
    QCOMPARE(path, QStringLiteral("DataBack/restore-pc1.bak"));
    // An upload never takes the name of a file already there.
    QVERIFY(remoteError([&] { upload(*client, backup, QStringLiteral("by-hand.bak")); }).contains(QStringLiteral("同名")));
    client->call(QStringLiteral("SetRecvert"), {path, QStringLiteral("1")});

    QCOMPARE(client->open(Account, QStringLiteral("select count(*) from DH where tableName = 'later'")).rows.value(0).value(0).toInt(), 0);
    verifySetKept();
    QCOMPARE(backFolder(), QStringList({QStringLiteral("by-hand.bak"), QStringLiteral("tvk_jxc1.mdb")}));
    QCOMPARE(contents(m_server->root() + QStringLiteral("/DataBack/by-hand.bak")), backup);
}

void TestRestore::unfinishedUploadsGoAtStart()
{
    const QString backDir = m_server->root() + QStringLiteral("/DataBack");
    {
        auto client = m_server->connectToAccountSet();
        keptBackup(*client);
        QVERIFY(QFile::copy(backDir + QStringLiteral("/tvk_jxc1.mdb"), backDir + QStringLiteral("/by-hand.bak")));
        client->call(QStringLiteral("Restore_Open"), {QStringLiteral("restore-pc1.bak")});
        client->call(QStringLiteral("Restore_Write"), {0, QByteArray("first chunk")});
        QCOMPARE(backFolder().size(), 3);
        m_server->kill(); // the server dies mid-upload
    }
    QVERIFY(m_server->start());
    QCOMPARE(backFolder(), QStringList({QStringLiteral("by-hand.bak"), QStringLiteral("tvk_jxc1.mdb")}));
    verifySetKept();
}

QTEST_GUILESS_MAIN(TestRestore)
#include "tst_restore.moc"
