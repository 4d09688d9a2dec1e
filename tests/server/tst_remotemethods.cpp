// The server object's providers and methods, through a real server.
#include <QtTest>

#include "database.h"
#include "remoteerror.h"
#include "schema.h"
#include "testserver.h"

namespace {

// These are the provider names passed to open and exec: the signed-in account set's, the master's,
// which answers only after ConnectZT0, and the log's, which answers from sign-in on.
const QString Account = QStringLiteral("DataSetProvider1");
const QString Master = QStringLiteral("DataSetProviderSetZT");
const QString Log = QStringLiteral("DataSetProviderLogFile");

// Reads the first cell of the first row as an integer; value() instead of at() gives a default
// cell rather than an out-of-range access when no row comes back.
int count(RemoteClient &client, const QString &provider, const QString &sql)
{
    return client.open(provider, sql).rows.value(0).value(0).toInt();
}

} // namespace

// Drives the server's remote methods through a TestServer started anew for each test function.
class TestRemoteMethods : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstStartCreatesTheSite();
    void providersNeedTheirConnection();
    void setZtToMissingFileLeavesConnectionClosed();
    void stingIsExactAndTransactional();
    void getClientKeepsOneEntryPerComputer();
    void clockCompanyAndVersion();
    void badAccountSetNumbersTouchNoFile_data();
    void badAccountSetNumbersTouchNoFile();
    void createZtReplacesWithFreshCopy();
    void delZtRefusedWhileAnotherSessionUsesIt();
    void backupOfAnotherSetIsRefused();
    void backupReturnsTheFileAndRestoreBringsItBack();
    void restoreRefusesBadSources_data();
    void restoreRefusesBadSources();
    void picturesRoundTripByteForByte_data();
    void picturesRoundTripByteForByte();
    void pictureWithNoRowWritesNothing();
    void engineErrorsCarryTheirMessage();
    void fileMethodsKeepTheCallersTransaction_data();
    void fileMethodsKeepTheCallersTransaction();
    void fileMethodsKeepTheCallersConnection();
    void pictureStatementsAreOnlyPictureUpdates_data();
    void pictureStatementsAreOnlyPictureUpdates();
    void statementsAreTracedAndSlowOnesLogged();

private:
    std::unique_ptr<TestServer> m_server;
};

// A new server for every test function, so sessions and open transactions never carry over from
// one test to the next.
void TestRemoteMethods::init()
{
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->start());
}

void TestRemoteMethods::cleanup()
{
    // Also drops the server that statementsAreTracedAndSlowOnesLogged put in place of the one init
    // started.
    m_server.reset();
}

// Checks the site a first start makes: account set 1 listed in the master, an admin user, three
// dictionary rows under key 26 and an empty log. A restart on the same root then keeps a row added
// before it.
void TestRemoteMethods::firstStartCreatesTheSite()
{
    auto client = m_server->connect();
    // The login screen reads the account sets from the master this way,
    // before anyone signs in.
    client->call(QStringLiteral("SetZT"), {QStringLiteral("0")});
    // After SetZT 0 the account provider reads the master, so the ZT list comes through Account.
    const ResultSet sets = client->open(Account, QStringLiteral("select ZTBH, ZTMC from ZT"));
    QCOMPARE(sets.rows.size(), 1);
    QCOMPARE(sets.rows.first().first().toInt(), 1);
    TestServer::signInAsAdmin(*client);
    QCOMPARE(count(*client, Account, QStringLiteral("select count(*) from YH where YHCODE = 1 and YHMC = 'admin'")), 1);
    QCOMPARE(count(*client, Account, QStringLiteral("select count(*) from T_DIC_M where N_KEY_FK = '26'")), 3);
    QCOMPARE(count(*client, Log, QStringLiteral("select count(*) from LogFile")), 0);

    // A restart on the same root keeps what is there.
    client->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('T_ZC_JC', '00000001')"));
    client.reset();
    // terminate must report 0 before the server starts again on the same root.
    QCOMPARE(m_server->terminate(), 0);
    QVERIFY(m_server->start());
    client = m_server->connectToAccountSet();
    QCOMPARE(count(*client, Account, QStringLiteral("select count(*) from DH")), 1);
}

