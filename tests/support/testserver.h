#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "remoteclient.h"

// The message a request failed with ("(empty message)" when it had none),
// empty when it succeeded.
QString remoteError(const std::function<void()> &action);
// The keys of table DH in the client's account set, in order (tests write
// their marker rows there).
QStringList dhKeys(RemoteClient &client);

// A real assetserver on a free loopback port with a temporary root folder.
class TestServer
{
public:
    TestServer();
    ~TestServer();

    // The assetserver program the tests run.
    static QString program();

    // Starts (or restarts) the server on the same root; false on failure.
    // An orderly shutdown waits no time unless the arguments give
    // --shutdown-wait.
    bool start(const QStringList &extraArguments = {});
    // Ends the server the way a crash would.
    void kill();
    // Asks the server to end (SIGTERM) and waits; returns its exit code.
    int terminate();
    // Sends a signal and returns at once.
    void sendSignal(int number);
    // Waits for the server to end by itself; false when it is still running.
    bool waitForExit(int timeoutMs);
    // Reads the server's log until it holds `text`; false when it never does.
    bool waitForOutput(const QString &text, int timeoutMs = 20000);
    // Starts the server under this descriptor limit (soft and hard); 0: the
    // test's own.
    void setDescriptorLimit(int limit) { m_descriptorLimit = limit; }

    quint16 port() const { return m_port; }
    // The notification channel's port, from the log.
    quint16 notifyPort() const { return m_notifyPort; }
    QString root() const { return m_root.path(); }
    QString dataFile(const QString &name) const { return root() + QStringLiteral("/data/") + name; }
    // The PostgreSQL database this server keeps its data in (--database),
    // empty when it uses the SQLite files under root()/data.
    QString databaseUrl() const { return m_databaseUrl; }
    // Whether the tests run against PostgreSQL (ASSET_TEST_POSTGRESQL names
    // the file holding the throw-away cluster's URL).
    static bool onPostgres();
    // Before start(): keep the data in this PostgreSQL database (another
    // server's databaseUrl() shares it), or in SQLite files when empty.
    void setDatabaseUrl(const QString &url) { m_databaseUrl = url; }
    // Whether the store holds database `number` (0 the master, 1-10 the
    // account sets, -1 the log), whichever backend keeps it.
    bool hasDatabase(int number) const;
    // Runs `sql` as the database's owner, past every rule for client
    // statements: through the storage layer on the SQLite file, or on
    // PostgreSQL in the schema of database `number`; false when it fails.
    bool runAsOwner(int number, const QString &sql) const;
    QString output() const { return m_output; }
    // The fingerprint of the certificate the server presents, from its log.
    QString certificateFingerprint() const;
    QProcess &process() { return m_process; }
    // A figure of the server process's /proc status ("VmRSS" and "VmHWM"
    // in KiB, "Threads"); -1 when it cannot be read.
    qint64 processStatus(const QByteArray &field) const;

    // A connected client, greeted; logged in to nothing yet.
    std::unique_ptr<RemoteClient> connect(int timeoutMs = 20000) const;
    // A connected client signed in as admin (default password) to account
    // set `number`.
    std::unique_ptr<RemoteClient> connectToAccountSet(const QString &number = QStringLiteral("1")) const;
    static void signInAsAdmin(RemoteClient &client, const QString &number = QStringLiteral("1"));
    // The servers of the tests hash new passwords with this few rounds.
    static constexpr int TestPasswordRounds = 1000;

private:
    QTemporaryDir m_root;
    QProcess m_process;
    QString m_output;
    quint16 m_port = 0;
    quint16 m_notifyPort = 0;
    int m_descriptorLimit = 0;
    QString m_databaseUrl;
};
