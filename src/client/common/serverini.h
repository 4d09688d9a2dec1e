#pragma once

#include "inifile.h"

// The client's settings file ServerIP.ini: beside the program unless the
// command line names another (--config FILE).
IniFile &serverIni();
void setServerIniPath(const QString &path);

// The server this client talks to: the address when one is set, the
// computer name otherwise; from the login values, or the settings before login.
QString serverHost();

// [server] port: lets a site run its server on another port than 211.
quint16 serverPort();
// [server] notifyport: the server's shutdown notification channel.
quint16 notifyPort();

inline constexpr quint16 DefaultServerPort = 211;
inline constexpr quint16 DefaultNotifyPort = 7477;
