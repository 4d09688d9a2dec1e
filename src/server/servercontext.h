#pragma once

#include <QSslConfiguration>

#include <atomic>

#include "clientlist.h"
#include "replybudget.h"
#include "datafolder.h"
#include "serverlimits.h"
#include "signinthrottle.h"
#include "statementlog.h"
#include "store.h"

// What every session of one server shares.
struct ServerContext
{
    // `databaseUrl` empty: the SQLite files under `root`.
    explicit ServerContext(const QString &root, const ServerLimits &serverLimits = {}, const QString &databaseUrl = {})
        : folder(root), store(storage::openStore(folder.root(), databaseUrl, serverLimits.databaseSessions)), limits(serverLimits),
          statements(serverLimits.slowStatementMs), replies(ReplyBudget::Limits{.total = serverLimits.replyMemoryBytes,
                                                                     .perConnection = serverLimits.replyMemoryPerConnection,
                                                                     .perUser = serverLimits.replyMemoryPerUser}),
          signIns(SignInThrottle::Limits{.failuresAllowed = serverLimits.signInFailuresAllowed,
                                         .waitSeconds = serverLimits.signInWaitSeconds,
                                         .checks = serverLimits.signInChecks,
                                         .checksPerAddress = serverLimits.signInChecksPerAddress})
    {
    }

    DataFolder folder;
    std::unique_ptr<storage::Store> store;
    ClientList clients;
    const ServerLimits limits;
    StatementLog statements;
    ReplyBudget replies;
    SignInThrottle signIns;
    // The certificate and key every encrypted session presents.
    QSslConfiguration tls;
    // Unencrypted clients are served too (sites moving their workstations over).
    bool allowPlain = false;
    // Counts writes to any account set's YH: sessions then read their
    // user's rights again before the next write.
    std::atomic<quint64> usersChanged = 0;
    // Set when the server stops its sessions: running statements end.
    std::atomic<bool> stopping = false;
};
