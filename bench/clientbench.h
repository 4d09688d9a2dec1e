#pragma once

#include <QString>

class ClientFixture;

// Benchmarks make widgets but show none: they run on the offscreen
// platform, so also on a machine without a display, unless
// QT_QPA_PLATFORM names another. Call before the application is made.
void useOffscreenPlatform();

// One figure (or one complaint) per line on standard output.
void print(const QString &line);

// Starts the fixture's server and logs the data module in as admin; says
// why on standard output when the server does not start.
bool startAsAdmin(ClientFixture &fixture);
