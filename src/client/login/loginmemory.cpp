/*
 * Keeps the last login in the user's ServerIP.ini and holds the steps that login and user switch
 * share: listing account sets, signing in and reading the user row, and copying that row into the
 * login values.
 */
#include "loginmemory.h"

#include <QComboBox>

#include "clientdataset.h"
#include "loginvalues.h"
#include "remoteclient.h"
#include "rights.h"
#include "serverini.h"
#include "sessionsignin.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"

RememberedLogin rememberedLogin()
{
    IniFile &ini = serverIni();
    RememberedLogin remembered;
    remembered.user = ini.value(QStringLiteral("user"), QStringLiteral("id"));
    remembered.password = ini.value(QStringLiteral("RememberPassword"), QStringLiteral("Password"));
    bool ok = false;
    // A missing key reads as "0", the first set. Text that is not a number, such as "x", becomes
    // -1, which the login dialog treats as no set chosen.
    remembered.accountSet = ini.value(QStringLiteral("data"), QStringLiteral("id"), QStringLiteral("0")).toInt(&ok);
    if (!ok)
        remembered.accountSet = -1;
    return remembered;
}

void rememberLogin(const QString &user, int accountSet, const QString &password, bool keepPassword)
{
    IniFile &ini = serverIni();
    ini.remove(QStringLiteral("user"), QStringLiteral("id"));
    ini.setValue(QStringLiteral("user"), QStringLiteral("id"), user);
    ini.remove(QStringLiteral("data"), QStringLiteral("id"));
    ini.setValue(QStringLiteral("data"), QStringLiteral("id"), QString::number(accountSet));
    // Each key is removed before it is set, and the password is always removed, so unticking the
    // option drops a password kept earlier.
    ini.remove(QStringLiteral("RememberPassword"), QStringLiteral("Password"));
    if (keepPassword)
        ini.setValue(QStringLiteral("RememberPassword"), QStringLiteral("Password"), password);
}

void listAccountSets(ClientDataSet &accountSets, QComboBox *list)
{
    list->clear();
    for (accountSets.first(); !accountSets.eof(); accountSets.next())
        list->addItem(accountSets.text(QStringLiteral("ZTBH")) + u'.' + accountSets.text(QStringLiteral("ZTMC")));
}

bool signInAndReadUser(ClientDataSet &user, const QString &accountSet, const QString &name, const QString &password)
{
    RemoteClient &connection = dataModule().SocketConnection1;
    if (!signIn(connection, {accountSet, name, password}))
        return false;
    // The server says which user code it signed in only after it accepts the sign-in, and only
    // that user's row is read. The password is kept only on success.
    const qint64 code = connection.call(QStringLiteral("SignedInUser")).toInteger();
    OpenSql(user, QStringLiteral("select * FROM YH where YHCODE = %1").arg(code));
    loginValues().CurPassword = password;
    return true;
}

void takeUser(const ClientDataSet &user, const QString &accountSetEntry)
{
    LoginValues &login = loginValues();
    login.CurUserName = user.text(QStringLiteral("YHMC"));
    login.CurUserCode = user.text(QStringLiteral("YHCODE"));
    login.CurUserRights = padRights(user.text(QStringLiteral("YHQX")), login.CurUserName);
    login.CurZtText = accountSetEntry;
}
