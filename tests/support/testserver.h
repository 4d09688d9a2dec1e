#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include "remoteclient.h"

// A real assetserver on a free loopback port with a temporary root folder.
class TestServer
{
public:
    TestServer();
    ~TestServer();

    // Starts (or restarts) the server on the same root; false on failure.
    bool start(const QStringList &extraArguments = {});
    // Ends the server the way a crash would.
    void kill();
    // Asks the server to end (SIGTERM) and waits; returns its exit code.
    int terminate();

    quint16 port() const { return m_port; }
    QString root() const { return m_root.path(); }
    QString dataFile(const QString &name) const { return root() + QStringLiteral("/data/") + name; }
    QString output() const { return m_output; }
    QProcess &process() { return m_process; }

    // A connected client, greeted; logged in to nothing yet.
    std::unique_ptr<RemoteClient> connect(int timeoutMs = 20000) const;
    // A connected client on account set `number` (SetZT done).
    std::unique_ptr<RemoteClient> connectToAccountSet(const QString &number = QStringLiteral("1")) const;

private:
    QTemporaryDir m_root;
    QProcess m_process;
    QString m_output;
    quint16 m_port = 0;
};
