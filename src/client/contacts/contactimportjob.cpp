#include "contactimportjob.h"

#include "remoteclient.h"
#include "remoteerror.h"

ContactImportJob::ContactImportJob(const QString &host, quint16 port, const QString &accountSet,
                                   ResultSet sheet)
    : m_host(host), m_port(port), m_accountSet(accountSet), m_sheet(std::move(sheet))
{
}

ContactImportResult ContactImportJob::run() const
{
    RemoteClient connection;
    try {
        connection.connectToServer(m_host, m_port);
        connection.call(QStringLiteral("SetZT"), {m_accountSet});
    } catch (const RemoteError &) {
        return {QString(), QStringLiteral("无法连接服务器，档案导入中止！")};
    }
    ContactImporter importer(connection);
    return importer.run(m_sheet);
}
