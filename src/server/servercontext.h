#pragma once

#include <atomic>

#include "clientlist.h"
#include "datafolder.h"
#include "fileusage.h"
#include "serverlimits.h"
#include "signinthrottle.h"
#include "statementlog.h"

// What every session of one server shares.
struct ServerContext
{
    explicit ServerContext(const QString &root, const ServerLimits &serverLimits = {})
        : folder(root), limits(serverLimits), statements(serverLimits.slowStatementMs),
          signIns(serverLimits.signInFailuresAllowed, serverLimits.signInWaitSeconds)
    {
    }

    DataFolder folder;
    FileUsage files;
    ClientList clients;
    const ServerLimits limits;
    StatementLog statements;
    SignInThrottle signIns;
    // Set when the server stops its sessions: running statements end.
    std::atomic<bool> stopping = false;
};
