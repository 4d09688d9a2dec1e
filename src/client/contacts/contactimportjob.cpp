/*
 * Runs one contact import on a connection that it opens and signs in itself, and releases that
 * connection when run() returns.
 */
#include "contactimportjob.h"

#include "certificatepins.h"
#include "remoteclient.h"
#include "remoteerror.h"
#include "sessionsignin.h"

ContactImportJob::ContactImportJob(const QString &host, quint16 port, Credentials credentials,
                                   ResultSet sheet)
    : m_host(host), m_port(port), m_credentials(std::move(credentials)), m_sheet(std::move(sheet))
{
}

ContactImportResult ContactImportJob::run() const
{
    RemoteClient connection;
    try {
        connectToSiteServer(connection, m_host, m_port);
        signInAsCurrentUser(connection, m_credentials);
    } catch (const RemoteError &) {
        // A failure to connect or sign in gives only a result text, with no stop message, and
        // nothing is imported.
        return {QString(), QStringLiteral("无法连接服务器，档案导入中止！")};
    }
    ContactImporter importer(connection);
    return importer.run(m_sheet);
}
