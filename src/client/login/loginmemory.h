#pragma once

#include <QString>

class ClientDataSet;
class QComboBox;

// What ServerIP.ini remembers of the last successful login.
struct RememberedLogin
{
    QString user;
    QString password;     // empty unless the user asked to remember it
    int accountSet = 0;   // position in the account-set list; may be out of range
};

RememberedLogin rememberedLogin();
void rememberLogin(const QString &user, int accountSet, const QString &password, bool keepPassword);

// The steps the login and the user switch share.
// Lists the account sets of a ZT result as "number.name".
void listAccountSets(ClientDataSet &accountSets, QComboBox *list);
// Signs the main connection in (the password as typed: no trimming) and
// reads the signed-in user's YH row into `user`; false when the server
// refuses the name or password.
bool signInAndReadUser(ClientDataSet &user, const QString &accountSet, const QString &name, const QString &password);
// Takes the user of the current row as the logged-in one.
void takeUser(const ClientDataSet &user, const QString &accountSetEntry);
