#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>

#include <optional>

// What the server presents to clients: the site's own certificate and key
// when the command line names them, otherwise the pair kept in the root
// folder, made at the first start.
class ServerCertificate
{
public:
    static QString defaultCertificateFile(const QString &root);
    static QString defaultKeyFile(const QString &root);

    // Loads the pair, making the default one first when neither of its files
    // exists. Empty file names mean the default pair. On failure returns
    // nothing, with why in *error.
    static std::optional<ServerCertificate> load(const QString &root, const QString &certificateFile,
                                                 const QString &keyFile, QString *error);

    // The settings of every encrypted session.
    QSslConfiguration serverConfiguration() const;
    const QSslCertificate &certificate() const { return m_chain.first(); }
    // True when load() made the pair.
    bool created() const { return m_created; }

private:
    static bool create(const QString &certificateFile, const QString &keyFile, QString *error);

    QList<QSslCertificate> m_chain;
    QSslKey m_key;
    bool m_created = false;
};
