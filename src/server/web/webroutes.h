#pragma once

#include <QByteArray>
#include <QHash>

#include <functional>
#include <optional>

#include "httprequest.h"
#include "httpresponse.h"
#include "websessions.h"

class QJsonObject;
struct ServerContext;

// What the phone's page answers: its files and its JSON API (sign-in, the
// stock-takes, scans). Every statement it runs is fixed here. Shared by
// the connections of every session loop; what may block runs on the
// statement pool (mayBlock), the files on the loop.
class WebRoutes
{
public:
    WebRoutes(ServerContext &context, const WebSessions::Limits &limits);

    // Whether answering `request` may block: it then runs on the pool.
    static bool mayBlock(const HttpRequest &request);
    HttpResponse answer(const HttpRequest &request);
    // The connection's own refusals (a limit, a deadline), with the
    // headers every answer has.
    HttpResponse refusal(int status) const;
    WebSessions &sessions() { return m_sessions; }

private:
    struct File
    {
        QByteArray content;
        QByteArray type;
    };

    std::optional<HttpResponse> answerFile(const HttpRequest &request) const;
    HttpResponse answerApi(const HttpRequest &request);
    HttpResponse accountSets(const HttpRequest &request);
    HttpResponse signIn(const HttpRequest &request);
    HttpResponse signOut(const HttpRequest &request);
    // Runs `work` in the caller's session, or answers that it must sign in.
    HttpResponse withSession(const HttpRequest &request, const std::function<void(WebSession &, HttpResponse &)> &work);
    void stockTake(WebSession &session, const QString &key, HttpResponse &response);
    void scan(WebSession &session, const QString &key, const HttpRequest &request, HttpResponse &response);
    void logScan(WebSession &session, const QString &key, const QString &code, const QString &result);
    static void addPageHeaders(HttpResponse &response);

    WebSessions m_sessions;
    // The page's files by their path, read once.
    QHash<QString, File> m_files;
};
