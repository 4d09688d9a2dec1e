/*
 * Gives the server its TLS identity. load() reads a certificate chain and private key from the
 * files named on the command line or kept in the root folder. When neither default file exists, it
 * first calls create(), which makes a P-256 key and a self-signed certificate and writes both. The
 * loaded pair must pass three checks: the chain parses, the key parses, and OpenSSL confirms the
 * key belongs to the certificate. serverConfiguration() turns the pair into the settings of every
 * encrypted session; the anonymous-namespace helpers hold OpenSSL objects in unique_ptr so every
 * early return frees them.
 */
#include "servercertificate.h"

#include <QFile>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QSaveFile>
#include <QUrl>

#include <memory>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {

// Long enough that no site meets its end: clients trust the pin, not the dates.
constexpr long ValidDays = 100 * 365;

// Lets unique_ptr call the matching OpenSSL free function, so each alias below releases its object
// on any return path.
template <typename T, void (*Free)(T *)>
struct Freer
{
    void operator()(T *pointer) const { Free(pointer); }
};
using Key = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Freer<X509, X509_free>>;
using Memory = std::unique_ptr<BIO, Freer<BIO, BIO_free_all>>;
using Number = std::unique_ptr<BIGNUM, Freer<BIGNUM, BN_free>>;

QByteArray contents(BIO *bio)
{
    char *data = nullptr;
    // BIO_get_mem_data points data into the BIO's own buffer; building the QByteArray copies it
    // before the BIO is freed.
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, size);
}

bool setSubject(X509 *certificate)
{
    X509_NAME *name = X509_get_subject_name(certificate);
    // An X.509 common name is bounded to 64 characters, so a longer host name is cut rather than
    // making the entry fail.
    const QByteArray host = QHostInfo::localHostName().toUtf8().left(64);
    const auto add = [name](const char *field, const QByteArray &value) {
        return X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8,
                                          reinterpret_cast<const unsigned char *>(value.constData()),
                                          int(value.size()), -1, 0) == 1;
    };
    // Setting the issuer to the subject name makes the certificate self-issued; an empty host name
    // falls back to the fixed name for CN as well.
    return add("O", QByteArrayLiteral("assetserver")) && add("CN", host.isEmpty() ? QByteArrayLiteral("assetserver") : host)
        && X509_set_issuer_name(certificate, name) == 1;
}

// Browsers match the address a user typed against these names only (never
// the CN), so a phone that trusts the certificate still needs them.
QByteArray alternativeNames()
{
    // localhost is always listed; the host name goes in front only when it fits 64 characters,
    // converted by toAce to its ASCII form.
    QByteArrayList names{QByteArrayLiteral("DNS:localhost")};
    const QString host = QHostInfo::localHostName();
    if (!host.isEmpty() && host.size() <= 64)
        names.prepend("DNS:" + QUrl::toAce(host));
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        // IPv6 addresses with a scope id (link-local ones) are left out, since their text carries
        // a zone suffix that is no plain address.
        if (address.protocol() == QAbstractSocket::IPv4Protocol
            || (address.protocol() == QAbstractSocket::IPv6Protocol && address.scopeId().isEmpty()))
            names.append("IP:" + address.toString().toLatin1());
    }
    return names.join(',');
}

bool addAlternativeNames(X509 *certificate)
{
    X509V3_CTX context;
    // Issuer and subject are both this certificate, since it signs itself.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension =
        X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, alternativeNames().constData());
    // X509_add_ext keeps its own copy, so the extension is freed whether or not it was added.
    const bool added = extension && X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

// A self-signed certificate for `key`; null on failure.
Certificate selfSigned(EVP_PKEY *key)
{
    Certificate certificate(X509_new());
    Number serial(BN_new());
    // 127 random bits with no top bit forced keep the serial non-negative and within the 20-byte
    // limit for serials.
    if (!certificate || !serial || BN_rand(serial.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1
        || !BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate.get())))
        return {};
    // A day back, so a client whose clock is a little behind still agrees.
    const bool ok = X509_set_version(certificate.get(), 2) == 1
        && X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -24 * 3600)
        && X509_time_adj_ex(X509_getm_notAfter(certificate.get()), int(ValidDays), 0, nullptr)
        && X509_set_pubkey(certificate.get(), key) == 1 && setSubject(certificate.get())
        && addAlternativeNames(certificate.get()) && X509_sign(certificate.get(), key, EVP_sha256()) > 0;
    return ok ? std::move(certificate) : Certificate();
}

bool writeFile(const QString &path, const QByteArray &data, bool secret, QString *error)
{
    // QSaveFile writes a temporary file and renames it on commit, so a failed write leaves any
    // earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    // Only the server's own account may read its key.
    if (secret)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(data);
    if (!file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QByteArray readFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return {};
    }
    // An empty file reads as empty with *error untouched; load() then reports it through its parse
    // checks.
    return file.readAll();
}

