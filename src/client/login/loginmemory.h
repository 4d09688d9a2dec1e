#pragma once

#include <QString>

// What ServerIP.ini remembers of the last successful login.
struct RememberedLogin
{
    QString user;
    QString password;     // empty unless the user asked to remember it
    int accountSet = 0;   // position in the account-set list; may be out of range
};

RememberedLogin rememberedLogin();
void rememberLogin(const QString &user, int accountSet, const QString &password, bool keepPassword);
