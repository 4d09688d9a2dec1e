#include "serverini.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <memory>

#include "loginvalues.h"

namespace {
std::unique_ptr<IniFile> g_ini;
}

IniFile &serverIni()
{
    if (!g_ini)
        g_ini = std::make_unique<IniFile>(defaultServerIniPath(QCoreApplication::applicationDirPath()));
    return *g_ini;
}

void setServerIniPath(const QString &path)
{
    g_ini = std::make_unique<IniFile>(path);
}

QString settingsFolder(const QString &programDir)
{
    if (QFileInfo(programDir).isWritable())
        return programDir;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString defaultServerIniPath(const QString &programDir)
{
    const QString beside = programDir + QStringLiteral("/ServerIP.ini");
    const QString folder = settingsFolder(programDir);
    if (folder == programDir)
        return beside;
    // A site's file in a folder the user cannot write: the user starts from it.
    const QString own = folder + QStringLiteral("/ServerIP.ini");
    if (QFileInfo::exists(beside) && !QFileInfo::exists(own) && QDir().mkpath(folder))
        QFile::copy(beside, own);
    return own;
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
