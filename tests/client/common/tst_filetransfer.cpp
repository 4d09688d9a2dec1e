// Account-set files in chunks between a workstation and a real server.
#include <QtTest>

#include "filetransfer.h"
#include "remoteerror.h"
#include "testserver.h"

namespace {

// Account-set name that exec and open run their SQL against; the rows inserted under it are what
// the backup and the restore must carry.
const QString Account = QStringLiteral("DataSetProvider1");
// Small chunks, so every transfer here takes many.
constexpr qint64 Chunk = 64 * 1024;

// Reads a file whole; a missing or unreadable file gives an empty array, so a comparison against
// it fails instead of throwing.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestFileTransfer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void backupLargerThanAReplyComesWhole();
    void backupOfMissingSetWritesNothing();
    void uploadedFileRestores();
    void uploadNamesArePlainAndNotTheServersCopies_data();
    void uploadNamesArePlainAndNotTheServersCopies();
    void unfinishedUploadLeavesNothing();

private:
    // Recreated by init for every test and released by cleanup, so no upload, partial file or
    // inserted row outlives its test.
    std::unique_ptr<TestServer> m_server;
    // A new temporary directory per test; assigning it in init drops the previous one, which
    // removes that directory with its files.
    std::unique_ptr<QTemporaryDir> m_local;
};

void TestFileTransfer::init()
{
    m_server = std::make_unique<TestServer>();
    // Replies far smaller than an account set.
    QVERIFY(m_server->start({QStringLiteral("--max-reply"), QStringLiteral("100000")}));
    // Local targets for downloads and sources for uploads live here, apart from the server's own
    // root.
    m_local = std::make_unique<QTemporaryDir>();
}

void TestFileTransfer::cleanup()
{
    // Only the server is released here; m_local stays until the next init replaces it or the test
    // object goes.
    m_server.reset();
}

void TestFileTransfer::backupLargerThanAReplyComesWhole()
{
    auto client = m_server->connectToAccountSet();
    client->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('kept', '1')"));
    // Stays empty if BackUp_Data succeeds, which then fails the comparison: the single-reply
    // backup must be refused with the server's size message.
    QString refused;
    try {
        client->call(QStringLiteral("BackUp_Data"), {QStringLiteral("1")});
    } catch (const RemoteError &error) {
        refused = error.message();
    }
    QCOMPARE(refused, QStringLiteral("查询结果过大"));

    const QString target = m_local->filePath(QStringLiteral("20261212tvk_jxc1.bak"));
    QList<qint64> steps;
    FileTransfer transfer(*client, Chunk);
    // The callback gets the bytes done so far after each chunk; the total it also receives is
    // ignored here.
    QVERIFY(transfer.download(QStringLiteral("1"), target, [&](qint64 done, qint64) { steps << done; }));
    const QByteArray copy = contents(target);
    QVERIFY(copy.size() > 100000);
    QCOMPARE(copy, contents(m_server->root() + QStringLiteral("/DataBack/tvk_jxc1.mdb")));
    // One progress call per chunk, rounded up: a 150000-byte file in 65536-byte chunks gives
    // (150000 + 65535) / 65536 = 3 calls.
    QCOMPARE(steps.size(), int((copy.size() + Chunk - 1) / Chunk));
    // Nothing beside the target is left over.
    QCOMPARE(QDir(m_local->path()).entryList(QDir::Files), QStringList({QStringLiteral("20261212tvk_jxc1.bak")}));
}

void TestFileTransfer::backupOfMissingSetWritesNothing()
{
    auto client = m_server->connectToAccountSet();
    const QString target = m_local->filePath(QStringLiteral("old.bak"));
    // A previous backup at the target path; the refused download below must leave its bytes as
    // they were, neither truncated nor replaced.
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old backup");
    old.close();
    // Another set (here one without a file) is not this connection's to back up.
    QVERIFY_THROWS_EXCEPTION(RemoteError, FileTransfer(*client, Chunk).download(QStringLiteral("7"), target));
    QCOMPARE(contents(target), QByteArray("old backup"));
}

