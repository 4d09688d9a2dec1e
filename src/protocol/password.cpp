#include "password.h"

#include <QRandomGenerator>
#include <QStringList>

#include <openssl/evp.h>

#include <algorithm>
#include <new>
#include <optional>

namespace {

constexpr char Scheme[] = "pbkdf2-sha256";
constexpr int KeyLength = 32;
constexpr int SaltLength = 16;
// A stored text naming absurd rounds must not stall the server.
constexpr qint64 MaxRounds = 100000000;

// The older form's fixed salt and cost.
constexpr char LegacySalt[] = "Varnel.assets.YHMM.v1";
constexpr int LegacyRounds = 4096;

QByteArray derive(const QString &password, const QByteArray &salt, int rounds)
{
    // OpenSSL's rather than Qt's: the same key in a fifth of the time, so
    // sign-ins queue less (twenty phones at once) for the same rounds.
    const QByteArray utf8 = password.toUtf8();
    QByteArray key(KeyLength, Qt::Uninitialized);
    if (!PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                           int(salt.size()), rounds, EVP_sha256(), KeyLength, reinterpret_cast<unsigned char *>(key.data())))
        throw std::bad_alloc(); // its only failure: never a key stored or checked as empty
    return key;
}

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

struct Parsed
{
    int rounds = 0;
    QByteArray salt;
    QByteArray key;
};

std::optional<Parsed> parse(const QString &stored)
{
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts[0] != QLatin1String(Scheme))
        return std::nullopt;
    bool ok = false;
    const qint64 rounds = parts[1].toLongLong(&ok);
    if (!ok || rounds < 1 || rounds > MaxRounds)
        return std::nullopt;
    Parsed parsed{int(rounds), QByteArray::fromBase64(parts[2].toLatin1()), QByteArray::fromBase64(parts[3].toLatin1())};
    if (parsed.salt.isEmpty() || parsed.key.size() != KeyLength)
        return std::nullopt;
    return parsed;
}

bool isLegacy(const QString &stored)
{
    if (stored.size() != 2 * KeyLength)
        return false;
    for (const QChar c : stored) {
        if (!c.isDigit() && !(c >= u'a' && c <= u'f'))
            return false;
    }
    return true;
}

} // namespace

QString encodePassword(const QString &password, int rounds)
{
    QByteArray salt(SaltLength, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), SaltLength / 4);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(Scheme))
        .arg(rounds)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(derive(password, salt, rounds).toBase64()));
}

bool checkPassword(const QString &password, const QString &stored)
{
    if (const std::optional<Parsed> parsed = parse(stored))
        return sameBytes(derive(password, parsed->salt, parsed->rounds), parsed->key);
    if (isLegacy(stored))
        return sameBytes(legacyPasswordHash(password).toLatin1(), stored.toLatin1());
    return false;
}

bool checkPasswordEvenly(const QString &password, const QString &stored, int rounds)
{
    const std::optional<Parsed> parsed = parse(stored);
    const bool legacy = !parsed && isLegacy(stored);
    const bool matches = (parsed || legacy) && checkPassword(password, stored);
    // Cheaper stored forms (the older one, fewer rounds) are made up to the
    // server's rounds, so not even a site's unconverted users stand out.
    const qint64 spent = parsed ? parsed->rounds : legacy ? LegacyRounds : 0;
    if (spent < rounds) {
        static const QByteArray nothingSalt = QByteArrayLiteral("Varnel.assets.no-such-password");
        derive(password, nothingSalt, int(std::min<qint64>(rounds - spent, MaxRounds)));
    }
    return matches;
}

bool passwordNeedsUpgrade(const QString &stored, int rounds)
{
    const std::optional<Parsed> parsed = parse(stored);
    return !parsed || parsed->rounds < rounds;
}

QString legacyPasswordHash(const QString &password)
{
    return QString::fromLatin1(derive(password, QByteArray(LegacySalt), LegacyRounds).toHex());
}
