#pragma once

#include "inifile.h"

// The client's settings file ServerIP.ini (defaultServerIniPath) unless the
// command line names another (--config FILE).
IniFile &serverIni();
void setServerIniPath(const QString &path);

// Where this user keeps the client's own files (ServerIP.ini, ServerCert.ini,
// print layouts): beside the program while its folder is writable, as sites
// have always had them, else the user's configuration folder (an installed
// client under /usr).
QString settingsFolder(const QString &programDir);
// ServerIP.ini in settingsFolder(). A ServerIP.ini beside a program whose
// folder the user cannot write is where the user's own file starts from
// (sites keep working).
QString defaultServerIniPath(const QString &programDir);

// The server this client talks to: the address when one is set, the
// computer name otherwise; from the login values, or the settings before login.
QString serverHost();

// [server] port: lets a site run its server on another port than 211.
quint16 serverPort();
// [server] notifyport: the server's shutdown notification channel.
quint16 notifyPort();

inline constexpr quint16 DefaultServerPort = 211;
inline constexpr quint16 DefaultNotifyPort = 7477;
