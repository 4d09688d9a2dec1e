#pragma once

#include <QString>

class QSslCertificate;

// How people compare certificates: the SHA-256 of the certificate as
// upper-case hex pairs joined by colons (as `openssl x509 -fingerprint
// -sha256` prints it).
QString certificateFingerprint(const QSslCertificate &certificate);
