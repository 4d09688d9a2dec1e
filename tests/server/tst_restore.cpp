// Restoring an account set from an uploaded file: what the server refuses,
// what it keeps, and what it leaves in DataBack/, through a real server.
#include <QtTest>

#include "database.h"
#include "remoteerror.h"
#include "schema.h"
#include "testserver.h"

namespace {

const QString Account = QStringLiteral("DataSetProvider1");
// Uploads go in pieces of 65536 bytes: 200000 bytes take calls at offsets 0, 65536, 131072 and
// 196608, the last carrying 3392 bytes.
constexpr qint64 Chunk = 64 * 1024;

// Uploads `bytes` as a workstation does; returns the path SetRecvert takes.
QString upload(RemoteClient &client, const QByteArray &bytes, const QString &name = QStringLiteral("restore-pc1.bak"))
{
    // Open, then writes at increasing offsets, then close is the order of calls the server takes;
    // empty bytes send no write at all.
    client.call(QStringLiteral("Restore_Open"), {name});
    for (qint64 done = 0; done < bytes.size(); done += Chunk)
        client.call(QStringLiteral("Restore_Write"), {done, bytes.mid(done, Chunk)});
    return client.call(QStringLiteral("Restore_Close")).toString();
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    // An unreadable file and an empty one both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// `bytes` (a backup) changed by the statements of `script`, as one
// self-contained file.
QByteArray changed(const QByteArray &bytes, const QString &script)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("set.mdb"));
    QFile file(path);
    // A failed write returns an empty array, which the calling test rejects with its non-empty
    // check.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    file.close();
    // Setting the journal mode to delete after the script leaves the changes in the database file
    // itself, so reading that one file yields the whole changed set.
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
    // Each table the account set needs exists but with only column x, so a check of table names
    // alone would pass while every column check fails.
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
    void restoreKeepsUsersUnlessTheRestorerManagesThem_data();
    void restoreKeepsUsersUnlessTheRestorerManagesThem();
    void onlyTheSignedInSetIsBackedUpOrRestored();
    void restoredFileBringsNoSchemaOfItsOwn();
    void uploadNamesOfTheServersOwnFilesAreRefused_data();
    void uploadNamesOfTheServersOwnFilesAreRefused();

private:
    // User 'clerk' (password "pw") holding 数据备份 and 数据恢复, and
    // 用户及权限 when `managesUsers`, signed in to set 1.
    std::unique_ptr<RemoteClient> clerk(RemoteClient &admin, bool managesUsers);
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

std::unique_ptr<RemoteClient> TestRestore::clerk(RemoteClient &admin, bool managesUsers)
{
    // Positions 44 and 45 are set always and 46 only when managesUsers, matching the rights listed
    // where this method is declared; every other position stays '0'.
    QString rights(110, u'0');
    rights[44] = rights[45] = u'1';
    if (managesUsers)
        rights[46] = u'1';
    admin.exec(Account, QStringLiteral("insert into YH (YHCODE, YHMC, YHQX, BZ) values (2, 'clerk', '%1', '')").arg(rights));
    admin.call(QStringLiteral("SetUserPassword"), {QStringLiteral("2"), QStringLiteral("pw")});
    auto client = m_server->connect();
    // A refused sign-in returns an empty pointer, which callers check with QVERIFY.
    if (!client->call(QStringLiteral("SignIn"), {QStringLiteral("1"), QStringLiteral("clerk"), QStringLiteral("pw")}).toBool())
        return {};
    return client;
}

QByteArray TestRestore::keptBackup(RemoteClient &client)
{
    // The backup is taken after the insert, so it holds the kept row; the server also leaves its
    // own copy of the set in DataBack, which the folder checks expect.
    client.exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('kept', '1')"));
    return client.call(QStringLiteral("BackUp_Data"), {QStringLiteral("1")}).toByteArray();
}

QStringList TestRestore::backFolder() const
{
    // Hidden files are listed too, and names are sorted, so any leftover upload shows up and lists
    // compare in a fixed order.
    return QDir(m_server->root() + QStringLiteral("/DataBack")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

void TestRestore::verifySetKept()
{
    // A fresh connection signs in again, showing the set still opens after a refused or completed
    // restore; a YH count of 1 means no user was added.
    auto again = m_server->connectToAccountSet();
    QCOMPARE(again->open(Account, QStringLiteral("select count(*) from DH where tableName = 'kept'")).rows.value(0).value(0).toInt(), 1);
    QCOMPARE(again->open(Account, QStringLiteral("select count(*) from YH")).rows.value(0).value(0).toInt(), 1);
}

void TestRestore::badFileIsRefusedAndTheSetKept_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    // This row expects only the general message part, since every table lacks its columns.
    QTest::newRow("every table with a dummy column") << "dummy" << QStringLiteral("缺少列");
    QTest::newRow("a later table without its columns") << "upgrade" << QStringLiteral("表 T_ZC_PD_SCAN 缺少列");
    QTest::newRow("a table lacking a column") << "column" << QStringLiteral("表 YH 缺少列 YHMM");
    QTest::newRow("a trigger") << "trigger" << QStringLiteral("触发器 wipe");
    QTest::newRow("a view") << "view" << QStringLiteral("视图 users");
    // Cutting the backup to half its size plus 100 bytes leaves a file that cannot be read as a
    // whole database.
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
    // Every kind must produce some bytes; an unknown kind or a failed change to the file stops the
    // test here.
    QVERIFY(!bytes.isEmpty());

    const QString path = upload(*client, bytes);
    const QString message = remoteError([&] { client->call(QStringLiteral("SetRecvert"), {path, QStringLiteral("1")}); });
    // The message must both start with the shared prefix and name the particular cause from the
    // data row.
    QVERIFY2(message.startsWith(QStringLiteral("恢复文件无效: ")) && message.contains(error), qPrintable(message));

    // The set is as it was, the restoring session still holds it, and the
    // spent upload is gone (the server's own backup copy stays).
    QCOMPARE(client->open(Account, QStringLiteral("select count(*) from DH where tableName = 'kept'")).rows.value(0).value(0).toInt(), 1);
    verifySetKept();
    // Only the server's own copy remains, so the refused upload was removed.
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
    // The server is stopped, must exit with code 0, and is started again with a cap of 200000
    // bytes on uploads.
    QCOMPARE(m_server->terminate(), 0);
    QVERIFY(m_server->start({QStringLiteral("--max-upload"), QStringLiteral("200000")}));
    auto client = m_server->connectToAccountSet();
    keptBackup(*client);
    // Bytes of 'x' are not a valid set, but only the upload is tested here, not a restore.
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
    // After a refused upload, closing it must fail too, so nothing half-written can be completed.
    QVERIFY(!remoteError([&] { client->call(QStringLiteral("Restore_Close")); }).isEmpty());
    verifySetKept();
}

void TestRestore::backupRestoresAndItsUploadGoes()
{
    auto client = m_server->connectToAccountSet();
    const QByteArray backup = keptBackup(*client);
    // This row is not in the backup, so its absence after the final restore shows the restore
    // replaced the set.
    client->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('later', '1')"));
    // An operator's copy in DataBack, restored by hand, stays.
    QVERIFY(QFile::copy(m_server->root() + QStringLiteral("/DataBack/tvk_jxc1.mdb"),
                        m_server->root() + QStringLiteral("/DataBack/by-hand.bak")));
    // A restore from a file the operator placed in DataBack works like one from an upload, but the
    // file is kept.
    client->call(QStringLiteral("SetRecvert"), {QStringLiteral("DataBack/by-hand.bak"), QStringLiteral("1")});
    // The later row is inserted again because the by-hand restore removed the first one.
    client->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('later', '1')"));

    const QString path = upload(*client, backup);
    QCOMPARE(path, QStringLiteral("DataBack/restore-pc1.bak"));
    // An upload never takes the name of a file already there.
    QVERIFY(remoteError([&] { upload(*client, backup, QStringLiteral("by-hand.bak")); }).contains(QStringLiteral("同名")));
    client->call(QStringLiteral("SetRecvert"), {path, QStringLiteral("1")});

    // Both later inserts are gone: the first by the by-hand restore, the second by restoring the
    // upload.
    QCOMPARE(client->open(Account, QStringLiteral("select count(*) from DH where tableName = 'later'")).rows.value(0).value(0).toInt(), 0);
    verifySetKept();
    // The spent upload is gone while the by-hand copy and the server's copy stay.
    QCOMPARE(backFolder(), QStringList({QStringLiteral("by-hand.bak"), QStringLiteral("tvk_jxc1.mdb")}));
    // By-hand.bak was copied from the server's copy right after the backup and is unchanged by
    // both restores, so it must equal the returned backup bytes.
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
        // Three files: the server's copy, the by-hand copy and the partial upload.
        QCOMPARE(backFolder().size(), 3);
        m_server->kill(); // the server dies mid-upload
    }
    QVERIFY(m_server->start());
    // On restart the partial upload is deleted, while files not made by an upload are kept.
    QCOMPARE(backFolder(), QStringList({QStringLiteral("by-hand.bak"), QStringLiteral("tvk_jxc1.mdb")}));
    verifySetKept();
}

void TestRestore::restoreKeepsUsersUnlessTheRestorerManagesThem_data()
{
    QTest::addColumn<bool>("managesUsers");
    QTest::addColumn<QString>("told");
    QTest::newRow("backup and restore rights only") << false << QStringLiteral("已保留帐套当前的用户、密码及权限");
    QTest::newRow("with 用户及权限") << true << QStringLiteral("已恢复备份中的用户、密码及权限");
}

void TestRestore::restoreKeepsUsersUnlessTheRestorerManagesThem()
{
    QFETCH(bool, managesUsers);
    QFETCH(QString, told);
    auto admin = m_server->connectToAccountSet();
    auto restorer = clerk(*admin, managesUsers);
    QVERIFY(restorer);
    // His own copy, changed: every right his, admin's password his, and a
    // planted user with every right.
    const QByteArray forged = changed(keptBackup(*restorer),
                                      QStringLiteral("update YH set YHQX = '%1';"
                                                     "update YH set YHMM = (select YHMM from YH where YHMC = 'clerk') where YHMC = 'admin';"
                                                     "insert into YH (YHCODE, YHMC, YHQX, BZ, YHMM)"
                                                     " select 9, 'planted', YHQX, '', YHMM from YH where YHMC = 'clerk'")
                                          .arg(QString(110, u'1')));
    // A restore needs the set to itself.
    admin.reset();
    // QTRY_COMPARE polls until the set shows no users in it after admin's connection closes,
    // failing if that does not happen within its timeout.
    QTRY_COMPARE(restorer->call(QStringLiteral("ZTInUse"), {QStringLiteral("1")}).toInteger(), 0);
    QCOMPARE(restorer->call(QStringLiteral("SetRecvert"), {upload(*restorer, forged), QStringLiteral("1")}).toString(), told);

    // Each attempt opens a new connection, so signing in here does not change the restorer's
    // session.
    const auto signsIn = [this](const QString &user, const QString &password) {
        return m_server->connect()->call(QStringLiteral("SignIn"), {QStringLiteral("1"), user, password}).toBool();
    };
    // The forged users and passwords take effect only when the restorer manages users; otherwise
    // admin still signs in with the password the set held before.
    QCOMPARE(signsIn(QStringLiteral("planted"), QStringLiteral("pw")), managesUsers);
    QCOMPARE(signsIn(QStringLiteral("admin"), QStringLiteral("pw")), managesUsers);
    QCOMPARE(signsIn(QStringLiteral("admin"), QStringLiteral("407259")), !managesUsers);
    // The books came back either way.
    QCOMPARE(restorer->open(Account, QStringLiteral("select count(*) from DH where tableName = 'kept'")).rows.value(0).value(0).toInt(), 1);
    // Without 用户及权限 the restorer keeps only what he held.
    const QString rights = restorer->open(Account, QStringLiteral("select YHQX from YH where YHMC = 'clerk'")).rows.value(0).value(0).toString();
    // With users kept, the clerk's rights stay as set in clerk() rather than the all-'1' string of
    // the forged file.
    QCOMPARE(rights == QString(110, u'1'), managesUsers);
}

void TestRestore::onlyTheSignedInSetIsBackedUpOrRestored()
{
    auto admin = m_server->connectToAccountSet();
    // A second set is created so a user signed in to set 1 can be refused actions on set 2.
    admin->call(QStringLiteral("CreateZT"), {QStringLiteral("2")});
    auto restorer = clerk(*admin, false);
    QVERIFY(restorer);
    const QString path = upload(*restorer, keptBackup(*restorer));
    const QString otherSet = QStringLiteral("只能备份或恢复已登录的帐套");
    // Backing up, opening a backup of, and restoring set 2 are all refused with the same message
    // while signed in to set 1.
    QVERIFY(remoteError([&] { restorer->call(QStringLiteral("BackUp_Data"), {QStringLiteral("2")}); }).contains(otherSet));
    QVERIFY(remoteError([&] { restorer->call(QStringLiteral("BackUp_Open"), {QStringLiteral("2")}); }).contains(otherSet));
    QVERIFY(remoteError([&] { restorer->call(QStringLiteral("SetRecvert"), {path, QStringLiteral("2")}); }).contains(otherSet));
    // The master (the list of sets) is 帐套设置's.
    QCOMPARE(remoteError([&] { restorer->call(QStringLiteral("BackUp_Open"), {QStringLiteral("0")}); }),
             QStringLiteral("您的权限不够，请与管理员联系！"));
    // Signed in to the other set, the same user may.
    auto second = m_server->connectToAccountSet(QStringLiteral("2"));
    QVERIFY(!second->call(QStringLiteral("BackUp_Data"), {QStringLiteral("2")}).toByteArray().isEmpty());
}

void TestRestore::restoredFileBringsNoSchemaOfItsOwn()
{
    auto client = m_server->connectToAccountSet();
    // An index of the file's own would make every later document number
    // with the same counter fail.
    const QByteArray forged = changed(keptBackup(*client), QStringLiteral("create unique index planted on DH(dh)"));
    // The forged file adds a unique index on dh; the restore must leave it out, or the second row
    // with dh '1' below would be refused.
    client->call(QStringLiteral("SetRecvert"), {upload(*client, forged), QStringLiteral("1")});
    client->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('other', '1')"));
    // Two rows with dh '1', kept and other, show no unique index on dh came with the restored
    // file.
    QCOMPARE(client->open(Account, QStringLiteral("select count(*) from DH where dh = '1'")).rows.value(0).value(0).toInt(), 2);
}

void TestRestore::uploadNamesOfTheServersOwnFilesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a set's copy") << QStringLiteral("tvk_jxc1.mdb");
    QTest::newRow("its journal") << QStringLiteral("tvk_jxc1.mdb-journal");
    // The upper-case name for set 2 is refused too, so the check covers every set number and
    // ignores case.
    QTest::newRow("its WAL") << QStringLiteral("TVK_JXC2.MDB-wal");
    QTest::newRow("the log's") << QStringLiteral("LogFile.mdb");
    QTest::newRow("the automatic copies' failure") << QStringLiteral("auto-failed.txt");
}

void TestRestore::uploadNamesOfTheServersOwnFilesAreRefused()
{
    QFETCH(QString, name);
    auto client = m_server->connectToAccountSet();
    // The name is refused when the upload is opened, before any bytes are written.
    QVERIFY(remoteError([&] { client->call(QStringLiteral("Restore_Open"), {name}); }).contains(QStringLiteral("上传文件名无效")));
}

QTEST_GUILESS_MAIN(TestRestore)
#include "tst_restore.moc"
