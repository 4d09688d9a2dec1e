#pragma once

class QCoreApplication;

// Parses the command line, prepares the data folder, listens and serves
// until the server is told to stop. Returns the process exit code.
int runServer(QCoreApplication &app);
