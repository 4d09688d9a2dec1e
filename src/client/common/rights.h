#pragma once

#include <QString>

class QWidget;

inline constexpr int RightsLength = 110;

// The rights string as kept after login: padded to 110 characters with "1"
// for the user admin (any letter case) and "0" for everyone else.
QString padRights(const QString &rights, const QString &userName);

// Whether the current user holds right `position` (counting from 1):
// "1" and "2" both grant, a position beyond the string does not.
bool hasRight(int position);

// True (after telling the user) when the current user lacks right `position`
// (counting from 1); "1" and "2" both grant.
bool NoRight(int position, QWidget *parent = nullptr);
