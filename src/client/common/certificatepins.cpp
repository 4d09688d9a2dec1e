/*
 * Keeps one certificate fingerprint per server in an ini file beside the client's server settings
 * and checks each presented certificate against it. The first certificate seen for a host and port
 * is stored, a matching one passes, and any other throws CertificateChanged naming both
 * fingerprints. Reads and writes of the file go through one process-wide mutex, so connections on
 * different threads cannot both store a first pin. connectToSiteServer installs the check before
 * connecting.
 */
#include "certificatepins.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSslCertificate>

#include "certificatefingerprint.h"
#include "remoteclient.h"
#include "remoteerror.h"
#include "serverini.h"

namespace {

const QString Section = QStringLiteral("certificates");
// Connections of other threads (a background import) check pins too.
QMutex g_fileLock;

} // namespace

CertificatePins::CertificatePins(const QString &file)
    : m_file(file)
{
}

CertificatePins CertificatePins::ofThisWorkstation()
{
    return CertificatePins(QFileInfo(serverIni().path()).dir().filePath(QStringLiteral("ServerCert.ini")));
}

QString CertificatePins::key(const QString &host, quint16 port)
{
    // The host is trimmed and lower-cased, so "Server " and "server" on port 1433 share the key
    // "server|1433".
    return host.trimmed().toLower() + u'|' + QString::number(port);
}

QString CertificatePins::pinned(const QString &host, quint16 port) const
{
    const QMutexLocker lock(&g_fileLock);
    return m_file.value(Section, key(host, port));
}

void CertificatePins::forget(const QString &host, quint16 port)
{
    const QMutexLocker lock(&g_fileLock);
    m_file.remove(Section, key(host, port));
}

void CertificatePins::check(const QString &host, quint16 port, const QSslCertificate &certificate)
{
    const QString presented = certificateFingerprint(certificate);
    const QMutexLocker lock(&g_fileLock);
    const QString trusted = m_file.value(Section, key(host, port));
    if (trusted.isEmpty()) {
        m_file.setValue(Section, key(host, port), presented);
        return;
    }
    // Fingerprints are compared without regard to case.
    if (trusted.compare(presented, Qt::CaseInsensitive) == 0)
        return;
    throw CertificateChanged(QStringLiteral("服务器 %1 的证书与本机记录的不同，可能有人冒充服务器，连接已中止！\n"
                                            "记录的证书指纹：%2\n现在的证书指纹：%3\n"
                                            "若服务器确已更换证书，请在“数据库连接设置”中忘记原证书后再连接。")
                                 .arg(host, trusted, presented));
}

void connectToSiteServer(RemoteClient &client, const QString &host, quint16 port)
{
    client.setCertificateCheck([host, port](const QSslCertificate &certificate) {
        CertificatePins::ofThisWorkstation().check(host, port, certificate);
    });
    client.connectToServer(host, port);
}
