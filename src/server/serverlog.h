#pragma once

#include <QString>

// The server's stdout log: one line per event, each starting "assetserver: ".
// Scripts and tests read these lines, so keep their wording stable.
void serverLog(const QString &line);
// The same prefix on stderr, for what stops the server from starting.
void serverError(const QString &line);