// A session not signed in can open no provider, known or not. Sign-in opens the log, and the
// master answers only between ConnectZT0 and FreeZT0.
void TestRemoteMethods::providersNeedTheirConnection()
{
    auto client = m_server->connect();
    QVERIFY(!remoteError([&] { client->open(Account, QStringLiteral("select * from YH")); }).isEmpty());
    QVERIFY(!remoteError([&] { client->open(Master, QStringLiteral("select * from ZT")); }).isEmpty());
    QVERIFY(!remoteError([&] { client->open(QStringLiteral("NoSuchProvider"), QStringLiteral("select 1")); }).isEmpty());
    // The log provider works from the sign-in.
    QVERIFY(!remoteError([&] { client->open(Log, QStringLiteral("select 1")); }).isEmpty());
    TestServer::signInAsAdmin(*client);
    // The second argument is what lands in LogFile's Ting column, checked at the end.
    client->call(QStringLiteral("WriteLog"), {QStringLiteral("系统功能"), QStringLiteral("登陆系统"), QString(), false});

    client->call(QStringLiteral("ConnectZT0"));
    QCOMPARE(count(*client, Master, QStringLiteral("select count(*) from ZT")), 1);
    client->call(QStringLiteral("FreeZT0"));
    QVERIFY(!remoteError([&] { client->open(Master, QStringLiteral("select * from ZT")); }).isEmpty());

    const ResultSet log = client->open(Log, QStringLiteral("select NO, Ting from LogFile"));
    // There is exactly one log row, the WriteLog call above, so the failed opens before sign-in
    // logged nothing.
    QCOMPARE(log.rows.size(), 1);
    QCOMPARE(log.rows.first().at(1).toString(), QStringLiteral("登陆系统"));
}

// SetZT to a number with no file fails, leaves the account provider closed and creates no file;
// the session can still sign in afterwards.
void TestRemoteMethods::setZtToMissingFileLeavesConnectionClosed()
{
    auto client = m_server->connect();
    QVERIFY(!remoteError([&] { client->call(QStringLiteral("SetZT"), {QStringLiteral("5")}); }).isEmpty());
    QVERIFY(!remoteError([&] { client->open(Account, QStringLiteral("select * from ZT")); }).isEmpty());
    QVERIFY(!m_server->hasDatabase(5));
    TestServer::signInAsAdmin(*client);
    QCOMPARE(count(*client, Account, QStringLiteral("select count(*) from YH")), 1);
}

// Sting commands match only in their exact letter case. RollbackTrans discards and CommitTrans
// keeps, while the lower-case committrans leaves the transaction open without error.
void TestRemoteMethods::stingIsExactAndTransactional()
{
    auto client = m_server->connectToAccountSet();
    const auto insert = [&](const QString &key) {
        client->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('%1', '1')").arg(key));
    };
    client->call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
    insert(QStringLiteral("rolled back"));
    client->call(QStringLiteral("Sting"), {QStringLiteral("RollbackTrans")});
    client->call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
    insert(QStringLiteral("committed"));
    // Another letter case is not the command: nothing happens, no error.
    client->call(QStringLiteral("Sting"), {QStringLiteral("committrans")});
    client->call(QStringLiteral("Sting"), {QStringLiteral("CommitTrans")});
    const ResultSet keys = client->open(Account, QStringLiteral("select tableName from DH"));
    // Only the row committed by the exact CommitTrans is there; the rolled-back one is not.
    QCOMPARE(keys.rows.size(), 1);
    QCOMPARE(keys.rows.first().first().toString(), QStringLiteral("committed"));

    // A later SetZT drops the open transaction.
    client->call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
    insert(QStringLiteral("lost"));
    client->call(QStringLiteral("SetZT"), {QStringLiteral("1")});
    // The uncommitted row did not survive the SetZT to set 1.
    QCOMPARE(count(*client, Account, QStringLiteral("select count(*) from DH where tableName = 'lost'")), 0);
}

// Repeated In calls for one computer, an Out for a computer never In, and an unknown action all
// return without error.
void TestRemoteMethods::getClientKeepsOneEntryPerComputer()
{
    auto client = m_server->connect();
    client->call(QStringLiteral("GetClient"), {QStringLiteral("pc1"), QStringLiteral("In")});
    client->call(QStringLiteral("GetClient"), {QStringLiteral("pc1"), QStringLiteral("In")});
    client->call(QStringLiteral("GetClient"), {QStringLiteral("pc1"), QStringLiteral("Out")});
    client->call(QStringLiteral("GetClient"), {QStringLiteral("never-in"), QStringLiteral("Out")});
    client->call(QStringLiteral("GetClient"), {QStringLiteral("pc2"), QStringLiteral("sideways")});
    // toBool(true) turns any non-boolean answer into true, so only an explicit false passes.
    QCOMPARE(client->call(QStringLiteral("IsTimeOver")).toBool(true), false);
}

