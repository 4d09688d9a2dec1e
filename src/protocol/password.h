#pragma once

#include <QString>

// One-way, deterministic encoding of a user's password as stored in YH.YHMM.
// Deterministic so that SQL can compare stored and typed passwords directly.
QString encodePassword(const QString &password);
