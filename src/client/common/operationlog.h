#pragma once

#include <QString>

// Appends one row to the operation log. Never throws and never reports: a
// failed log write must not disturb what is being logged.
void WriteLog(const QString &module, const QString &remark, const QString &action);

// Server time as the server's text, and parsed into "Date" (yyyy-mm-dd) or
// "DateTime" (yyyy-mm-dd hh:mm:ss); any other kind gives empty text.
// Failures (connection, unreadable time) reach the caller.
QString ServerTimeText();
QString ServerDate(const QString &kind);