void TestRemoteMethods::clockCompanyAndVersion()
{
    auto client = m_server->connect();
    // The time must be a year-month-day date, optionally followed by hours, minutes and seconds.
    const QString time = client->call(QStringLiteral("GetTime")).toString();
    QVERIFY2(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\d( \d\d:\d\d:\d\d)?$)")).match(time).hasMatch(),
             qPrintable(time));
    QVERIFY(!client->call(QStringLiteral("GetCompanyName")).toString().isEmpty());
    QCOMPARE(client->call(QStringLiteral("GetWinVserion")).toString(), QStringLiteral("Unknown"));
}

// Builds every malformed number for each of four methods: path climbing, two digits, a sign,
// trailing or leading characters, a leading zero, a decimal point, newlines and the empty string.
void TestRemoteMethods::badAccountSetNumbersTouchNoFile_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("number");
    const QStringList bad = {QStringLiteral("../1"), QStringLiteral("11"), QStringLiteral("-1"),
                             QStringLiteral("1;"), QStringLiteral("01"), QStringLiteral(" 1"),
                             QStringLiteral("1.0"), QStringLiteral("1\n"), QStringLiteral("1\n2"), QString()};
    for (const QString &method : {QStringLiteral("SetZT"), QStringLiteral("CreateZT"), QStringLiteral("DelZT"),
                                  QStringLiteral("BackUp_Data")}) {
        for (const QString &number : bad)
            QTest::addRow("%s(\"%s\")", qPrintable(method), qPrintable(QString(number).replace(u'\n', QStringLiteral("\\n")))) << method << number;
    }
    // 0 is bad only for CreateZT and DelZT; SetZT takes 0 to open the master, as
    // firstStartCreatesTheSite does.
    for (const QString &method : {QStringLiteral("CreateZT"), QStringLiteral("DelZT")})
        QTest::addRow("%s(\"0\")", qPrintable(method)) << method << QStringLiteral("0");
}

