/*
 * Signs a RemoteClient in with a set of credentials through the server's "SignIn" call. By default
 * it uses the credentials of the user already logged in, and it turns a refusal into a
 * RemoteError.
 */
#include "sessionsignin.h"

#include "loginvalues.h"
#include "remoteclient.h"
#include "remoteerror.h"

bool signIn(RemoteClient &connection, const Credentials &credentials)
{
    // The arguments go in the order account set, user, password; the reply is read as a boolean.
    return connection.call(QStringLiteral("SignIn"), {credentials.accountSet, credentials.user, credentials.password}).toBool();
}

Credentials currentCredentials()
{
    const LoginValues &login = loginValues();
    return {login.CurZtNo, login.CurUserName, login.CurPassword};
}

void signInAsCurrentUser(RemoteClient &connection, const Credentials &credentials)
{
    if (!signIn(connection, credentials))
        throw RemoteError(QStringLiteral("用户名或密码有误，请确认！"));
}
