// Where a workstation keeps its settings: beside the program as sites have
// them, or, when the program's folder is not writable (installed under
// /usr), in the user's configuration folder.
#include <QtTest>

#include <unistd.h>

#include "inifile.h"
#include "printtemplates.h"
#include "serverini.h"

class TestClientSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void location_data();
    void location();
    void writesIntoAFolderNotYetMade();

private:
    std::unique_ptr<QTemporaryDir> m_temp;
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestClientSettings::initTestCase()
{
    // Root writes into any folder; the test runs as a plain user so a
    // read-only folder is read-only.
    if (::geteuid() == 0) {
        // Temporary folders go into one the plain user owns and reaches,
        // wherever TMPDIR points.
        m_temp = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/tst_clientsettings-XXXXXX"));
        QVERIFY(m_temp->isValid());
        QVERIFY(::chown(QFile::encodeName(m_temp->path()).constData(), 65534, 65534) == 0);
        qputenv("TMPDIR", QFile::encodeName(m_temp->path()));
        QVERIFY(::setgid(65534) == 0);
        QVERIFY(::setuid(65534) == 0);
    }
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    qputenv("XDG_CONFIG_HOME", m_home->path().toUtf8());
    QCoreApplication::setOrganizationName(QStringLiteral("varnel"));
    QCoreApplication::setApplicationName(QStringLiteral("assetclient"));
}

void TestClientSettings::location_data()
{
    QTest::addColumn<bool>("writable");
    QTest::addColumn<bool>("iniBeside");
    QTest::addColumn<bool>("inConfigFolder");

    QTest::newRow("writable program folder") << true << false << false;
    QTest::newRow("read-only program folder") << false << false << true;
    // The site's file is where the user's own starts from.
    QTest::newRow("read-only, ServerIP.ini beside the program") << false << true << true;
    QTest::newRow("writable, ServerIP.ini beside the program") << true << true << false;
}

void TestClientSettings::location()
{
    QFETCH(bool, writable);
    QFETCH(bool, iniBeside);
    QFETCH(bool, inConfigFolder);
    QTemporaryDir program;
    const QString beside = program.filePath(QStringLiteral("ServerIP.ini"));
    if (iniBeside)
        QVERIFY(IniFile(beside).setValue(QStringLiteral("server"), QStringLiteral("IP"), QStringLiteral("192.168.1.5")));
    QVERIFY(QFile::setPermissions(program.path(), writable ? QFileDevice::Permissions(0x7700) : QFileDevice::Permissions(0x5500)));
    const auto writableAgain = qScopeGuard([&] { QFile::setPermissions(program.path(), QFileDevice::Permissions(0x7700)); });

    const QString configFolder = m_home->path() + QStringLiteral("/varnel/assetclient");
    const QString folder = inConfigFolder ? configFolder : program.path();
    const QString ini = folder + QStringLiteral("/ServerIP.ini");
    QCOMPARE(defaultServerIniPath(program.path()), ini);
    QCOMPARE(settingsFolder(program.path()), writable ? program.path() : configFolder);

    // What the client writes lands there: settings (with the remembered
    // window sizes) and the certificates beside them.
    setServerIniPath(defaultServerIniPath(program.path()));
    QVERIFY(serverIni().setValue(QStringLiteral("windows"), QStringLiteral("TfrmGDZCDengJi"), QStringLiteral("800x600")));
    QCOMPARE(IniFile(ini).value(QStringLiteral("windows"), QStringLiteral("TfrmGDZCDengJi")), QStringLiteral("800x600"));
    QCOMPARE(serverIni().value(QStringLiteral("server"), QStringLiteral("IP")), iniBeside ? QStringLiteral("192.168.1.5") : QString());
    // A read-only program folder is left as it was.
    if (!writable)
        QCOMPARE(QDir(program.path()).entryList(QDir::Files), iniBeside ? QStringList{QStringLiteral("ServerIP.ini")} : QStringList());
    QDir(configFolder).removeRecursively();
}

void TestClientSettings::writesIntoAFolderNotYetMade()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a/b/ServerIP.ini"));
    QVERIFY(IniFile(path).setValue(QStringLiteral("server"), QStringLiteral("port"), QStringLiteral("2211")));
    QCOMPARE(IniFile(path).value(QStringLiteral("server"), QStringLiteral("port")), QStringLiteral("2211"));
}

QTEST_GUILESS_MAIN(TestClientSettings)
#include "tst_clientsettings.moc"