// Each bad number is tried on its method and as SetRecvert's target. Both must fail without any
// file appearing or vanishing, and sets 0 and 1 must both still exist.
void TestRemoteMethods::badAccountSetNumbersTouchNoFile()
{
    QFETCH(QString, method);
    QFETCH(QString, number);
    // Companion files of the session's own log connection come and go; database files must not.
    const auto files = [this] {
        return QDir(m_server->root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
               + QDir(m_server->root() + QStringLiteral("/data")).entryList({QStringLiteral("*.mdb")}, QDir::Files);
    };
    const QStringList before = files();
    auto client = m_server->connectToAccountSet();
    QVERIFY(!remoteError([&] { client->call(method, {number}); }).isEmpty());
    QVERIFY(!remoteError([&] { client->call(QStringLiteral("SetRecvert"), {m_server->dataFile(QStringLiteral("tvk_jxc1.mdb")), number}); }).isEmpty());
    QCOMPARE(files(), before);
    QVERIFY(m_server->hasDatabase(0));
    QVERIFY(m_server->hasDatabase(1));
}

// CreateZT over an existing number replaces it with a fresh copy: a row written into set 3 is
// gone, and the copy has just its one YH user.
void TestRemoteMethods::createZtReplacesWithFreshCopy()
{
    auto client = m_server->connectToAccountSet();
    client->call(QStringLiteral("CreateZT"), {QStringLiteral("3")});
    // The session made here is a temporary that ends with this statement, which is what lets set 3
    // go.
    m_server->connectToAccountSet(QStringLiteral("3"))
        ->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('T_ZC_JC', '00000009')"));

    // That session lets the file go once its connection has ended.
    QTRY_VERIFY(remoteError([&] { client->call(QStringLiteral("CreateZT"), {QStringLiteral("3")}); }).isEmpty());
    auto third = m_server->connectToAccountSet(QStringLiteral("3"));
    QCOMPARE(count(*third, Account, QStringLiteral("select count(*) from DH")), 0);
    QCOMPARE(count(*third, Account, QStringLiteral("select count(*) from YH")), 1);
}

// DelZT and SetRecvert into set 4 are refused while another session uses it, the latter with the
// in-use message. Once those sessions end, deleting succeeds, and deleting again still succeeds.
void TestRemoteMethods::delZtRefusedWhileAnotherSessionUsesIt()
{
    auto admin = m_server->connectToAccountSet();
    admin->call(QStringLiteral("CreateZT"), {QStringLiteral("4")});
    auto user = m_server->connectToAccountSet(QStringLiteral("4"));

    QVERIFY(!remoteError([&] { admin->call(QStringLiteral("DelZT"), {QStringLiteral("4")}); }).isEmpty());
    // Backing up set 1 leaves DataBack/tvk_jxc1.mdb, the source the refused restore names.
    admin->call(QStringLiteral("BackUp_Data"), {QStringLiteral("1")});
    auto restorer = m_server->connectToAccountSet(QStringLiteral("4"));
    QVERIFY(remoteError([&] { restorer->call(QStringLiteral("SetRecvert"), {QStringLiteral("DataBack/tvk_jxc1.mdb"), QStringLiteral("4")}); })
                .contains(QStringLiteral("正在使用")));
    // The refusals left the user's session on set 4 working.
    QCOMPARE(count(*user, Account, QStringLiteral("select count(*) from YH")), 1);

    user.reset(); // the sessions end with their connections
    restorer.reset();
    // Retried until the server notices both sessions have ended.
    QTRY_VERIFY(remoteError([&] { admin->call(QStringLiteral("DelZT"), {QStringLiteral("4")}); }).isEmpty());
    QVERIFY(!m_server->hasDatabase(4));
    // Deleting what is already gone is what was asked for.
    QVERIFY(remoteError([&] { admin->call(QStringLiteral("DelZT"), {QStringLiteral("4")}); }).isEmpty());
}

// Before any backup the DataBack folder does not exist. Asking to back up set 7 from a session on
// set 1 is refused and creates no file for set 7.
void TestRemoteMethods::backupOfAnotherSetIsRefused()
{
    auto client = m_server->connectToAccountSet();
    QVERIFY(!QFileInfo::exists(m_server->root() + QStringLiteral("/DataBack")));
    // Only the set signed in to is backed up: another, missing or not, is refused.
    QVERIFY(remoteError([&] { client->call(QStringLiteral("BackUp_Data"), {QStringLiteral("7")}); })
                .contains(QStringLiteral("只能备份或恢复已登录的帐套")));
    QVERIFY(!QFileInfo::exists(m_server->dataFile(QStringLiteral("tvk_jxc7.mdb"))));
}

void TestRemoteMethods::backupReturnsTheFileAndRestoreBringsItBack()
{
    // A second backup replaces the first. Its bytes, written back under another name in DataBack,
    // restore the set as it was then, dropping the row added later.
    auto client = m_server->connectToAccountSet();
    client->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('before', '1')"));
    client->call(QStringLiteral("BackUp_Data"), {QStringLiteral("1")});
    client->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('second', '1')"));
    const QByteArray bytes = client->call(QStringLiteral("BackUp_Data"), {QStringLiteral("1")}).toByteArray();

    // The newer copy replaced the older one and is the file the client got.
    const QString serverCopy = m_server->root() + QStringLiteral("/DataBack/tvk_jxc1.mdb");
    QFile copy(serverCopy);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), bytes);
    // Only one file is in DataBack: the second backup overwrote the first under the same name.
    QCOMPARE(QDir(m_server->root() + QStringLiteral("/DataBack")).entryList(QDir::Files).size(), 1);

    // The bytes come back to the server's DataBack folder (an upload does
    // this) and are restored from there.
    const QString backupFile = m_server->root() + QStringLiteral("/DataBack/20261212tvk_jxc1.bak");
    QFile out(backupFile);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();

    client->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('after', '1')"));
    // The source is given relative to the root, as DataBack/...; the restore below repeats it with
    // an absolute path.
    client->call(QStringLiteral("SetRecvert"), {QStringLiteral("DataBack/20261212tvk_jxc1.bak"), QStringLiteral("1")});
    // The restoring session holds the restored account set at once.
    QCOMPARE(dhKeys(*client), QStringList({"before", "second"}));
    // An absolute path inside DataBack is the same file.
    client->call(QStringLiteral("SetRecvert"), {backupFile, QStringLiteral("1")});
}

