#pragma once

#include <QString>

class ClientFixture;

// One figure (or one complaint) per line on standard output.
void print(const QString &line);

// Starts the fixture's server and logs the data module in as admin; says
// why on standard output when the server does not start.
bool startAsAdmin(ClientFixture &fixture);
