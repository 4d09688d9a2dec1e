// Where a workstation keeps its settings: beside the program as sites have
// them, or, when the program's folder is not writable or belongs to
// installed programs (/usr), in the user's configuration folder; and the
// site-wide default for users whose own settings name no server.
#include <QtTest>

#include <unistd.h>

#include "inifile.h"
#include "printtemplates.h"
#include "serverini.h"

// Test slots run in declaration order in one process, so initTestCase must run first. It sets the
// user, TMPDIR, XDG_CONFIG_HOME and the organization and application names. Every later case
// builds its expected configuration folder from those values.
class TestClientSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void location_data();
    void location();
    void writesIntoAFolderNotYetMade();
    void systemFolders_data();
    void systemFolders();
    void installedProgramNeverKeepsSettingsBesideItself();
    void siteDefault_data();
    void siteDefault();

private:
    // Made only when the test starts as root. It holds the folder TMPDIR is pointed at and lives
    // for the whole run, so every later QTemporaryDir has a parent folder the plain user can write
    // into.
    std::unique_ptr<QTemporaryDir> m_temp;
    // XDG_CONFIG_HOME is pointed at this folder. The cases therefore expect the user's settings at
    // this path followed by "/varnel/assetclient".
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
        // The steps run in a fixed order. chown must happen while still root, because afterwards
        // the process may not change owners. setgid must come before setuid, because once the user
        // id is not root the group can no longer be changed.
        QVERIFY(m_temp->isValid());
        QVERIFY(::chown(QFile::encodeName(m_temp->path()).constData(), 65534, 65534) == 0);
        // QTemporaryDir objects made after the user change are created under TMPDIR, so it must
        // name a folder the new user owns.
        qputenv("TMPDIR", QFile::encodeName(m_temp->path()));
        QVERIFY(::setgid(65534) == 0);
        QVERIFY(::setuid(65534) == 0);
    }
    // Created after any privilege drop, so the folder belongs to the user the cases run as.
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    qputenv("XDG_CONFIG_HOME", m_home->path().toUtf8());
    QCoreApplication::setOrganizationName(QStringLiteral("varnel"));
    QCoreApplication::setApplicationName(QStringLiteral("assetclient"));
}

void TestClientSettings::location_data()
{
    // writable: whether the program folder keeps its write bits. iniBeside: whether a site
    // ServerIP.ini sits next to the program. inConfigFolder: whether the settings are expected in
    // the user's folder rather than beside the program.
    QTest::addColumn<bool>("writable");
    QTest::addColumn<bool>("iniBeside");
    QTest::addColumn<bool>("inConfigFolder");

    QTest::newRow("writable program folder") << true << false << false;
    QTest::newRow("read-only program folder") << false << false << true;
    // The site's file is where the user's own starts from.
    QTest::newRow("read-only, ServerIP.ini beside the program") << false << true << true;
    // A writable folder keeps using the file beside it. Only a read-only folder moves the settings
    // to the user's folder.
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
    // 0x7700 gives owner and user read, write and enter. 0x5500 gives only read and enter, so
    // nothing new can be created in the folder.
    QVERIFY(QFile::setPermissions(program.path(), writable ? QFileDevice::Permissions(0x7700) : QFileDevice::Permissions(0x5500)));
    // Runs on every exit, including an early return from a failed QVERIFY, so QTemporaryDir can
    // still delete the folder's contents.
    const auto writableAgain = qScopeGuard([&] { QFile::setPermissions(program.path(), QFileDevice::Permissions(0x7700)); });

    const QString configFolder = m_home->path() + QStringLiteral("/varnel/assetclient");
    const QString folder = inConfigFolder ? configFolder : program.path();
    const QString ini = folder + QStringLiteral("/ServerIP.ini");
    // Example: a read-only folder with ServerIP.ini beside it still gives the config-folder path.
    // The file beside the program is only where the user's copy starts from.
    QCOMPARE(defaultServerIniPath(program.path()), ini);
    QCOMPARE(settingsFolder(program.path()), writable ? program.path() : configFolder);

    // What the client writes lands there: settings (with the remembered
    // window sizes) and the certificates beside them.
    setServerIniPath(defaultServerIniPath(program.path()));
    QVERIFY(serverIni().setValue(QStringLiteral("windows"), QStringLiteral("TfrmGDZCDengJi"), QStringLiteral("800x600")));
    QCOMPARE(IniFile(ini).value(QStringLiteral("windows"), QStringLiteral("TfrmGDZCDengJi")), QStringLiteral("800x600"));
    // In the read-only row with a site file, the IP written beside the program is read back
    // through the user's file. Without a site file the key is empty.
    QCOMPARE(serverIni().value(QStringLiteral("server"), QStringLiteral("IP")), iniBeside ? QStringLiteral("192.168.1.5") : QString());
    // A read-only program folder is left as it was.
    if (!writable)
        QCOMPARE(QDir(program.path()).entryList(QDir::Files), iniBeside ? QStringList{QStringLiteral("ServerIP.ini")} : QStringList());
    // Removes the user's folder so the next data row starts without settings left by this one.
    QDir(configFolder).removeRecursively();
}

void TestClientSettings::writesIntoAFolderNotYetMade()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a/b/ServerIP.ini"));
    // The a/b folders do not exist yet, and setValue must create them before writing.
    QVERIFY(IniFile(path).setValue(QStringLiteral("server"), QStringLiteral("port"), QStringLiteral("2211")));
    QCOMPARE(IniFile(path).value(QStringLiteral("server"), QStringLiteral("port")), QStringLiteral("2211"));
}