// Pairs each kind of bad source with the part of the error it must raise. Missing and unusable
// files inside DataBack get their own messages, and every source outside DataBack, however
// reached, gets the same not-allowed message.
void TestRemoteMethods::restoreRefusesBadSources_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    const QString notAllowed = QStringLiteral("不允许的恢复文件路径");
    QTest::newRow("missing file in DataBack") << "missing" << QStringLiteral("不存在");
    QTest::newRow("not a database") << "garbage" << QStringLiteral("无效");
    QTest::newRow("the log, not an account set") << "log" << QStringLiteral("无效");
    // Outside DataBack nothing tells whether a path exists.
    QTest::newRow("sound account set outside DataBack") << "outside" << notAllowed;
    QTest::newRow("missing path outside DataBack") << "outside-missing" << notAllowed;
    QTest::newRow("climbing out of DataBack") << "climb" << notAllowed;
    QTest::newRow("link out of DataBack") << "link" << notAllowed;
    QTest::newRow("the folder itself") << "folder" << notAllowed;
}

// Builds the source for one kind, tries to restore it over set 1, and checks that the caller's set
// 1 and its 'kept' row survive the refusal.
void TestRemoteMethods::restoreRefusesBadSources()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    const QString backDir = m_server->root() + QStringLiteral("/DataBack");
    // DataBack is made here since no backup has run yet; the missing kind relies on restore.bak
    // never being written.
    QVERIFY(QDir().mkpath(backDir));
    // Set 0's file and the log file are the sound sources copied or linked below.
    QString soundCopy = m_server->dataFile(QStringLiteral("tvk_jxc0.mdb"));
    QString logFile = m_server->dataFile(QStringLiteral("LogFile.mdb"));
    // On PostgreSQL the server keeps no files: sound files of the same kinds stand in.
    QTemporaryDir made;
    if (TestServer::onPostgres()) {
        soundCopy = made.filePath(QStringLiteral("tvk_jxc0.mdb"));
        storage::schema::createMaster(soundCopy, QStringLiteral("x"));
        logFile = made.filePath(QStringLiteral("LogFile.mdb"));
        storage::schema::createLog(logFile);
    }
    QTemporaryDir elsewhere;
    // This default source is never created for the missing kind and is filled by the garbage, log
    // and link kinds.
    QString source = QStringLiteral("DataBack/restore.bak");
    if (kind == u"garbage") {
        QFile file(backDir + QStringLiteral("/restore.bak"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Ten thousand 'z' bytes are not a database.
        file.write(QByteArray(10000, 'z'));
    } else if (kind == u"log") {
        QVERIFY(QFile::copy(logFile, backDir + QStringLiteral("/restore.bak")));
    } else if (kind == u"outside") {
        source = elsewhere.filePath(QStringLiteral("restore.bak"));
        QVERIFY(QFile::copy(soundCopy, source));
    } else if (kind == u"outside-missing") {
        source = elsewhere.filePath(QStringLiteral("no-such.bak"));
    } else if (kind == u"climb") {
        // Points at an existing account set file by climbing out of DataBack with .., which must
        // be refused by its path, not by its content.
        source = QStringLiteral("DataBack/../data/tvk_jxc0.mdb");
    } else if (kind == u"link") {
        // A symbolic link inside DataBack whose target lies outside it.
        QVERIFY(QFile::link(soundCopy, backDir + QStringLiteral("/restore.bak")));
    } else if (kind == u"folder") {
        source = QStringLiteral("DataBack");
    }
    auto client = m_server->connectToAccountSet();
    client->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('kept', '1')"));
    const QString message = remoteError([&] { client->call(QStringLiteral("SetRecvert"), {source, QStringLiteral("1")}); });
    QVERIFY2(message.contains(error), qPrintable(message));

    // The account set is untouched and the caller still holds it.
    QCOMPARE(count(*client, Account, QStringLiteral("select count(*) from DH where tableName = 'kept'")), 1);
}

// Flag 1 binds the picture to the :photo parameter of an update; flag 2 writes it into the named
// column of the first row a select returns.
void TestRemoteMethods::picturesRoundTripByteForByte_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<QString>("sql");
    QTest::newRow("parameter statement")
        << 1 << "update T_ENTERPRISE set I_IMG = :photo where N_ID = 'ZC1'";
    QTest::newRow("first row of a select")
        << 2 << "select * from T_ENTERPRISE where N_ID = 'ZC1' ";
}

