#pragma once

class QApplication;

// The client's start-up: one instance per user, the data module, the
// connection and login, then the main window until the program ends.
// Returns the exit code.
int runClient(QApplication &app);
