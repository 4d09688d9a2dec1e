#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <thread>

#include "websessions.h"

namespace httplib {
class SSLServer;
struct Request;
struct Response;
} // namespace httplib

struct ServerContext;
struct ServerOptions;

// The phone's stock-take: the page and its JSON API over HTTPS with the
// server's certificate, beside the workstations' port. Every statement it
// runs is fixed on the server; requests run on the library's own threads.
class WebServer : public QObject
{
    Q_OBJECT

public:
    struct Settings
    {
        QString address; // to listen on; "0.0.0.0" for all
        int port = 0;    // 0 picks a free one
        QString certificateFile;
        QString keyFile;
        WebSessions::Limits sessions;
    };

    // The page as the command line asks for it (--web-port), listening;
    // null when not asked for, or with why in *error when it cannot listen.
    static std::unique_ptr<QObject> startFor(ServerContext &context, const ServerOptions &options, QString *error);

    explicit WebServer(ServerContext &context, const Settings &settings);
    ~WebServer() override;

    // Starts listening; false with why in *error.
    bool start(QString *error);
    int port() const { return m_port; }

private:
    void route();
    void serveFile(const char *path, const char *resource, const char *type);
    // Runs `work` in the caller's session, or answers that it must sign in.
    void withSession(const httplib::Request &request, httplib::Response &response,
                     const std::function<void(WebSession &)> &work);
    void signIn(const httplib::Request &request, httplib::Response &response);
    void scan(WebSession &session, const QString &key, const httplib::Request &request, httplib::Response &response);
    void logScan(WebSession &session, const QString &key, const QString &code, const QString &result);

    const Settings m_settings;
    WebSessions m_sessions;
    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_thread;
    // Ends idle phones' sessions even when no phone calls again.
    QTimer *m_sweep = nullptr;
    int m_port = 0;
};