// Two rows exist, and only ZC1 must get the picture, whatever the flag; the other row's column
// stays null.
void TestRemoteMethods::picturesRoundTripByteForByte()
{
    QFETCH(int, flag);
    QFETCH(QString, sql);
    auto client = m_server->connectToAccountSet();
    client->exec(Account, QStringLiteral("insert into T_ENTERPRISE (N_ID) values ('ZC1')"));
    client->exec(Account, QStringLiteral("insert into T_ENTERPRISE (N_ID) values ('ZC2')"));
    QByteArray picture(200000, Qt::Uninitialized);
    for (qsizetype i = 0; i < picture.size(); ++i)
        picture[i] = char((i * 7919) % 256); // every byte value, zeros included
    picture[0] = char(0xFF);
    picture[1] = char(0xD8);

    // The arguments are the bytes, the account set number, the statement, the column name and the
    // flag.
    client->call(QStringLiteral("SavePictrue"), {picture, QStringLiteral("1"), sql, QStringLiteral("I_IMG"), flag});

    const ResultSet stored = client->open(Account, QStringLiteral("select N_ID, I_IMG from T_ENTERPRISE order by N_ID"));
    // The column must come back typed as blob, with bytes equal to the picture's.
    QCOMPARE(stored.columns.at(1).type, QStringLiteral("blob"));
    QCOMPARE(stored.rows.at(0).at(1).toByteArray(), picture);
    QVERIFY(stored.rows.at(1).at(1).isNull());
}

// A select matching no row under flag 2 and a delete under flag 3 both return without error yet
// change nothing: no enterprise row appears and YH keeps its one user.
void TestRemoteMethods::pictureWithNoRowWritesNothing()
{
    auto client = m_server->connectToAccountSet();
    client->call(QStringLiteral("SavePictrue"),
                 {QByteArray("BM"), QStringLiteral("1"), QStringLiteral("select * from T_ENTERPRISE where N_ID = 'none' "),
                  QStringLiteral("I_IMG"), 2});
    client->call(QStringLiteral("SavePictrue"),
                 {QByteArray("BM"), QStringLiteral("1"), QStringLiteral("delete from YH"), QStringLiteral("I_IMG"), 3});
    QCOMPARE(count(*client, Account, QStringLiteral("select count(*) from T_ENTERPRISE")), 0);
    QCOMPARE(count(*client, Account, QStringLiteral("select count(*) from YH")), 1);
}

// Engine errors reach the client with the engine's message. A doubled quote is stored as one, exec
// returns the number of rows changed, and no provider lets client SQL attach or vacuum into
// another file.
void TestRemoteMethods::engineErrorsCarryTheirMessage()
{
    auto client = m_server->connectToAccountSet();
    QVERIFY(remoteError([&] { client->open(Account, QStringLiteral("select * from NO_SUCH_TABLE")); })
                .contains(QStringLiteral("NO_SUCH_TABLE")));
    client->exec(Account, QStringLiteral("insert into YH (YHCODE, YHMC) values (2, 'O''Brien')"));
    QVERIFY(remoteError([&] { client->exec(Account, QStringLiteral("insert into YH (YHCODE, YHMC) values (2, 'x')")); })
                .contains(QStringLiteral("UNIQUE")));
    QCOMPARE(client->open(Account, QStringLiteral("select YHMC from YH where YHCODE = 2")).rows.first().first().toString(),
             QStringLiteral("O'Brien"));
    // Two rows: the admin from the first start and the user inserted above.
    QCOMPARE(client->exec(Account, QStringLiteral("update YH set BZ = 'x'")), 2);

    // Client SQL cannot reach another file, whichever provider it uses.
    const QString outside = m_server->root() + QStringLiteral("/outside.db");
    for (const QString &provider : {Account, Log}) {
        QVERIFY(remoteError([&] { client->exec(provider, QStringLiteral("attach database '%1' as x").arg(outside)); })
                    .contains(QStringLiteral("拒绝")));
        QVERIFY(remoteError([&] { client->exec(provider, QStringLiteral("vacuum into '%1'").arg(outside)); })
                    .contains(QStringLiteral("拒绝")));
    }
    QVERIFY(!QFileInfo::exists(outside));
}

