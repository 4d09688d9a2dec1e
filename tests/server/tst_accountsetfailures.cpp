// An account set's ZT row and its set stay together whatever single step
// fails: a master transaction that never commits (the connection killed,
// rolled back), a server that stops in the middle, a set another session
// holds; initialisation takes its set for itself.

#include <QtTest>

#include <QThread>

#include <atomic>
#include <memory>

#include "remoteclient.h"
#include "remoteerror.h"
#include "testserver.h"

namespace {

const QString Account = QStringLiteral("DataSetProvider1");
const QString Master = QStringLiteral("DataSetProviderSetZT");

} // namespace

class TestAccountSetFailures : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void deletionEndsWithItsTransaction_data();
    void deletionEndsWithItsTransaction();
    void creationEndsWithItsTransaction_data();
    void creationEndsWithItsTransaction();
    void serverStoppingMidDeletionKeepsTheSet();
    void heldSetIsNeitherDeletedNorRestored();
    void initialisationRefusedWhileOthersWork();
    void initialisationKeepsOthersOutUntilItEnds();

private:
    // Lists set `number` in ZT and makes it, in one master transaction.
    void addSet(int number);
    // A row only set `number` has, written by a session of its own, which
    // has ended on the server when this returns.
    void mark(int number);
    bool listed(int number);
    bool marked(int number);
    // `client` ends its master transaction as `how` says: "committed",
    // "rolled back" or "connection killed".
    void endTransaction(std::unique_ptr<RemoteClient> &client, const QString &how);

    std::unique_ptr<TestServer> m_server;
};

void TestAccountSetFailures::init()
{
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->start());
}

void TestAccountSetFailures::cleanup()
{
    m_server.reset();
}

void TestAccountSetFailures::addSet(int number)
{
    auto admin = m_server->connectToAccountSet();
    admin->call(QStringLiteral("ConnectZT0"), {});
    admin->call(QStringLiteral("StingZT0"), {QStringLiteral("BeginTrans")});
    admin->exec(Master, QStringLiteral("insert into ZT (ZTBH, ZTMC) values (%1, '帐套%1')").arg(number));
    admin->call(QStringLiteral("CreateZT"), {QString::number(number)});
    admin->call(QStringLiteral("StingZT0"), {QStringLiteral("CommitTrans")});
}

void TestAccountSetFailures::mark(int number)
{
    {
        auto own = m_server->connectToAccountSet(QString::number(number));
        own->exec(Account, QStringLiteral("insert into T_ZC_HZ (N_HZ_ID) values ('mark')"));
    }
    // The server sees the closed connection a moment later; a deletion
    // before that would find the set in use. Wait for it, however busy
    // the machine.
    auto admin = m_server->connectToAccountSet();
    QTRY_COMPARE_WITH_TIMEOUT(admin->call(QStringLiteral("ZTInUse"), {QString::number(number)}).toInteger(), 0, 60000);
}

bool TestAccountSetFailures::listed(int number)
{
    auto admin = m_server->connectToAccountSet();
    admin->call(QStringLiteral("ConnectZT0"), {});
    return admin->open(Master, QStringLiteral("select count(*) from ZT where ZTBH = %1").arg(number)).rows.value(0).value(0).toInt()
           == 1;
}

bool TestAccountSetFailures::marked(int number)
{
    auto own = m_server->connectToAccountSet(QString::number(number));
    return own->open(Account, QStringLiteral("select count(*) from T_ZC_HZ where N_HZ_ID = 'mark'")).rows.value(0).value(0).toInt()
           == 1;
}

void TestAccountSetFailures::endTransaction(std::unique_ptr<RemoteClient> &client, const QString &how)
{
    if (how == u"connection killed")
        client.reset();
    else
        client->call(QStringLiteral("StingZT0"), {how == u"committed" ? QStringLiteral("CommitTrans")
                                                                     : QStringLiteral("RollbackTrans")});
}

void TestAccountSetFailures::deletionEndsWithItsTransaction_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("gone");
    QTest::newRow("committed") << "committed" << true;
    QTest::newRow("rolled back") << "rolled back" << false;
    QTest::newRow("connection killed before the commit") << "connection killed" << false;
}

void TestAccountSetFailures::deletionEndsWithItsTransaction()
{
    QFETCH(QString, how);
    QFETCH(bool, gone);
    addSet(2);
    mark(2);
    auto admin = m_server->connectToAccountSet();
    admin->call(QStringLiteral("ConnectZT0"), {});
    admin->call(QStringLiteral("StingZT0"), {QStringLiteral("BeginTrans")});
    admin->exec(Master, QStringLiteral("delete from ZT where ZTBH = 2"));
    admin->call(QStringLiteral("DelZT"), {QStringLiteral("2")});
    endTransaction(admin, how);

    // Row and set together: both gone, or both as they were.
    QTRY_COMPARE(listed(2), !gone);
    QCOMPARE(m_server->hasDatabase(2), !gone);
    if (!gone)
        QVERIFY(marked(2));
}

void TestAccountSetFailures::creationEndsWithItsTransaction_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("made");
    QTest::newRow("committed") << "committed" << true;
    QTest::newRow("rolled back") << "rolled back" << false;
    QTest::newRow("connection killed before the commit") << "connection killed" << false;
}

