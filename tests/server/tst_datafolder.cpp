// The server's files hold password hashes and whole account sets: only the
// server's account may read them, through a real server.
#include <QtTest>

#include "testserver.h"

namespace {

constexpr QFileDevice::Permissions AllModeBits =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
    | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
    | QFileDevice::ExeOther;
constexpr QFileDevice::Permissions OwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions OwnerFolder = OwnerFile | QFileDevice::ExeOwner;

QFileDevice::Permissions mode(const QString &path)
{
    return QFileInfo(path).permissions() & AllModeBits;
}

// Every folder and file under the server's data/ and DataBack/ (those that
// exist), and its key; fails the test at the first one others may read.
QStringList verifyOwnerOnly(const QString &root)
{
    QStringList seen;
    for (const QString &path : QStringList{root + QStringLiteral("/data"), root + QStringLiteral("/DataBack")}) {
        if (!QFileInfo::exists(path))
            continue;
        seen.append(path);
        QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            seen.append(it.next());
    }
    seen.append(root + QStringLiteral("/server.key"));
    for (const QString &path : std::as_const(seen)) {
        const QFileDevice::Permissions wanted = QFileInfo(path).isDir() ? OwnerFolder : OwnerFile;
        if (mode(path) != wanted)
            return {QStringLiteral("%1 has mode %2").arg(path).arg(int(mode(path)), 0, 16)};
    }
    return seen;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestDataFolder : public QObject
{
    Q_OBJECT

private slots:
    void filesAreTheServersAlone();
};

void TestDataFolder::filesAreTheServersAlone()
{
    TestServer server;
    QVERIFY(server.start());
    const QString backDir = server.root() + QStringLiteral("/DataBack");
    {
        auto client = server.connectToAccountSet();
        client->call(QStringLiteral("BackUp_Data"), {QStringLiteral("1")});
        client->call(QStringLiteral("Restore_Open"), {QStringLiteral("restore-pc1.bak")});
        client->call(QStringLiteral("Restore_Write"), {0, QByteArray("first chunk")});
        // Open databases (with their journals), the log, the backup copy and
        // the upload under way.
        const QStringList seen = verifyOwnerOnly(server.root());
        QVERIFY2(seen.size() > 3, qPrintable(seen.join(u'\n')));
        QCOMPARE(QDir(backDir).entryList(QDir::Files).size(), 2);
    }

    // What an older server or an operator left readable by all is the
    // server's alone after the next start.
    QCOMPARE(server.terminate(), 0);
    writeFile(backDir + QStringLiteral("/by-hand.bak"), "copied by hand");
    QStringList readable{backDir, backDir + QStringLiteral("/by-hand.bak"), backDir + QStringLiteral("/tvk_jxc1.mdb"),
                         server.root() + QStringLiteral("/server.key")};
    if (!TestServer::onPostgres())
        readable << server.dataFile(QStringLiteral("tvk_jxc1.mdb")) << server.dataFile(QStringLiteral("LogFile.mdb"));
    for (const QString &path : std::as_const(readable)) {
        const bool folder = QFileInfo(path).isDir();
        QVERIFY(QFile::setPermissions(path, (folder ? OwnerFolder : OwnerFile) | QFileDevice::ReadGroup
                                                | QFileDevice::ReadOther
                                                | (folder ? QFileDevice::ExeGroup | QFileDevice::ExeOther
                                                          : QFileDevice::Permissions())));
    }
    QVERIFY(server.start());
    const QStringList seen = verifyOwnerOnly(server.root());
    QVERIFY2(seen.size() > 3, qPrintable(seen.join(u'\n')));
    QVERIFY(seen.contains(backDir + QStringLiteral("/by-hand.bak")));
}

QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
