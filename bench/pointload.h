#pragma once

#include <QString>

// Drives point queries the way pgbench does: `connections` connections
// spread over a few client threads, each thread waiting in poll() for
// whichever of its connections has answered and sending that one its next
// query at once, so the clients never spin. Queries look up one of `keys`
// keys of table DH (inserted by the caller as K0, K1, ...).
struct PointLoad
{
    quint16 port = 0;
    int connections = 1;
    int threads = 1;
    int keys = 1000;
    double seconds = 3;
    // Updates of one key's row instead of reads, each one a change (the
    // value flips).
    bool writes = false;
    // The account set signed in to.
    QString accountSet = QStringLiteral("1");
};

struct PointLoadResult
{
    // Answered queries per second over all connections; -1 when a
    // connection could not be set up or a query failed.
    double perSecond = -1;
    // From sending a query to its whole reply.
    double medianMs = 0;
    double p99Ms = 0;
};

PointLoadResult runPointLoad(const PointLoad &load);