void TestAccountSetFailures::creationEndsWithItsTransaction()
{
    QFETCH(QString, how);
    QFETCH(bool, made);
    auto admin = m_server->connectToAccountSet();
    admin->call(QStringLiteral("ConnectZT0"), {});
    admin->call(QStringLiteral("StingZT0"), {QStringLiteral("BeginTrans")});
    admin->exec(Master, QStringLiteral("insert into ZT (ZTBH, ZTMC) values (3, '帐套3')"));
    admin->call(QStringLiteral("CreateZT"), {QStringLiteral("3")});
    endTransaction(admin, how);

    QTRY_COMPARE(m_server->hasDatabase(3), made);
    QCOMPARE(listed(3), made);
    // What is made can be worked in.
    if (made) {
        mark(3);
        QVERIFY(marked(3));
    }
}

void TestAccountSetFailures::serverStoppingMidDeletionKeepsTheSet()
{
    addSet(2);
    mark(2);
    auto admin = m_server->connectToAccountSet();
    admin->call(QStringLiteral("ConnectZT0"), {});
    admin->call(QStringLiteral("StingZT0"), {QStringLiteral("BeginTrans")});
    admin->exec(Master, QStringLiteral("delete from ZT where ZTBH = 2"));
    admin->call(QStringLiteral("DelZT"), {QStringLiteral("2")});
    // The server ends as in a crash, before the commit.
    m_server->kill();
    admin.reset();
    QVERIFY(m_server->start());
    QVERIFY(listed(2));
    QVERIFY(m_server->hasDatabase(2));
    QVERIFY(marked(2));
}

void TestAccountSetFailures::heldSetIsNeitherDeletedNorRestored()
{
    addSet(2);
    mark(2);
    auto admin = m_server->connectToAccountSet();
    admin->call(QStringLiteral("BackUp_Data"), {QStringLiteral("1")});
    auto working = m_server->connectToAccountSet(QStringLiteral("2"));

    // Deleting: the file step fails, the transaction goes back, the row stays.
    admin->call(QStringLiteral("ConnectZT0"), {});
    admin->call(QStringLiteral("StingZT0"), {QStringLiteral("BeginTrans")});
    admin->exec(Master, QStringLiteral("delete from ZT where ZTBH = 2"));
    QVERIFY(remoteError([&] { admin->call(QStringLiteral("DelZT"), {QStringLiteral("2")}); }).contains(QStringLiteral("正在使用")));
    admin->call(QStringLiteral("StingZT0"), {QStringLiteral("RollbackTrans")});
    // Restoring over it (signed in to it, as a restore must be): refused, the set as it was.
    auto restorer = m_server->connectToAccountSet(QStringLiteral("2"));
    QVERIFY(remoteError([&] {
                restorer->call(QStringLiteral("SetRecvert"), {QStringLiteral("DataBack/tvk_jxc1.mdb"), QStringLiteral("2")});
            }).contains(QStringLiteral("正在使用")));

    working.reset();
    restorer.reset();
    QVERIFY(listed(2));
    QVERIFY(m_server->hasDatabase(2));
    QVERIFY(marked(2));
}

void TestAccountSetFailures::initialisationRefusedWhileOthersWork()
{
    auto initialising = m_server->connectToAccountSet();
    auto other = m_server->connectToAccountSet();
    QCOMPARE(initialising->call(QStringLiteral("BeginTransAlone"), {}).toBool(), false);
    // Nothing was begun: an ordinary transaction starts.
    initialising->call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
    initialising->call(QStringLiteral("Sting"), {QStringLiteral("RollbackTrans")});

    other.reset();
    bool alone = false;
    QTRY_VERIFY(alone || (alone = initialising->call(QStringLiteral("BeginTransAlone"), {}).toBool()));
    // Its own work never waits for its own hold on the set (the rights are
    // read again on a connection of the session's own), and one such
    // transaction is all it has.
    initialising->exec(Account, QStringLiteral("insert into T_ZC_HZ (N_HZ_ID) values ('new')"));
    QVERIFY(remoteError([&] { initialising->call(QStringLiteral("BeginTransAlone"), {}); }).contains(QStringLiteral("事务")));
    initialising->call(QStringLiteral("Sting"), {QStringLiteral("RollbackTrans")});
}

void TestAccountSetFailures::initialisationKeepsOthersOutUntilItEnds()
{
    auto initialising = m_server->connectToAccountSet();
    initialising->exec(Account, QStringLiteral("insert into T_ZC_HZ (N_HZ_ID) values ('old')"));
    QVERIFY(initialising->call(QStringLiteral("BeginTransAlone"), {}).toBool());
    initialising->exec(Account, QStringLiteral("delete from T_ZC_HZ"));

    // A workstation signing in meanwhile waits for the set and then sees it emptied.
    std::atomic<int> seen{-1};
    std::unique_ptr<QThread> signingIn(QThread::create([this, &seen] {
        auto late = m_server->connectToAccountSet();
        seen = late->open(Account, QStringLiteral("select count(*) from T_ZC_HZ")).rows.value(0).value(0).toInt();
    }));
    signingIn->start();
    QTest::qWait(500);
    QCOMPARE(seen.load(), -1);
    initialising->call(QStringLiteral("Sting"), {QStringLiteral("CommitTrans")});
    QVERIFY(signingIn->wait(30000));
    QCOMPARE(seen.load(), 0);
}

QTEST_GUILESS_MAIN(TestAccountSetFailures)
#include "tst_accountsetfailures.moc"
