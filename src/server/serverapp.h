#pragma once

#include <QString>

#include <functional>
#include <memory>

class QCoreApplication;
class QObject;
class SessionLoops;
class ShutdownController;
class StatementPool;
struct ServerContext;
struct ServerOptions;

// What the operator sees of the server: the desktop console, or nothing
// when the server runs headless.
class ServerFrontEnd
{
public:
    virtual ~ServerFrontEnd() = default;

    // A message for the operator.
    virtual void tell(const QString &text) = 0;
    // Builds the console once the server listens. runServer destroys it
    // before the server stops.
    virtual std::unique_ptr<QObject> open(ServerContext &context, ShutdownController &shutdown) = 0;
};

// What is served beside the workstations' port (the phone page), started
// once the server listens, on the same session loops and statement pool:
// null when the options do not ask for it; null with *error set stops the
// start. runServer destroys it before the sessions stop.
using ServiceStarter = std::function<std::unique_ptr<QObject>(ServerContext &, const ServerOptions &, SessionLoops &,
                                                              StatementPool &, QString *error)>;

// Parses the command line, makes sure the server runs once on its root
// folder, prepares the data folder, listens and serves until an orderly
// shutdown ends it. `frontEnd` is null for a headless server. Returns the
// process exit code.
int runServer(QCoreApplication &app, ServerFrontEnd *frontEnd = nullptr, const ServiceStarter &startService = {});
