#pragma once

#include <QString>

class RemoteClient;

// Who a connection signs in as: the server checks the password and from
// then on the connection acts as that user in that account set.
struct Credentials
{
    QString accountSet;
    QString user;
    QString password;
};

// Signs `connection` in; false when the server refuses the name or password.
bool signIn(RemoteClient &connection, const Credentials &credentials);

// The signed-in user's, for a further connection of this client (a screen
// that works on a connection of its own).
Credentials currentCredentials();
// Signs a further connection in as the current user; throws RemoteError
// when the server refuses.
void signInAsCurrentUser(RemoteClient &connection, const Credentials &credentials = currentCredentials());
