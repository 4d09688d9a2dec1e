#include "loginmemory.h"

#include "serverini.h"

RememberedLogin rememberedLogin()
{
    IniFile &ini = serverIni();
    RememberedLogin remembered;
    remembered.user = ini.value(QStringLiteral("user"), QStringLiteral("id"));
    remembered.password = ini.value(QStringLiteral("RememberPassword"), QStringLiteral("Password"));
    bool ok = false;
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
    ini.remove(QStringLiteral("RememberPassword"), QStringLiteral("Password"));
    if (keepPassword)
        ini.setValue(QStringLiteral("RememberPassword"), QStringLiteral("Password"), password);
}
