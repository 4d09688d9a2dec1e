/*
 * Runs the assetserver program as a child process and reaches its storage. start builds the
 * command line (loopback, system-chosen ports, test defaults unless overridden) and reads the
 * merged output until the listening line gives the port. Every later wait appends to that same
 * buffer, which certificateFingerprint and waitForOutput search. With ASSET_TEST_POSTGRESQL set,
 * each server gets a new database URL; otherwise account sets are files. hasDatabase and
 * runAsOwner use the storage directly, and connect and connectToAccountSet return RemoteClients.
 */
#include "testserver.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QRegularExpression>

#include "database.h"
#include "remoteerror.h"

#include <csignal>

#include <sys/resource.h>

#include <libpq-fe.h>

QString TestServer::program()
{
    // ASSETSERVER overrides the path built in as ASSETSERVER_PATH.
    const QByteArray fromEnvironment = qgetenv("ASSETSERVER");
    return fromEnvironment.isEmpty() ? QStringLiteral(ASSETSERVER_PATH) : QString::fromLocal8Bit(fromEnvironment);
}

bool TestServer::onPostgres()
{
    // The value names a file holding the cluster URL, read in the constructor.
    return !qEnvironmentVariableIsEmpty("ASSET_TEST_POSTGRESQL");
}

bool TestServer::hasDatabase(int number) const
{
    // Account set 3 is tvk_jxc3.mdb; a negative number means LogFile.mdb.
    if (m_databaseUrl.isEmpty()) {
        return QFileInfo::exists(dataFile(number < 0 ? QStringLiteral("LogFile.mdb")
                                                     : QStringLiteral("tvk_jxc%1.mdb").arg(number)));
    }
    // True only when the parameterised query succeeds and returns a row.
    PGconn *connection = PQconnectdb(m_databaseUrl.toUtf8().constData());
    const QByteArray text = QByteArray::number(number);
    const char *values[] = {text.constData()};
    PGresult *result = PQexecParams(connection, "select 1 from public.asset_store where number = $1", 1, nullptr,
                                    values, nullptr, nullptr, 0);
    const bool found = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0;
    PQclear(result);
    PQfinish(connection);
    return found;
}

QString remoteError(const std::function<void()> &action)
{
    try {
        action();
    } catch (const RemoteError &error) {
        // An empty message gets a placeholder, so a thrown error never looks like none; other
        // exceptions pass through.
        return error.message().isEmpty() ? QStringLiteral("(empty message)") : error.message();
    }
    return {};
}

QStringList dhKeys(RemoteClient &client)
{
    QStringList names;
    const QString sql = QStringLiteral("select tableName from DH order by tableName");
    // Each row's first column, in table-name order.
    for (const QVariantList &row : client.open(QStringLiteral("DataSetProvider1"), sql).rows)
        names << row.first().toString();
    return names;
}

qint64 TestServer::processStatus(const QByteArray &field) const
{
    // Reads /proc/<pid>/status; "VmRSS:   1234 kB" gives 1234, and a missing file or field gives
    // -1.
    QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = field + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

bool TestServer::runAsOwner(int number, const QString &sql) const
{
    if (m_databaseUrl.isEmpty()) {
        const QString file = number < 0 ? QStringLiteral("LogFile.mdb") : QStringLiteral("tvk_jxc%1.mdb").arg(number);
        try {
            // The script runs against the file directly; a DatabaseError gives false.
            storage::openDatabase(dataFile(file), storage::OpenMode::Existing)->executeScript(sql);
        } catch (const storage::DatabaseError &) {
            return false;
        }
        return true;
    }
    PGconn *connection = PQconnectdb(m_databaseUrl.toUtf8().constData());
    const QByteArray text = QByteArray::number(number);
    const char *values[] = {text.constData()};
    // Exactly one schema row is needed; otherwise nothing runs and the result is false.
    PGresult *schema = PQexecParams(connection, "select schema_name from public.asset_store where number = $1", 1,
                                    nullptr, values, nullptr, nullptr, 0);
    bool done = false;
    if (PQresultStatus(schema) == PGRES_TUPLES_OK && PQntuples(schema) == 1) {
        // The account set's schema comes first on the search path, so unqualified names in sql
        // resolve there, then in public.
        const QByteArray script = "set search_path = \"" + QByteArray(PQgetvalue(schema, 0, 0)) + "\", public; "
                                  + sql.toUtf8();
        PGresult *result = PQexec(connection, script.constData());
        // A command or a query both count as done.
        done = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
        PQclear(result);
    }
    PQclear(schema);
    PQfinish(connection);
    return done;
}

TestServer::TestServer()
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    if (onPostgres()) {
        // A fresh database of the fixture's cluster for each server.
        QFile file(qEnvironmentVariable("ASSET_TEST_POSTGRESQL"));
        // "/t" plus a new 32-hex id gives each server its own database; an unreadable file leaves
        // the URL empty, and files are used.
        if (file.open(QIODevice::ReadOnly)) {
            m_databaseUrl = QString::fromUtf8(file.readAll()).trimmed() + QStringLiteral("/t")
                            + QUuid::createUuid().toString(QUuid::Id128);
        }
    }
}

