#pragma once

#include <QString>
#include <QtGlobal>

// What one connection may cost the server. Every limit is a command-line
// option (README), so a site can tune it and tests can make it small.
struct ServerLimits
{
    // Concurrent client connections; the one over the cap gets an error reply.
    int maxConnections = 1000;
    // Event-loop threads carrying the connections; 0: one per core.
    int sessionLoops = 0;
    // Threads running statements and other work that may block; 0: eight
    // to a core, at least four. A transaction that others may wait for gets
    // a thread beyond these when all are busy.
    int statementThreads = 0;
    // A connection must greet within this time.
    int greetingTimeoutMs = 10 * 1000;
    // Largest frame before the greeting.
    quint32 maxGreetingFrame = 64 * 1024;
    // A frame once started must be complete within this time.
    int frameTimeoutMs = 60 * 1000;
    // Largest reply, counted while rows stream.
    qint64 maxReplyBytes = 1024LL * 1024 * 1024;
    // A client statement running longer is stopped.
    qint64 statementTimeoutMs = 10 * 60 * 1000;
    // All sessions' replies together, while built or waiting to be sent.
    qint64 replyMemoryBytes = 384LL * 1024 * 1024;
    // What one connection's replies, and one user's on all connections, may
    // hold of that; 0: three quarters of it.
    qint64 replyMemoryPerConnection = 0;
    qint64 replyMemoryPerUser = 0;
    // Requests are not read while this much of the replies is unsent.
    qint64 maxUnsentBytes = 64LL * 1024 * 1024;
    // An open transaction of a connection silent this long is rolled back.
    int idleTransactionMs = 5 * 60 * 1000;
    // Statements slower than this go to the server log; 0 logs none.
    qint64 slowStatementMs = 1000;
    // Every client statement goes to this file when set (diagnosis).
    QString traceSqlFile;
    // Page cap on client database connections; 0 leaves the engine's own
    // (hidden option: tests make a full disk with it).
    qint64 maxDatabasePages = 0;
    // PBKDF2 rounds of a newly stored password (tests make it small).
    int passwordRounds = 600000;
    // After this many failed sign-ins from one address (twice as many of one
    // user) the next must wait.
    int signInFailuresAllowed = 5;
    // The first wait; it doubles with each further failure.
    int signInWaitSeconds = 30;
    // Password checks (key derivations) running at once, in all and of one
    // address; further sign-ins wait their turn.
    int signInChecks = 4;
    int signInChecksPerAddress = 2;
    // PostgreSQL sessions the connections share (statements beyond wait a
    // moment for one); 0: eight to a core, at least four. A site keeps it
    // under the cluster's max_connections.
    int databaseSessions = 0;
    // Temporary files one statement may write on PostgreSQL (sorts, hashes,
    // recursive queries spilled to disk), in MiB; 0: unbounded.
    qint64 tempFileLimitMb = 2048;
    // A transaction whose connection is silent this long while another
    // session waits for a lock is rolled back.
    int lockHolderIdleMs = 30 * 1000;
    // Largest file a workstation may upload for a restore.
    qint64 maxUploadBytes = 2LL * 1024 * 1024 * 1024;
};
