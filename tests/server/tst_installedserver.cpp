// A workstation's first steps against a server installed from its package
// and started as its systemd unit starts it (scripts/package-check runs this
// with ASSET_INSTALLED_SERVER=host:port and the fingerprint --check printed),
// and its last ones when that server stops (with ASSET_INSTALLED_PID and
// ASSET_INSTALLED_NOTIFY_PORT).
#include <QtTest>

#include <QTcpSocket>

#include <csignal>

#include "certificatefingerprint.h"
#include "remoteclient.h"

class TestInstalledServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void signsInAndBacksUp();
    void signsOffWhenTheServerStops();

private:
    QString m_host;
    quint16 m_port = 0;
};

void TestInstalledServer::initTestCase()
{
    const QString server = qEnvironmentVariable("ASSET_INSTALLED_SERVER");
    if (server.isEmpty())
        QSKIP("ASSET_INSTALLED_SERVER names no installed server");
    m_host = server.section(u':', 0, 0);
    m_port = quint16(server.section(u':', 1).toUInt());
    QVERIFY(m_port != 0);
}

void TestInstalledServer::signsInAndBacksUp()
{
    RemoteClient client(30000);
    client.connectToServer(m_host, m_port);
    const QString expected = qEnvironmentVariable("ASSET_INSTALLED_FINGERPRINT");
    if (!expected.isEmpty())
        QCOMPARE(certificateFingerprint(client.peerCertificate()), expected);
    QVERIFY(client.call(QStringLiteral("SignIn"), {QStringLiteral("1"), QStringLiteral("admin"), QStringLiteral("407259")}).toBool());
    QVERIFY(client.call(QStringLiteral("SignedInUser")).isInteger());
    client.call(QStringLiteral("GetClient"), {QStringLiteral("package-check"), QStringLiteral("In")});
    const ResultSet assets = client.open(QStringLiteral("DataSetProvider1"), QStringLiteral("select count(*) from T_ENTERPRISE"));
    QCOMPARE(assets.rows.size(), 1);
    // The state folder takes the server's copy.
    QVERIFY(!client.call(QStringLiteral("BackUp_Data"), {QStringLiteral("1")}).toByteArray().isEmpty());
    client.call(QStringLiteral("GetClient"), {QStringLiteral("package-check"), QStringLiteral("Out")});
}

void TestInstalledServer::signsOffWhenTheServerStops()
{
    const qint64 pid = qEnvironmentVariableIntValue("ASSET_INSTALLED_PID");
    const quint16 notifyPort = quint16(qEnvironmentVariableIntValue("ASSET_INSTALLED_NOTIFY_PORT"));
    if (pid <= 0 || notifyPort == 0)
        QSKIP("ASSET_INSTALLED_PID and ASSET_INSTALLED_NOTIFY_PORT name no server to stop");
    // The main window's side of the notification channel.
    QTcpSocket notices;
    notices.connectToHost(m_host, notifyPort);
    QVERIFY(notices.waitForConnected(10000));
    notices.write("IMOK");
    QVERIFY(notices.waitForBytesWritten(10000));
    // Connected after it: once this connection is served, the server's
    // event loop, which takes both, has accepted the notices' too.
    RemoteClient client(30000);
    client.connectToServer(m_host, m_port);
    client.call(QStringLiteral("GetClient"), {QStringLiteral("package-check"), QStringLiteral("In")});

    // systemctl stop.
    QCOMPARE(::kill(pid_t(pid), SIGTERM), 0);
    QByteArray told;
    while (!told.contains("Stop") && notices.waitForReadyRead(30000))
        told += notices.readAll();
    QVERIFY2(told.contains("Stop"), told.constData());
    // The workstation's countdown is over: it signs off.
    client.call(QStringLiteral("GetClient"), {QStringLiteral("package-check"), QStringLiteral("Out")});
    client.disconnectFromServer();
}

QTEST_GUILESS_MAIN(TestInstalledServer)
#include "tst_installedserver.moc"