void TestClientSettings::systemFolders_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("system");
    QTest::newRow("installed client") << QStringLiteral("/usr/lib/varnel") << true;
    QTest::newRow("/usr itself") << QStringLiteral("/usr") << true;
    QTest::newRow("/usr/local") << QStringLiteral("/usr/local/varnel") << true;
    QTest::newRow("/opt") << QStringLiteral("/opt/varnel") << true;
    // The /usr match goes by whole path component, so "/usrdata" does not count as a system
    // folder.
    QTest::newRow("a name that only starts like /usr") << QStringLiteral("/usrdata/varnel") << false;
    QTest::newRow("a copied folder in a home") << QStringLiteral("/home/user/varnel") << false;
    // The path is resolved before the check, so "/usr/.." leading to /srv is not a system folder.
    QTest::newRow("dot-dot out of /usr") << QStringLiteral("/usr/../srv/varnel") << false;
    // The temporary folder links to /usr/lib in the test.
    QTest::newRow("a link into /usr") << QStringLiteral("link") << true;
}

void TestClientSettings::systemFolders()
{
    QFETCH(QString, folder);
    QFETCH(bool, system);
    QTemporaryDir dir;
    // "link" is a marker row. The real path is only known once the temporary folder exists.
    if (folder == u"link") {
        folder = dir.filePath(QStringLiteral("varnel"));
        // A symlink inside a user folder that points at /usr/lib. isSystemFolder has to follow it
        // to return true.
        QVERIFY(QFile::link(QStringLiteral("/usr/lib"), folder));
    }
    QCOMPARE(isSystemFolder(folder), system);
}

void TestClientSettings::installedProgramNeverKeepsSettingsBesideItself()
{
    // Whoever runs it (root can write there): the user's folder, and a
    // ServerIP.ini an older client left beside it is not taken over.
    const QString configFolder = m_home->path() + QStringLiteral("/varnel/assetclient");
    // Even when the current user could write into /usr/lib (root), an installed program's settings
    // go to the user's folder.
    QCOMPARE(settingsFolder(QStringLiteral("/usr/lib")), configFolder);
    QCOMPARE(defaultServerIniPath(QStringLiteral("/usr/lib")), configFolder + QStringLiteral("/ServerIP.ini"));
    // Asking for the path creates or copies nothing. An old file beside the program stays unused.
    QVERIFY(!QFileInfo::exists(configFolder + QStringLiteral("/ServerIP.ini")));
}

void TestClientSettings::siteDefault_data()
{
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("notify");

    // The site file names a server by IP and both ports. Its leading "#" line is a comment and
    // must be skipped.
    const QString site = QStringLiteral("# default\n[server]\nIP=192.0.2.7\nport=2110\nnotifyport=7478\n");
    QTest::newRow("own names no server: the site's") << QStringLiteral("[windows]\nA=1x1\n") << site
                                                      << QStringLiteral("192.0.2.7") << 2110 << 7478;
    QTest::newRow("no own file: the site's") << QString() << site << QStringLiteral("192.0.2.7") << 2110 << 7478;
    // When the user's file names a server, nothing is taken from the site file, not even its
    // ports. The built-in ports 211 and 7477 are used instead.
    QTest::newRow("own names a server: its own, default ports")
        << QStringLiteral("[server]\ncomputer=srv\n") << site << QStringLiteral("srv") << 211 << 7477;
    // Empty IP and computer keys count as naming no server. The user's port=2 is then ignored and
    // the site's 2110 and 7478 apply.
    QTest::newRow("own empty server keys: the site's") << QStringLiteral("[server]\nIP=\ncomputer=\nport=2\n") << site
                                                        << QStringLiteral("192.0.2.7") << 2110 << 7478;
    // Commented-out keys count as absent. The host comes back empty and the built-in ports are
    // used.
    QTest::newRow("site as packaged, all commented")
        << QString() << QStringLiteral("[server]\n#IP=192.168.1.10\n#port=211\n") << QString() << 211 << 7477;
    QTest::newRow("site by name") << QString() << QStringLiteral("[server]\ncomputer=assets\n") << QStringLiteral("assets")
                                  << 211 << 7477;
    QTest::newRow("no site file") << QString() << QString() << QString() << 211 << 7477;
}

void TestClientSettings::siteDefault()
{
    QFETCH(QString, own);
    QFETCH(QString, site);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(int, notify);
    QTemporaryDir dir;
    const auto write = [&](const QString &name, const QString &text) {
        // An empty text means the file is never created. This is how the rows with QString() test
        // a missing file, not an empty one.
        if (text.isEmpty())
            return true;
        QFile file(dir.filePath(name));
        // Comparing bytes written against the full encoded length also catches a short write.
        return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
    };
    QVERIFY(write(QStringLiteral("ServerIP.ini"), own));
    QVERIFY(write(QStringLiteral("assetclient.conf"), site));
    // Both paths are set before any query, so serverHost and the two port functions read this
    // row's files.
    setServerIniPath(dir.filePath(QStringLiteral("ServerIP.ini")));
    setSiteSettingsPath(dir.filePath(QStringLiteral("assetclient.conf")));
    QCOMPARE(serverHost(), host);
    QCOMPARE(int(serverPort()), port);
    QCOMPARE(int(notifyPort()), notify);
    // Settings the client writes go to the user's file only.
    QVERIFY(serverIni().setValue(QStringLiteral("windows"), QStringLiteral("B"), QStringLiteral("2x2")));
    // The key just written must not appear in the site file. Writes only touch the user's file.
    QCOMPARE(IniFile(dir.filePath(QStringLiteral("assetclient.conf"))).value(QStringLiteral("windows"), QStringLiteral("B")), QString());
}

QTEST_GUILESS_MAIN(TestClientSettings)
#include "tst_clientsettings.moc"
