#pragma once

#include <QString>

#include "inifile.h"

class QSslCertificate;
class RemoteClient;

// The certificates this workstation trusts, one per server: the first one
// a server presents is kept (ServerCert.ini beside ServerIP.ini) and any
// other refused until someone forgets it in 数据库连接设置.
class CertificatePins
{
public:
    explicit CertificatePins(const QString &file);
    // The pins beside the client's settings file.
    static CertificatePins ofThisWorkstation();

    // The trusted certificate's fingerprint; empty when none is kept yet.
    QString pinned(const QString &host, quint16 port) const;
    void forget(const QString &host, quint16 port);
    // Keeps the certificate when none is kept for the server; throws
    // CertificateChanged naming both fingerprints when another one is.
    void check(const QString &host, quint16 port, const QSslCertificate &certificate);

private:
    static QString key(const QString &host, quint16 port);

    IniFile m_file;
};

// Connects to a server of the site, trusting only its pinned certificate.
void connectToSiteServer(RemoteClient &client, const QString &host, quint16 port);