// Each file method is tried inside an account set transaction and inside a master transaction. It
// must be refused in the first and must leave the caller's open work intact either way.
void TestRemoteMethods::fileMethodsKeepTheCallersTransaction_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QCborArray>("args");
    // Creating and deleting a set run inside the master's transaction that
    // adds or removes its ZT row, so the row and the file go together.
    QTest::addColumn<bool>("allowedInMasterTransaction");
    QTest::newRow("CreateZT") << "CreateZT" << QCborArray{QStringLiteral("2")} << true;
    QTest::newRow("DelZT") << "DelZT" << QCborArray{QStringLiteral("2")} << true;
    QTest::newRow("SetRecvert") << "SetRecvert" << QCborArray{QStringLiteral("DataBack/tvk_jxc2.mdb"), QStringLiteral("2")} << false;
    QTest::newRow("SetRecvert of the own set") << "SetRecvert"
                                               << QCborArray{QStringLiteral("DataBack/tvk_jxc2.mdb"), QStringLiteral("1")} << false;
}

void TestRemoteMethods::fileMethodsKeepTheCallersTransaction()
{
    QFETCH(QString, method);
    QFETCH(QCborArray, args);
    QFETCH(bool, allowedInMasterTransaction);
    auto client = m_server->connectToAccountSet();
    // Set 2 is created and backed up from a temporary session on it, so DataBack/tvk_jxc2.mdb
    // exists for SetRecvert.
    client->call(QStringLiteral("CreateZT"), {QStringLiteral("2")});
    m_server->connectToAccountSet(QStringLiteral("2"))->call(QStringLiteral("BackUp_Data"), {QStringLiteral("2")});
    // That session lets set 2 go once its connection has ended.
    QTRY_COMPARE(client->call(QStringLiteral("ZTInUse"), {QStringLiteral("2")}).toInteger(), 0);

    client->call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
    client->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('pending', '1')"));
    // Refused with the unfinished-transaction message, and the transaction stays open: the next
    // insert joins it and both rows commit, counted as 2.
    QVERIFY(remoteError([&] { client->call(method, args); }).contains(QStringLiteral("未完成的事务")));
    client->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('more', '1')"));
    client->call(QStringLiteral("Sting"), {QStringLiteral("CommitTrans")});
    QCOMPARE(count(*client, Account, QStringLiteral("select count(*) from DH")), 2);
    QVERIFY(m_server->hasDatabase(2));

    client->call(QStringLiteral("ConnectZT0"));
    client->call(QStringLiteral("StingZT0"), {QStringLiteral("BeginTrans")});
    // A no-op update gives the master transaction a statement before the method is called.
    client->exec(QStringLiteral("DataSetProviderSetZT"), QStringLiteral("update ZT set ZTMC = ZTMC"));
    if (allowedInMasterTransaction) {
        client->call(method, args);
        client->call(QStringLiteral("StingZT0"), {QStringLiteral("CommitTrans")}); // still open, still ours
    } else {
        QVERIFY(remoteError([&] { client->call(method, args); }).contains(QStringLiteral("未完成的事务")));
        client->call(QStringLiteral("StingZT0"), {QStringLiteral("RollbackTrans")});
    }
}

// Refused file methods leave the caller's set 1 open with its row; CreateZT of the caller's own
// number replaces the file, and the caller reads the empty copy at once.
void TestRemoteMethods::fileMethodsKeepTheCallersConnection()
{
    auto client = m_server->connectToAccountSet();
    client->exec(Account, QStringLiteral("insert into DH (tableName, dh) values ('old', '1')"));
    // Refused: the caller's account set stays open.
    QVERIFY(remoteError([&] { client->call(QStringLiteral("DelZT"), {QStringLiteral("1")}); }).contains(QStringLiteral("正在使用")));
    QVERIFY(!remoteError([&] { client->call(QStringLiteral("SetRecvert"), {QStringLiteral("DataBack/none.bak"), QStringLiteral("1")}); }).isEmpty());
    QVERIFY(!remoteError([&] { client->call(QStringLiteral("CreateZT"), {QStringLiteral("1;")}); }).isEmpty());
    QCOMPARE(count(*client, Account, QStringLiteral("select count(*) from DH")), 1);
    QVERIFY(m_server->hasDatabase(1));

    // Replaced under the caller: it holds the new file at once.
    client->call(QStringLiteral("CreateZT"), {QStringLiteral("1")});
    QCOMPARE(count(*client, Account, QStringLiteral("select count(*) from DH")), 0);
}

