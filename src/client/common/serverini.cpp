/*
 * Finds the client's settings and server endpoint. serverIni() opens the user's ServerIP.ini on
 * first use. That file lives beside the program, or in the user's configuration folder when the
 * program's folder is a system folder or cannot be written. serverSettings() reads [server] from
 * that file, or from the site-wide file when only the site-wide file names a server. serverHost,
 * serverPort and notifyPort read their values from there. Login values, once set, override the
 * host.
 */
#include "serverini.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <memory>

#include "loginvalues.h"

namespace {
// Both files are created lazily, on first use or when a set…Path call installs another path.
std::unique_ptr<IniFile> g_ini;
std::unique_ptr<IniFile> g_site;

const QString SiteSettingsFile = QStringLiteral("/etc/varnel/assetclient.conf");
} // namespace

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

bool isSystemFolder(const QString &folder)
{
    static const QStringList systemRoots{QStringLiteral("/usr"), QStringLiteral("/opt"), QStringLiteral("/bin"),
                                         QStringLiteral("/sbin"), QStringLiteral("/lib"), QStringLiteral("/lib32"),
                                         QStringLiteral("/lib64"), QStringLiteral("/libx32"), QStringLiteral("/etc")};
    // canonicalFilePath resolves symbolic links but is empty for a path that does not exist; the
    // absolute path is used then.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    const QString path = QDir::cleanPath(canonical.isEmpty() ? QFileInfo(folder).absoluteFilePath() : canonical);
    return std::any_of(systemRoots.begin(), systemRoots.end(), [&](const QString &root) {
        // Adding the slash keeps "/usrdata" from matching "/usr"; the root itself matches as well.
        return path == root || path.startsWith(root + u'/');
    });
}

QString settingsFolder(const QString &programDir)
{
    if (!isSystemFolder(programDir) && QFileInfo(programDir).isWritable())
        return programDir;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString defaultServerIniPath(const QString &programDir)
{
    const QString beside = programDir + QStringLiteral("/ServerIP.ini");
    const QString folder = settingsFolder(programDir);
    if (folder == programDir)
        return beside;
    // A site's file in a shared folder the user cannot write: the user
    // starts from it. Beside an installed program it is a leftover (an older
    // client run as root wrote it); the site-wide default replaces it.
    const QString own = folder + QStringLiteral("/ServerIP.ini");
    // Copies the file only once, and only when the user has no file yet and the folder could be
    // created. Either way the user's own path is returned, even if no file exists there yet.
    if (!isSystemFolder(programDir) && QFileInfo::exists(beside) && !QFileInfo::exists(own) && QDir().mkpath(folder))
        QFile::copy(beside, own);
    return own;
}

QString siteSettingsPath()
{
    // Before any set or read of the site-wide file, the built-in path is reported.
    return g_site ? g_site->path() : SiteSettingsFile;
}

void setSiteSettingsPath(const QString &path)
{
    g_site = std::make_unique<IniFile>(path);
}

bool namesServer(const IniFile &ini)
{
    return !ini.value(QStringLiteral("server"), QStringLiteral("computer")).trimmed().isEmpty()
        || !ini.value(QStringLiteral("server"), QStringLiteral("IP")).trimmed().isEmpty();
}

const IniFile &serverSettings()
{
    if (!g_site)
        g_site = std::make_unique<IniFile>(SiteSettingsFile);
    IniFile &own = serverIni();
    // Falls back to the site-wide file only when the user's file names no server and the site-wide
    // file does.
    return !namesServer(own) && namesServer(*g_site) ? *g_site : own;
}

namespace {
quint16 portSetting(const QString &key, quint16 fallback)
{
    bool ok = false;
    const uint port = serverSettings().value(QStringLiteral("server"), key).toUInt(&ok);
    // Text that is not a number, zero, or anything above 65535 (e.g. "70000") gives the fallback.
    return ok && port > 0 && port <= 65535 ? quint16(port) : fallback;
}
} // namespace

QString serverHost()
{
    const LoginValues &login = loginValues();
    // The login's address wins over its computer name; the settings file is used only while both
    // are empty.
    QString host = (login.ServerAddress.isEmpty() ? login.ServerComputer : login.ServerAddress).trimmed();
    if (!host.isEmpty())
        return host;
    const IniFile &settings = serverSettings();
    const QString address = settings.value(QStringLiteral("server"), QStringLiteral("IP")).trimmed();
    // In the settings, IP likewise takes precedence over computer.
    return address.isEmpty() ? settings.value(QStringLiteral("server"), QStringLiteral("computer")).trimmed() : address;
}

quint16 serverPort()
{
    return portSetting(QStringLiteral("port"), DefaultServerPort);
}

quint16 notifyPort()
{
    return portSetting(QStringLiteral("notifyport"), DefaultNotifyPort);
}
