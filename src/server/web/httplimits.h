#pragma once

#include <QtGlobal>

// What one phone connection may cost the server: the page's sizes and
// deadlines in one place. A deadline runs from an event (the connection,
// a request's first byte) and is not put off by further bytes, so a client
// trickling a byte at a time is closed as soon as one that sends nothing.
struct HttpLimits
{
    // Header lines and bytes of a request's head (request line and
    // headers); beyond either: 431, and the connection closes.
    int maxHeaderLines = 100;
    qsizetype maxHeadBytes = 16 * 1024;
    // Longer addresses than any the page makes: 414.
    qsizetype maxTargetBytes = 8 * 1024;
    // A request's body (sign-in, a scan): 413 beyond.
    qsizetype maxBodyBytes = 64 * 1024;
    // From the connection to the end of the TLS handshake.
    int handshakeMs = 10 * 1000;
    // From a request's first byte to the end of its head, and of the whole request.
    int headMs = 10 * 1000;
    int requestMs = 20 * 1000;
    // A kept-alive connection waiting for its next request.
    int idleMs = 60 * 1000;
    // An answer being sent (the page's decoder is the largest).
    int writeMs = 60 * 1000;
    // After refusing a request whose rest is still coming, the connection
    // reads and drops it this long, so the client can read the refusal
    // before the close resets the connection.
    int lingerMs = 2 * 1000;
    // Phone connections open at once; further ones are closed at once.
    int maxConnections = 1000;
};
