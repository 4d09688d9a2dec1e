#include "serverini.h"

#include <QCoreApplication>

#include <memory>

#include "loginvalues.h"

namespace {
std::unique_ptr<IniFile> g_ini;
}

IniFile &serverIni()
{
    if (!g_ini)
        g_ini = std::make_unique<IniFile>(QCoreApplication::applicationDirPath() + QStringLiteral("/ServerIP.ini"));
    return *g_ini;
}

void setServerIniPath(const QString &path)
{
    g_ini = std::make_unique<IniFile>(path);
}

namespace {
quint16 portSetting(const QString &key, quint16 fallback)
{
    bool ok = false;
    const uint port = serverIni().value(QStringLiteral("server"), key).toUInt(&ok);
    return ok && port > 0 && port <= 65535 ? quint16(port) : fallback;
}
} // namespace

QString serverHost()
{
    const LoginValues &login = loginValues();
    QString host = (login.ServerAddress.isEmpty() ? login.ServerComputer : login.ServerAddress).trimmed();
    if (!host.isEmpty())
        return host;
    const QString address = serverIni().value(QStringLiteral("server"), QStringLiteral("IP")).trimmed();
    return address.isEmpty() ? serverIni().value(QStringLiteral("server"), QStringLiteral("computer")).trimmed() : address;
}

quint16 serverPort()
{
    return portSetting(QStringLiteral("port"), DefaultServerPort);
}

quint16 notifyPort()
{
    return portSetting(QStringLiteral("notifyport"), DefaultNotifyPort);
}
