#include "password.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>

namespace {
// Fixed salt: every installation must encode the same password the same way,
// because account-set files are copied between sites by backup and restore.
constexpr char Salt[] = "Varnel.assets.YHMM.v1";
constexpr int Iterations = 4096;
constexpr int KeyLength = 32;
}

QString encodePassword(const QString &password)
{
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, password.toUtf8(), QByteArray(Salt), Iterations, KeyLength);
    return QString::fromLatin1(key.toHex());
}
