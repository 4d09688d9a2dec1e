// Encrypted connections: the server's certificate, and who may speak plain.
#include <QtTest>

#include <QFile>

#include "certificatefingerprint.h"
#include "rawclient.h"
#include "testserver.h"

// Registers the enum as a metatype so that QTest data columns and QFETCH can carry
// RawClient::Transport values.
Q_DECLARE_METATYPE(RawClient::Transport)

class TestTransport : public QObject
{
    Q_OBJECT

private slots:
    void plainClientsOnlyWhereAllowed_data();
    void plainClientsOnlyWhereAllowed();
    void certificateIsMadeOnceAndKept();
    void siteCertificate_data();
    void siteCertificate();
};

// The rows cross the --allow-plain flag with the client's transport. Only a plain client against a
// server started without the flag expects a refusal, and TLS is served either way.
void TestTransport::plainClientsOnlyWhereAllowed_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<RawClient::Transport>("transport");
    QTest::addColumn<bool>("served");
    QTest::newRow("encrypted") << QStringList() << RawClient::Transport::Tls << true;
    QTest::newRow("plain refused") << QStringList() << RawClient::Transport::Plain << false;
    QTest::newRow("plain allowed") << QStringList{"--allow-plain"} << RawClient::Transport::Plain << true;
    QTest::newRow("encrypted where plain is allowed") << QStringList{"--allow-plain"} << RawClient::Transport::Tls << true;
}

void TestTransport::plainClientsOnlyWhereAllowed()
{
    QFETCH(QStringList, arguments);
    QFETCH(RawClient::Transport, transport);
    QFETCH(bool, served);
    TestServer server;
    QVERIFY(server.start(arguments));
    RawClient client(server.port(), transport);
    // The greeting names object assetserver.FWQ at version 1. The same greeting is sent in every
    // row, so the reply depends only on the transport.
    client.send(QCborMap{{QStringLiteral("op"), QStringLiteral("hello")},
                         {QStringLiteral("object"), QStringLiteral("assetserver.FWQ")},
                         {QStringLiteral("version"), 1}});
    const QCborMap reply = client.reply();
    QCOMPARE(reply.value(QStringLiteral("ok")).toBool(), served);
    // A served client must also sign in, so acceptance is checked beyond the greeting's reply.
    if (served) {
        QVERIFY(client.signIn());
        return;
    }
    // A refused plain client gets this exact error text, and then the server closes the
    // connection.
    QCOMPARE(reply.value(QStringLiteral("error")).toString(), QStringLiteral("服务器只接受加密连接，请升级客户端程序"));
    QVERIFY(client.closedByServer());
}

void TestTransport::certificateIsMadeOnceAndKept()
{
    TestServer server;
    QVERIFY(server.start());
    // The fingerprint the server reports at start must not be empty, and a connecting client must
    // be shown the same one.
    const QString logged = server.certificateFingerprint();
    QVERIFY(!logged.isEmpty());
    // Only the server's own account reads its key.
    QCOMPARE(QFile::permissions(server.root() + QStringLiteral("/server.key")),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    auto client = server.connect();
    QCOMPARE(certificateFingerprint(client->peerCertificate()), logged);
    // Phones' browsers check the address against the alternative names only.
    const auto names = client->peerCertificate().subjectAlternativeNames();
    QVERIFY(names.values(QSsl::DnsEntry).contains(QStringLiteral("localhost")));
    QVERIFY(names.values(QSsl::IpAddressEntry).contains(QStringLiteral("127.0.0.1")));

    // The server must exit with code 0 and then start again. The fingerprint is the same before
    // and after, so the stored certificate and key are reused rather than made anew.
    QCOMPARE(server.terminate(), 0);
    QVERIFY(server.start());
    QCOMPARE(server.certificateFingerprint(), logged);
    QCOMPARE(certificateFingerprint(server.connect()->peerCertificate()), logged);
}

// Each row names whose generated files to pass. "first" or "second" picks that server's root,
// "none" points at a file named missing, and an empty key name leaves --private-key off. An empty
// refusal means the start must succeed.
void TestTransport::siteCertificate_data()
{
    QTest::addColumn<QString>("certificateOf");
    QTest::addColumn<QString>("keyOf");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("a matching pair") << "first" << "first" << QString();
    QTest::newRow("a key of another certificate") << "first" << "second" << "does not belong to the certificate";
    QTest::newRow("no key") << "first" << QString() << "--certificate and --private-key go together";
    QTest::newRow("no such file") << "none" << "first" << "cannot read";
}

void TestTransport::siteCertificate()
{
    QFETCH(QString, certificateOf);
    QFETCH(QString, keyOf);
    QFETCH(QString, refusal);
    // Two servers make two certificates to choose from.
    TestServer first, second;
    QVERIFY(first.start());
    QVERIFY(second.start());
    // Maps a row's name to a path. For example, "first" with "server.crt" gives first.root() +
    // "/server.crt", and "second" with "server.key" gives second.root() + "/server.key". "none"
    // gives first's root + "/missing", and an empty name gives an empty string.
    const auto file = [&](const QString &of, const char *name) {
        const TestServer &owner = of == u"second" ? second : first;
        return of.isEmpty() ? QString() : owner.root() + u'/' + (of == u"none" ? QStringLiteral("missing") : QString::fromLatin1(name));
    };
    QStringList arguments{QStringLiteral("--certificate"), file(certificateOf, "server.crt")};
    if (!keyOf.isEmpty())
        arguments << QStringLiteral("--private-key") << file(keyOf, "server.key");

    TestServer site;
    // When a refusal is expected, the start must fail and the output must contain that text. The
    // full output is printed if it does not.
    if (!refusal.isEmpty()) {
        QVERIFY(!site.start(arguments));
        QVERIFY2(site.output().contains(refusal), qPrintable(site.output()));
        return;
    }
    QVERIFY(site.start(arguments));
    // With the matching pair, the client must be shown the first server's certificate.
    QCOMPARE(certificateFingerprint(site.connect()->peerCertificate()), first.certificateFingerprint());
    // The site's own pair is used, none made.
    QVERIFY(!QFile::exists(site.root() + QStringLiteral("/server.crt")));
}

QTEST_GUILESS_MAIN(TestTransport)
#include "tst_transport.moc"
