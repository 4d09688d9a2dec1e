#include "serverini.h"

#include <QCoreApplication>

#include <memory>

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

quint16 serverPort()
{
    bool ok = false;
    const uint port = serverIni().value(QStringLiteral("server"), QStringLiteral("port")).toUInt(&ok);
    return ok && port > 0 && port <= 65535 ? quint16(port) : DefaultServerPort;
}
