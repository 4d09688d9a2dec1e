#pragma once

#include <QString>

// Asks the server for one row of the operation log (method WriteLog); the
// server fills in who, where and when. Inside a Transaction the row is
// written with its commit, so a change and its row go together. Throws
// (RemoteError) when the row cannot be written: a log that fails is never
// silent.
void WriteLog(const QString &module, const QString &remark, const QString &action);

// Server time as the server's text, and parsed into "Date" (yyyy-mm-dd) or
// "DateTime" (yyyy-mm-dd hh:mm:ss); any other kind gives empty text.
// Failures (connection, unreadable time) reach the caller.
QString ServerTimeText();
QString ServerDate(const QString &kind);
