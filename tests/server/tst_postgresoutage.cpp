// The PostgreSQL cluster restarts under a running server: every kind of
// session connection comes back at its next request with the rights it had,
// and a transaction open across the restart is reported as rolled back.
// The test runs a cluster of its own, so the restart never reaches the
// servers of other test programs.
#include <QtTest>

#include <functional>

#include "remoteerror.h"
#include "testserver.h"

namespace {

const QString Account = QStringLiteral("DataSetProvider1");
const QString Master = QStringLiteral("DataSetProviderSetZT");
const QString Log = QStringLiteral("DataSetProviderLogFile");
const QString Lost = QStringLiteral("数据库连接中断，事务已回滚，请重新操作");

bool runCluster(const QStringList &arguments)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(QStringLiteral(POSTGRES_CLUSTER_SCRIPT), arguments);
    return script.waitForFinished(120000) && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
}

QString errorOf(const std::function<void()> &request)
{
    try {
        request();
    } catch (const RemoteError &error) {
        return error.message();
    }
    return {};
}

} // namespace

class TestPostgresOutage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sessionsComeBack_data();
    void sessionsComeBack();

private:
    QString clusterFolder() const { return m_folder.path() + QStringLiteral("/cluster"); }
    // How often the server's log says `text` so far.
    int logged(const QString &text);

    QTemporaryDir m_folder;
    bool m_clusterStarted = false;
    std::unique_ptr<TestServer> m_server;
};

void TestPostgresOutage::initTestCase()
{
    if (!TestServer::onPostgres())
        QSKIP("only PostgreSQL has a database server to lose");
    QVERIFY(m_folder.isValid());
    QVERIFY(runCluster({QStringLiteral("start"), clusterFolder()}));
    m_clusterStarted = true;
    QFile url(clusterFolder() + QStringLiteral("/url"));
    QVERIFY(url.open(QIODevice::ReadOnly));
    m_server = std::make_unique<TestServer>();
    m_server->setDatabaseUrl(QString::fromUtf8(url.readAll()).trimmed() + QStringLiteral("/outage"));
    QVERIFY(m_server->start());
}

void TestPostgresOutage::cleanupTestCase()
{
    m_server.reset();
    if (m_clusterStarted)
        runCluster({QStringLiteral("stop"), clusterFolder()});
}

int TestPostgresOutage::logged(const QString &text)
{
    m_server->process().waitForReadyRead(100);
    m_server->waitForOutput(QString(), 0);
    return int(m_server->output().count(text));
}

void TestPostgresOutage::sessionsComeBack_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("restart") << "fast";
    QTest::newRow("crash") << "immediate";
}

void TestPostgresOutage::sessionsComeBack()
{
    QFETCH(QString, mode);
    auto idle = m_server->connectToAccountSet();
    auto writer = m_server->connectToAccountSet();
    auto admin = m_server->connectToAccountSet();
    admin->call(QStringLiteral("ConnectZT0"));
    QCOMPARE(admin->open(Log, QStringLiteral("select count(*) from LogFile")).rows.size(), 1);
    auto anonymous = m_server->connect();
    anonymous->call(QStringLiteral("SetZT"), {QStringLiteral("1")});
    writer->call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
    writer->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('lost-%1', '1')").arg(mode));
    const QStringList events = {QStringLiteral("database connection lost"), QStringLiteral("its transaction was rolled back"),
                                QStringLiteral("database connection restored")};
    QList<int> before;
    for (const QString &event : events)
        before.append(logged(event));

    QVERIFY(runCluster({QStringLiteral("restart"), clusterFolder(), mode}));

    // A statement after the restart just works, on the same search path
    // (the passwords stay hidden).
    QCOMPARE(idle->open(Account, QStringLiteral("select count(*) from YH")).rows.value(0).value(0).toInt(), 1);
    QVERIFY(idle->open(Account, QStringLiteral("select YHMM from YH")).rows.value(0).value(0).isNull());

    // The open transaction is gone, and the client hears so until it rolls back.
    QCOMPARE(errorOf([&] { writer->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('after', '1')")); }),
             Lost);
    QCOMPARE(errorOf([&] { writer->call(QStringLiteral("Sting"), {QStringLiteral("CommitTrans")}); }), Lost);
    QCOMPARE(errorOf([&] { writer->call(QStringLiteral("Sting"), {QStringLiteral("RollbackTrans")}); }), QString());
    writer->call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
    writer->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('kept-%1', '1')").arg(mode));
    writer->call(QStringLiteral("Sting"), {QStringLiteral("CommitTrans")});
    const QStringList stored = dhKeys(*writer);
    QVERIFY(stored.contains(QStringLiteral("kept-") + mode));
    QVERIFY(!stored.contains(QStringLiteral("lost-") + mode));
    QVERIFY(!stored.contains(QStringLiteral("after")));

    // A session not signed in comes back not signed in.
    QVERIFY(!errorOf([&] { anonymous->open(Account, QStringLiteral("select count(*) from YH")); }).isEmpty());
    QCOMPARE(anonymous->open(Account, QStringLiteral("select count(*) from ZT")).rows.size(), 1);
    anonymous->call(QStringLiteral("SetZT"), {QStringLiteral("1")});
    QCOMPARE(anonymous->open(Account, QStringLiteral("select count(*) from ZT")).rows.size(), 1);

    // The master and the log connection come back too.
    QCOMPARE(admin->open(Master, QStringLiteral("select count(*) from ZT")).rows.size(), 1);
    admin->call(QStringLiteral("WriteLog"), {QStringLiteral("系统功能"), QStringLiteral("测试"), mode, false});
    QCOMPARE(admin->open(Log, QStringLiteral("select count(*) from LogFile where Remark = '%1'").arg(mode))
                 .rows.value(0).value(0).toInt(),
             1);

    // New sessions sign in as before.
    auto later = m_server->connectToAccountSet();
    QCOMPARE(later->open(Account, QStringLiteral("select count(*) from YH")).rows.value(0).value(0).toInt(), 1);

    // The operator reads of the loss, the lost transaction and the return.
    for (qsizetype i = 0; i < events.size(); ++i)
        QTRY_VERIFY2(logged(events[i]) > before[i], qPrintable(events[i]));
}

QTEST_GUILESS_MAIN(TestPostgresOutage)
#include "tst_postgresoutage.moc"