void TestFileTransfer::uploadedFileRestores()
{
    auto client = m_server->connectToAccountSet();
    // Present when the backup is taken, so the restored set must contain it.
    client->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('backed up', '1')"));
    const QString local = m_local->filePath(QStringLiteral("set1.bak"));
    FileTransfer transfer(*client, Chunk);
    QVERIFY(transfer.download(QStringLiteral("1"), local));
    // Inserted after the backup, so the restore must remove it again.
    client->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('later', '1')"));

    // upload returns the stored file's path relative to the server root, under DataBack and with
    // the name given here.
    const QString serverPath = transfer.upload(local, QStringLiteral("pc1-20261212.bak"));
    QCOMPARE(serverPath, QStringLiteral("DataBack/pc1-20261212.bak"));
    QCOMPARE(contents(m_server->root() + u'/' + serverPath), contents(local));
    // SetRecvert takes the uploaded path and the set id; afterwards the select sees only the row
    // from before the backup.
    client->call(QStringLiteral("SetRecvert"), {serverPath, QStringLiteral("1")});
    const ResultSet rows = client->open(Account, QStringLiteral("select tableName from DH"));
    QCOMPARE(rows.rows, QList<QVariantList>({{QStringLiteral("backed up")}}));
    // Only the finished upload is in the folder.
    QCOMPARE(QDir(m_server->root() + QStringLiteral("/DataBack")).entryList({QStringLiteral("*.part-*")}, QDir::Files),
             QStringList());
}

void TestFileTransfer::uploadNamesArePlainAndNotTheServersCopies_data()
{
    QTest::addColumn<QString>("name");
    // Each name must be refused: a relative path leaving the folder, a dot-prefixed name, the
    // server's own data file in other letter case, and an empty name.
    QTest::newRow("a path") << "../data/tvk_jxc1.mdb";
    QTest::newRow("a hidden name") << ".profile";
    QTest::newRow("the server's backup copy") << "TVK_JXC1.mdb";
    QTest::newRow("empty") << "";
}

void TestFileTransfer::uploadNamesArePlainAndNotTheServersCopies()
{
    QFETCH(QString, name);
    auto client = m_server->connectToAccountSet();
    const QString local = m_local->filePath(QStringLiteral("file.bak"));
    QFile file(local);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("bytes");
    file.close();
    // upload throws RemoteError for every row; the check below then shows the set's data file
    // still holds bytes, so the refused name overwrote nothing.
    QVERIFY_THROWS_EXCEPTION(RemoteError, FileTransfer(*client, Chunk).upload(local, name));
    // On PostgreSQL no account set is a file under data/.
    if (!TestServer::onPostgres())
        QCOMPARE(contents(m_server->dataFile(QStringLiteral("tvk_jxc1.mdb"))).isEmpty(), false);
}

void TestFileTransfer::unfinishedUploadLeavesNothing()
{
    const QString backDir = m_server->root() + QStringLiteral("/DataBack");
    {
        auto client = m_server->connectToAccountSet();
        // Drives the upload steps by hand: Restore_Open names the file, each Restore_Write sends a
        // position and bytes, and Restore_Cancel or Restore_Close ends it.
        client->call(QStringLiteral("Restore_Open"), {QStringLiteral("cancelled.bak")});
        client->call(QStringLiteral("Restore_Write"), {0, QByteArray("first chunk")});
        // A chunk out of order is refused, not written.
        QVERIFY_THROWS_EXCEPTION(RemoteError, client->call(QStringLiteral("Restore_Write"), {0, QByteArray("again")}));
        client->call(QStringLiteral("Restore_Cancel"));
        // After Restore_Cancel no upload is open, so Restore_Close is refused.
        QVERIFY_THROWS_EXCEPTION(RemoteError, client->call(QStringLiteral("Restore_Close")));

        // A second upload is opened and left unfinished when the client is destroyed at the end of
        // the block.
        client->call(QStringLiteral("Restore_Open"), {QStringLiteral("abandoned.bak")});
        client->call(QStringLiteral("Restore_Write"), {0, QByteArray("first chunk")});
    } // the workstation goes mid-upload
    // QTRY_COMPARE keeps polling, as the abandoned upload may be removed some time after the
    // connection ends; both partial files must be gone.
    QTRY_COMPARE(QDir(backDir).entryList(QDir::Files), QStringList());
}

// The transfers need no widgets, so a core application is enough.
QTEST_GUILESS_MAIN(TestFileTransfer)
#include "tst_filetransfer.moc"
