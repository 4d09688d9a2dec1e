/*
 * Turns a certificate's SHA-256 digest into colon-joined upper-case hex text.
 */
#include "certificatefingerprint.h"

#include <QSslCertificate>

QString certificateFingerprint(const QSslCertificate &certificate)
{
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
}
