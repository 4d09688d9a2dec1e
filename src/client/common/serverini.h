#pragma once

#include "inifile.h"

// The client's settings file ServerIP.ini (defaultServerIniPath) unless the
// command line names another (--config FILE).
IniFile &serverIni();
void setServerIniPath(const QString &path);

// Whether `folder` belongs to installed programs (/usr, /opt, /bin, /lib...):
// the client never writes there, not even as root.
bool isSystemFolder(const QString &folder);
// Where this user keeps the client's own files (ServerIP.ini, ServerCert.ini,
// print layouts): beside the program while its folder is writable and not a
// system folder, as sites with a copied program folder have them, else the
// user's configuration folder ~/.config/varnel/assetclient.
QString settingsFolder(const QString &programDir);
// ServerIP.ini in settingsFolder(). A ServerIP.ini beside a program whose
// folder the user cannot write (a shared folder) is where the user's own
// file starts from; one beside an installed program is ignored.
QString defaultServerIniPath(const QString &programDir);

// The site-wide default of this machine's workstations,
// /etc/varnel/assetclient.conf ([server] as in ServerIP.ini).
QString siteSettingsPath();
void setSiteSettingsPath(const QString &path);
// Whether the file's [server] names a server (computer or IP).
bool namesServer(const IniFile &ini);
// Where the [server] values (computer, IP, port, notifyport) come from: the
// user's settings when they name a server, else the site-wide default when
// it names one, else the user's.
const IniFile &serverSettings();

// The server this client talks to: the address when one is set, the
// computer name otherwise; from the login values, or the settings before login.
QString serverHost();

// [server] port: lets a site run its server on another port than 211.
quint16 serverPort();
// [server] notifyport: the server's shutdown notification channel.
quint16 notifyPort();

inline constexpr quint16 DefaultServerPort = 211;
inline constexpr quint16 DefaultNotifyPort = 7477;