TestServer::~TestServer()
{
    // A server still running is terminated, and killed if it does not stop in time.
    if (m_process.state() != QProcess::NotRunning)
        terminate();
}

bool TestServer::start(const QStringList &extraArguments)
{
    // Cleared so a restart sees only the new process's output and ports.
    m_output.clear();
    m_port = 0;
    m_notifyPort = 0;
    QStringList arguments{QStringLiteral("--root"), root(),
                          QStringLiteral("--port"), QStringLiteral("0"),
                          QStringLiteral("--listen"), QStringLiteral("127.0.0.1"),
                          QStringLiteral("--notify-port"), QStringLiteral("0"),
                          QStringLiteral("--headless")};
    // Tests that stop a server with clients checked in must not sit out the
    // clients' 60 seconds.
    if (!extraArguments.contains(QStringLiteral("--shutdown-wait")))
        arguments << QStringLiteral("--shutdown-wait") << QStringLiteral("0");
    // Full-strength password hashing would cost half a second per sign-in.
    if (!extraArguments.contains(QStringLiteral("--password-rounds")))
        arguments << QStringLiteral("--password-rounds") << QString::number(TestPasswordRounds);
    // A --database among the extra arguments is left to the test.
    if (!m_databaseUrl.isEmpty() && !extraArguments.contains(QStringLiteral("--database")))
        arguments << QStringLiteral("--database") << m_databaseUrl;
    const int descriptorLimit = m_descriptorLimit;
    // The modifier runs in the child before the program starts, so a positive limit applies only
    // to the server; the limit is copied into the lambda.
    m_process.setChildProcessModifier([descriptorLimit] {
        if (descriptorLimit > 0) {
            const rlimit limit{rlim_t(descriptorLimit), rlim_t(descriptorLimit)};
            setrlimit(RLIMIT_NOFILE, &limit);
        }
    });
    m_process.start(program(), arguments + extraArguments);
    if (!m_process.waitForStarted(10000))
        return false;
    static const QRegularExpression listening(QStringLiteral(R"(listening on [^\s:]+:(\d+))"));
    static const QRegularExpression notification(QStringLiteral(R"(notification channel on [^\s:]+:(\d+))"));
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        // A failed wait ends the loop only once the process has exited; otherwise it retries until
        // the deadline.
        if (!m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))
            && m_process.state() == QProcess::NotRunning)
            break;
        m_output += QString::fromUtf8(m_process.readAll());
        // The whole buffer is matched each time, so a line split across reads is still found; the
        // notification port is 0 if its line has not appeared.
        const QRegularExpressionMatch match = listening.match(m_output);
        if (match.hasMatch()) {
            m_port = quint16(match.captured(1).toUInt());
            m_notifyPort = quint16(notification.match(m_output).captured(1).toUInt());
            return true;
        }
    }
    // Whatever the process wrote goes into the warning.
    m_output += QString::fromUtf8(m_process.readAll());
    qWarning().noquote() << "assetserver did not start:" << m_output;
    return false;
}

QString TestServer::certificateFingerprint() const
{
    // Empty when the fingerprint was not logged.
    static const QRegularExpression logged(QStringLiteral(R"(TLS certificate SHA-256 fingerprint (\S+))"));
    return logged.match(m_output).captured(1);
}

void TestServer::kill()
{
    m_process.kill();
    m_process.waitForFinished(10000);
}

int TestServer::terminate()
{
    m_process.terminate();
    // Up to 20 seconds for a graceful exit; otherwise killed, with -1 marking that.
    if (!m_process.waitForFinished(20000)) {
        kill();
        return -1;
    }
    m_output += QString::fromUtf8(m_process.readAll());
    return m_process.exitCode();
}

void TestServer::sendSignal(int number)
{
    if (m_process.state() == QProcess::Running)
        ::kill(pid_t(m_process.processId()), number);
}

bool TestServer::waitForExit(int timeoutMs)
{
    // Output is collected even if it had already stopped, so the last lines are searchable.
    const bool ended = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
    m_output += QString::fromUtf8(m_process.readAll());
    return ended;
}

bool TestServer::waitForOutput(const QString &text, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    m_output += QString::fromUtf8(m_process.readAll());
    // Text already printed returns at once.
    while (!m_output.contains(text) && !deadline.hasExpired()) {
        if (!m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))
            && m_process.state() == QProcess::NotRunning)
            break;
        m_output += QString::fromUtf8(m_process.readAll());
    }
    return m_output.contains(text);
}

std::unique_ptr<RemoteClient> TestServer::connect(int timeoutMs) const
{
    // Connected but not signed in.
    auto client = std::make_unique<RemoteClient>(timeoutMs);
    client->connectToServer(QStringLiteral("127.0.0.1"), m_port);
    return client;
}

std::unique_ptr<RemoteClient> TestServer::connectToAccountSet(const QString &number) const
{
    auto client = connect();
    // A refused sign-in throws RemoteError, so a returned client is signed in.
    signInAsAdmin(*client, number);
    return client;
}

void TestServer::signInAsAdmin(RemoteClient &client, const QString &number)
{
    if (!client.call(QStringLiteral("SignIn"), {number, QStringLiteral("admin"), QStringLiteral("407259")}).toBool())
        throw RemoteError(QStringLiteral("admin could not sign in to account set %1").arg(number));
}
