#pragma once

#include <QString>

// How YH.YHMM holds a password: "pbkdf2-sha256$<rounds>$<salt>$<key>" with a
// random salt per password (base64), so the cost can be raised later and
// one precomputed table does not serve every site. Only the server makes and
// checks these texts; clients never see them.
inline constexpr int DefaultPasswordRounds = 600000;

// A new stored text for `password` with a fresh salt.
QString encodePassword(const QString &password, int rounds = DefaultPasswordRounds);

// Whether `password` matches `stored`, in the current form or the older
// unsalted 64-hex-digit one.
bool checkPassword(const QString &password, const QString &stored);

// As checkPassword, but always costs at least a derivation of `rounds`: a
// `stored` text holding no password (a name nobody has, a user without a
// password) or a cheaper form (the older one, fewer rounds) is made up to
// it, so the time of a refusal does not tell names apart.
bool checkPasswordEvenly(const QString &password, const QString &stored, int rounds);

// True when `stored` should be replaced at the next successful sign-in: the
// older form, or fewer rounds than the server now uses.
bool passwordNeedsUpgrade(const QString &stored, int rounds);

// The older form (fixed salt, 4,096 rounds), still accepted at sign-in.
QString legacyPasswordHash(const QString &password);
