#pragma once

#include <QString>

// The server's log: one line per event, each starting "assetserver: ".
// Scripts and tests read these lines, so keep their wording stable. When the
// output goes to the systemd journal each line starts with its priority
// ("<3>", "<4>", "<6>"), so the journal keeps errors apart from events.

// An event, on stdout.
void serverLog(const QString &line);
// Something an operator should look at; the server goes on (stdout).
void serverWarning(const QString &line);
// What stops the server or fails a task (stderr).
void serverError(const QString &line);
// Qt's own warnings and errors take the same way, with their priority.
void installServerMessageHandler();