QSslKey parseKey(const QByteArray &pem)
{
    // QSslKey needs the algorithm named, so each is tried in turn; an encrypted key parses under
    // none and comes back null.
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa, QSsl::Dsa}) {
        QSslKey key(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull())
            return key;
    }
    return {};
}

// Caught at the start rather than as every client's failed handshake.
bool keyMatches(const QByteArray &certificatePem, const QByteArray &keyPem)
{
    // BIO_new_mem_buf reads the arrays in place; both outlive the BIOs as parameters of this call.
    Memory certificateBio(BIO_new_mem_buf(certificatePem.constData(), int(certificatePem.size())));
    Memory keyBio(BIO_new_mem_buf(keyPem.constData(), int(keyPem.size())));
    if (!certificateBio || !keyBio)
        return false;
    Certificate certificate(PEM_read_bio_X509(certificateBio.get(), nullptr, nullptr, nullptr));
    Key key(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr));
    // X509_check_private_key compares the certificate's public key with the private key.
    return certificate && key && X509_check_private_key(certificate.get(), key.get()) == 1;
}

} // namespace

QString ServerCertificate::defaultCertificateFile(const QString &root)
{
    return root + QStringLiteral("/server.crt");
}

QString ServerCertificate::defaultKeyFile(const QString &root)
{
    return root + QStringLiteral("/server.key");
}

bool ServerCertificate::create(const QString &certificateFile, const QString &keyFile, QString *error)
{
    Key key(EVP_EC_gen("P-256"));
    Certificate certificate = key ? selfSigned(key.get()) : Certificate();
    Memory keyPem(BIO_new(BIO_s_mem()));
    Memory certificatePem(BIO_new(BIO_s_mem()));
    // A failed key generation leaves certificate null, so this one test covers it too.
    if (!certificate || !keyPem || !certificatePem
        || PEM_write_bio_PrivateKey(keyPem.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1
        || PEM_write_bio_X509(certificatePem.get(), certificate.get()) != 1) {
        *error = QStringLiteral("cannot make a TLS certificate");
        return false;
    }
    // The key first: a certificate without its key would stop the next start.
    return writeFile(keyFile, contents(keyPem.get()), true, error)
        && writeFile(certificateFile, contents(certificatePem.get()), false, error);
}

std::optional<ServerCertificate> ServerCertificate::load(const QString &root, const QString &certificateFile,
                                                         const QString &keyFile, QString *error)
{
    // Exactly one of the two names given is refused; both empty means the default pair.
    if (certificateFile.isEmpty() != keyFile.isEmpty()) {
        *error = QStringLiteral("--certificate and --private-key go together");
        return std::nullopt;
    }
    ServerCertificate loaded;
    const QString certificatePath = certificateFile.isEmpty() ? defaultCertificateFile(root) : certificateFile;
    const QString keyPath = keyFile.isEmpty() ? defaultKeyFile(root) : keyFile;
    // A pair is made only on the default paths and only when both files are missing; with one file
    // present, reading the other fails, so a half pair is never overwritten.
    if (certificateFile.isEmpty() && !QFile::exists(certificatePath) && !QFile::exists(keyPath)) {
        if (!create(certificatePath, keyPath, error))
            return std::nullopt;
        loaded.m_created = true;
    }
    const QByteArray certificatePem = readFile(certificatePath, error);
    // readFile sets *error only on failure, so empty contents with no error fall through to the
    // parse checks below.
    if (certificatePem.isEmpty() && !error->isEmpty())
        return std::nullopt;
    const QByteArray keyPem = readFile(keyPath, error);
    if (keyPem.isEmpty() && !error->isEmpty())
        return std::nullopt;
    // A file may hold the site certificate followed by intermediates; certificate() returns the
    // first as the server's own.
    loaded.m_chain = QSslCertificate::fromData(certificatePem, QSsl::Pem);
    if (loaded.m_chain.isEmpty() || loaded.m_chain.first().isNull()) {
        *error = QStringLiteral("%1 holds no certificate").arg(certificatePath);
        return std::nullopt;
    }
    loaded.m_key = parseKey(keyPem);
    if (loaded.m_key.isNull()) {
        *error = QStringLiteral("%1 holds no unencrypted private key").arg(keyPath);
        return std::nullopt;
    }
    if (!keyMatches(certificatePem, keyPem)) {
        *error = QStringLiteral("the key in %1 does not belong to the certificate in %2").arg(keyPath, certificatePath);
        return std::nullopt;
    }
    return loaded;
}

QSslConfiguration ServerCertificate::serverConfiguration() const
{
    // Starting from the default configuration keeps Qt's other defaults, such as ciphers, in
    // place.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(m_chain);
    configuration.setPrivateKey(m_key);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    // Clients are known by their sign-in, not by certificates.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}