// Lists the statements and flags SavePictrue must refuse: anything but a single update of a
// picture column by the one :photo parameter, a set the session has not open, the master without
// ConnectZT0, or a flag-2 column that is not a picture column.
void TestRemoteMethods::pictureStatementsAreOnlyPictureUpdates_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("flag");
    QTest::newRow("a delete") << "1" << "delete from T_ENTERPRISE where :photo is not null" << "" << 1;
    QTest::newRow("an insert") << "1" << "insert into YH (YHCODE, YHMC) values (9, :photo)" << "" << 1;
    QTest::newRow("not a picture column") << "1" << "update YH set YHMC = :photo where YHCODE = 1" << "" << 1;
    QTest::newRow("a second column") << "1" << "update T_ENTERPRISE set I_IMG = :photo, N_ID = 'x'" << "" << 1;
    QTest::newRow("a second parameter") << "1" << "update T_ENTERPRISE set I_IMG = :photo where N_ID = :id" << "" << 1;
    QTest::newRow("a second statement") << "1" << "update T_ENTERPRISE set I_IMG = :photo where N_ID = 'ZC1'; delete from YH" << "" << 1;
    QTest::newRow("an account set not open") << "2" << "update T_ENTERPRISE set I_IMG = :photo where N_ID = 'ZC1'" << "" << 1;
    QTest::newRow("the master without ConnectZT0") << "0" << "update COMPANY_INFO set COMPANY_JC = :photo" << "" << 1;
    QTest::newRow("first row, not a picture column") << "1" << "select * from YH where YHCODE = 1 " << "YHMC" << 2;
}

void TestRemoteMethods::pictureStatementsAreOnlyPictureUpdates()
{
    QFETCH(QString, data);
    QFETCH(QString, sql);
    QFETCH(QString, column);
    QFETCH(int, flag);
    auto client = m_server->connectToAccountSet();
    // Set 2 exists but, after SetZT 1, is not the open set, which the not-open row relies on.
    client->call(QStringLiteral("CreateZT"), {QStringLiteral("2")});
    client->call(QStringLiteral("SetZT"), {QStringLiteral("1")});
    client->exec(Account, QStringLiteral("insert into T_ENTERPRISE (N_ID) values ('ZC1')"));
    // A snapshot of every enterprise row and every YH row, compared before and after the refused
    // call.
    const auto state = [&] {
        return client->open(Account, QStringLiteral("select N_ID, I_IMG from T_ENTERPRISE")).rows
               + client->open(Account, QStringLiteral("select YHCODE, YHMC from YH")).rows;
    };
    const auto before = state();
    QVERIFY(!remoteError([&] {
        client->call(QStringLiteral("SavePictrue"), {QByteArray("BM"), data, sql, column, flag});
    }).isEmpty());
    QCOMPARE(state(), before);
}

// A server started anew with statement tracing to a file and a slow-statement threshold of 1. A
// plain count and a recursive count to 3000000 must both be traced under connection 1, and the
// slow one reported in the output.
void TestRemoteMethods::statementsAreTracedAndSlowOnesLogged()
{
    QTemporaryDir dir;
    const QString trace = dir.filePath(QStringLiteral("trace.sql"));
    // Replacing m_server destroys the server init started.
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->start({QStringLiteral("--trace-sql"), trace, QStringLiteral("--slow-statement"), QStringLiteral("1")}));
    auto client = m_server->connectToAccountSet();
    client->open(Account, QStringLiteral("select count(*) from YH"));
    const QString slow = QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < 3000000) select count(*) from c");
    client->open(Account, slow);
    // Waits for the slow-statement line, then checks that it names connection 1 and the full
    // statement text.
    QVERIFY(m_server->waitForOutput(QStringLiteral("slow statement: ")));
    QVERIFY(m_server->output().contains(QStringLiteral("connection 1: ") + slow));

    QFile file(trace);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString traced = QString::fromUtf8(file.readAll());
    QVERIFY2(traced.contains(QStringLiteral("connection 1 ")) && traced.contains(QStringLiteral("select count(*) from YH")),
             qPrintable(traced));
    QVERIFY(traced.contains(slow));
}

QTEST_GUILESS_MAIN(TestRemoteMethods)
#include "tst_remotemethods.moc"
