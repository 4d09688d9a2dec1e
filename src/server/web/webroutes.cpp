/*
 * Answers each HTTP request of the phone page. Paths under /api/ go to answerApi, and every other
 * path is looked up among the page files read once in the constructor; whatever comes back, or a
 * bare 404, gets the same security headers in answer. API calls other than the account-set list,
 * sign-in and sign-out go through withSession, which finds the session by its cookie token, holds
 * that session's busy mutex for the whole call and turns thrown errors into 409 or 500 JSON
 * answers. Inside it, stockTake and scan drive a StockTakeCounter on the session's own TFWQ, and
 * scan logs each newly counted scan once the count has returned. Every POST body must be a JSON
 * object sent with a JSON content type, and jsonBody checks this before anything reads the body.
 */
#include "webroutes.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "database.h"
#include "methoderror.h"
#include "serverlog.h"
#include "stocktakecounter.h"

namespace {

// The cookie that carries the session token. cookieToken only accepts exactly 64 lowercase hex
// digits after this name, which is the form newToken produces.
const char CookieName[] = "asset_session";

// Every JSON answer is marked no-store, so that no cache keeps a copy of session or stock-take
// data.
void answerJson(HttpResponse &response, int status, const QJsonObject &body)
{
    response.status = status;
    response.setHeader("Cache-Control", "no-store");
    response.setContent(QJsonDocument(body).toJson(QJsonDocument::Compact), "application/json; charset=utf-8");
}

// Errors go out as an object whose only field is "error". The one exception is withSession's 401,
// which also adds signIn.
void refuse(HttpResponse &response, int status, const QString &why)
{
    answerJson(response, status, QJsonObject{{QStringLiteral("error"), why}});
}

// The body of a POST: a JSON object, sent as such. Forms of other sites
// cannot send this content type without asking first.
std::optional<QJsonObject> jsonBody(const HttpRequest &request, HttpResponse &response)
{
    // A wrong content type gets 415 before the body is parsed. startsWith lets a charset parameter
    // follow the type.
    if (!request.header("Content-Type").startsWith("application/json")) {
        refuse(response, 415, QStringLiteral("请求格式不对"));
        return std::nullopt;
    }
    // A body that is not valid JSON, or that is an array or a scalar, gets 400. In both cases the
    // refusal is already written into response, so callers only return it.
    const QJsonDocument document = QJsonDocument::fromJson(request.body);
    if (!document.isObject()) {
        refuse(response, 400, QStringLiteral("请求格式不对"));
        return std::nullopt;
    }
    return document.object();
}

QString cookieToken(const HttpRequest &request)
{
    // The name must stand at the start of the header or follow a semicolon, so a cookie whose name
    // merely ends in asset_session is not taken. The value must be exactly 64 lowercase hex
    // digits, followed by ; or the end of the header. Anything else yields an empty token, which
    // matches no stored session.
    static const QRegularExpression pattern(QStringLiteral("(?:^|;\\s*)") + QLatin1String(CookieName)
                                            + QStringLiteral("=([0-9a-f]{64})(?:;|$)"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(request.header("Cookie")));
    return match.hasMatch() ? match.captured(1) : QString();
}

QJsonObject totalsJson(const StockTakeCounter::Totals &totals)
{
    // The 64-bit sums go out as doubles, which stay exact up to 2^53.
    return {{QStringLiteral("lines"), totals.lines},
            {QStringLiteral("book"), double(totals.book)},
            {QStringLiteral("actual"), double(totals.actual)},
            {QStringLiteral("scans"), totals.scans},
            {QStringLiteral("counted"), totals.counted}};
}

QJsonObject outcomeJson(const StockTakeCounter::Outcome &outcome)
{
    return {{QStringLiteral("result"), outcome.result},
            {QStringLiteral("code"), outcome.code},
            {QStringLiteral("assetNumber"), outcome.assetNumber},
            {QStringLiteral("assetName"), outcome.assetName},
            {QStringLiteral("again"), outcome.again}};
}

QJsonArray linesJson(const QList<StockTakeCounter::Line> &lines)
{
    QJsonArray list;
    for (const StockTakeCounter::Line &line : lines)
        list.append(QJsonObject{{QStringLiteral("group"), line.group},
                                {QStringLiteral("department"), line.department},
                                {QStringLiteral("book"), double(line.book)},
                                {QStringLiteral("actual"), double(line.actual)}});
    return list;
}

QJsonObject whoJson(const WebSession &session)
{
    return {{QStringLiteral("user"), session.user},
            {QStringLiteral("userId"), session.userCode},
            {QStringLiteral("accountSet"), session.accountSet}};
}

QJsonObject headerJson(const StockTakeCounter::Header &header)
{
    return {{QStringLiteral("key"), header.key},     {QStringLiteral("number"), header.number},
            {QStringLiteral("scope"), header.scope}, {QStringLiteral("counter"), header.counter},
            {QStringLiteral("date"), header.date}};
}

// Scan ids are the phone's: short and plain.
bool validScanId(const QString &id)
{
    // The id must be 8 to 64 letters, digits, underscores or hyphens. count() uses it to recognise
    // a scan that arrived before, so an empty or malformed id is refused with 400 before anything
    // is counted.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{8,64}$"));
    return pattern.match(id).hasMatch();
}

// This answer has no body. answer adds the page headers to it like any other answer.
HttpResponse notFound()
{
    HttpResponse response;
    response.status = 404;
    return response;
}

bool isGet(const HttpRequest &request)
{
    // HEAD goes through the same routes as GET.
    return request.method == "GET" || request.method == "HEAD";
}

// The stock-take's key in /api/stocktakes/KEY and /api/stocktakes/KEY/scans.
QString stockTakeKey(const QString &path, bool scans)
{
    // Both patterns are anchored, so a key with a slash or a dot, or longer than 64 characters,
    // does not match. captured(1) of a failed match is empty, and answerApi treats that as "not
    // this route". For example, "/api/stocktakes/A12/scans" with scans=false gives "" because $
    // must follow the key.
    static const QRegularExpression one(QStringLiteral("^/api/stocktakes/([A-Za-z0-9_-]{1,64})$"));
    static const QRegularExpression itsScans(QStringLiteral("^/api/stocktakes/([A-Za-z0-9_-]{1,64})/scans$"));
    return (scans ? itsScans : one).match(path).captured(1);
}

} // namespace

// Each page file is read from the Qt resources once. A file that cannot be opened is simply
// absent, and its path then answers 404.
WebRoutes::WebRoutes(ServerContext &context, const WebSessions::Limits &limits) : m_sessions(context, limits)
{
    const std::pair<const char *, const char *> files[] = {
        {"index.html", "text/html; charset=utf-8"},
        {"app.js", "text/javascript; charset=utf-8"},
        {"style.css", "text/css; charset=utf-8"},
        {"zxing.min.js", "text/javascript; charset=utf-8"},
        // Keeps the page, its decoder and the open stock-take for opening
        // offline; from the page's own folder, so its scope is the whole page.
        {"sw.js", "text/javascript; charset=utf-8"},
    };
    for (const auto &[name, type] : files) {
        QFile file(QStringLiteral(":/web/") + QLatin1String(name));
        if (file.open(QIODevice::ReadOnly))
            m_files.insert(u'/' + QLatin1String(name), File{file.readAll(), type});
    }
    // index.html is moved to "/", so the page is served at the root and /index.html itself answers
    // 404.
    if (m_files.contains(QStringLiteral("/index.html")))
        m_files.insert(QStringLiteral("/"), m_files.take(QStringLiteral("/index.html")));
}

// Everything under /api/ may query the database or wait on a session's mutex, so it runs on the
// pool. Files are answered from memory on the loop.
bool WebRoutes::mayBlock(const HttpRequest &request)
{
    return request.path.startsWith(QStringLiteral("/api/"));
}

void WebRoutes::addPageHeaders(HttpResponse &response)
{
    // Each header is prepended, so all four come before any header the route set, in the reverse
    // order of these calls.
    response.headers.prepend({"Content-Security-Policy", "default-src 'self'; img-src 'self' data: blob:; "
                                                         "media-src 'self' blob:; frame-ancestors 'none'"});
    response.headers.prepend({"Strict-Transport-Security", "max-age=31536000"});
    response.headers.prepend({"Referrer-Policy", "no-referrer"});
    response.headers.prepend({"X-Content-Type-Options", "nosniff"});
}

// The connection uses this for refusals it makes itself. The answer carries the page headers but
// no body.
HttpResponse WebRoutes::refusal(int status) const
{
    HttpResponse response;
    response.status = status;
    addPageHeaders(response);
    return response;
}

HttpResponse WebRoutes::answer(const HttpRequest &request)
{
    // answerFile returns nullopt for an unknown path or a method other than GET and HEAD.
    // answerApi always returns an answer, so the 404 fallback here only covers files.
    std::optional<HttpResponse> response = mayBlock(request) ? answerApi(request) : answerFile(request);
    if (!response)
        response = notFound();
    // The headers are added last, so API answers, files and 404s all carry them.
    addPageHeaders(*response);
    return *response;
}

std::optional<HttpResponse> WebRoutes::answerFile(const HttpRequest &request) const
{
    const auto file = m_files.constFind(request.path);
    if (!isGet(request) || file == m_files.cend())
        return std::nullopt;
    HttpResponse response;
    // no-cache lets the browser keep the file but makes it check back before each use, so a
    // changed page is picked up.
    response.setHeader("Cache-Control", "no-cache");
    response.setContent(file->content, file->type);
    return response;
}

HttpResponse WebRoutes::answerApi(const HttpRequest &request)
{
    const QString &path = request.path;
    // Exact paths are tried first, then the key pattern. A GET on /api/stocktakes/KEY/scans, a
    // POST on /api/stocktakes/KEY, or any other method falls through to 404.
    if (isGet(request)) {
        if (path == u"/api/accountsets")
            return accountSets(request);
        if (path == u"/api/session")
            return withSession(request, [](WebSession &session, HttpResponse &response) {
                answerJson(response, 200, whoJson(session));
            });
        if (path == u"/api/stocktakes")
            return withSession(request, [](WebSession &session, HttpResponse &response) {
                QJsonArray list;
                for (const StockTakeCounter::Header &header : StockTakeCounter(*session.fwq).stockTakes())
                    list.append(headerJson(header));
                answerJson(response, 200, {{QStringLiteral("stockTakes"), list}});
            });
        const QString key = stockTakeKey(path, false);
        // withSession runs work before it returns, so capturing key and request by reference
        // covers the whole call.
        if (!key.isEmpty())
            return withSession(request, [&](WebSession &session, HttpResponse &response) {
                stockTake(session, key, response);
            });
    } else if (request.method == "POST") {
        if (path == u"/api/signin")
            return signIn(request);
        if (path == u"/api/signout")
            return signOut(request);
        const QString key = stockTakeKey(path, true);
        if (!key.isEmpty())
            return withSession(request, [&](WebSession &session, HttpResponse &response) {
                scan(session, key, request, response);
            });
    }
    return notFound();
}

// This route needs no session, because the sets are listed before anyone signs in. Any failure
// while reading them becomes a 503 with a fixed text.
HttpResponse WebRoutes::accountSets(const HttpRequest &request)
{
    HttpResponse response;
    QJsonArray sets;
    try {
        for (const auto &[number, name] : m_sessions.accountSets(request.remoteAddress))
            sets.append(QJsonObject{{QStringLiteral("id"), number}, {QStringLiteral("name"), name}});
    } catch (const std::exception &) {
        refuse(response, 503, QStringLiteral("读取帐套列表失败"));
        return response;
    }
    answerJson(response, 200, {{QStringLiteral("accountSets"), sets}});
    return response;
}

HttpResponse WebRoutes::signOut(const HttpRequest &request)
{
    HttpResponse response;
    // Only the page's own request: another site's form cannot sign a phone out.
    if (!jsonBody(request, response))
        return response;
    // An unknown or missing token is ignored. The cookie is cleared either way, because Max-Age=0
    // tells the browser to drop it.
    m_sessions.signOut(cookieToken(request));
    response.setHeader("Set-Cookie", QByteArray(CookieName) + "=; Path=/; Max-Age=0; HttpOnly; Secure; SameSite=Strict");
    answerJson(response, 200, {});
    return response;
}

HttpResponse WebRoutes::withSession(const HttpRequest &request,
                                    const std::function<void(WebSession &, HttpResponse &)> &work)
{
    HttpResponse response;
    // find also drops expired sessions and refreshes this session's last use.
    const std::shared_ptr<WebSession> session = m_sessions.find(cookieToken(request));
    // signIn true in the answer marks that the user has to sign in again, as distinct from other
    // errors.
    if (!session) {
        answerJson(response, 401, {{QStringLiteral("error"), QStringLiteral("登录已过期，请重新登录")},
                               {QStringLiteral("signIn"), true}});
        return response;
    }
    // The lock is held for the whole of work. Two requests with the same session therefore run one
    // after another, while requests of different sessions run in parallel.
    QMutexLocker lock(&session->busy);
    try {
        work(*session, response);
    } catch (const MethodError &failure) {
        refuse(response, 409, failure.message());
    } catch (const storage::DatabaseError &failure) {
        refuse(response, 409, failure.message());
    } catch (const std::exception &failure) {
        serverError(QStringLiteral("phone %1: %2").arg(session->address, QString::fromUtf8(failure.what())));
        refuse(response, 500, QStringLiteral("服务器内部错误，请稍后再试"));
    }
    return response;
}

HttpResponse WebRoutes::signIn(const HttpRequest &request)
{
    HttpResponse response;
    const std::optional<QJsonObject> body = jsonBody(request, response);
    if (!body)
        return response;
    QString error;
    std::pair<QString, std::shared_ptr<WebSession>> signedIn;
    try {
        // A missing field reads as an empty string, and WebSessions::signIn then refuses it.
        signedIn = m_sessions.signIn(body->value(QStringLiteral("accountSet")).toString(),
                                     body->value(QStringLiteral("user")).toString(),
                                     body->value(QStringLiteral("password")).toString(), request.remoteAddress, &error);
    } catch (const MethodError &failure) {
        error = failure.message();
    } catch (const storage::DatabaseError &failure) {
        error = failure.message();
    }
    // Without a session the sign-in failed. error holds either the text signIn wrote or the
    // message of the exception caught above.
    if (!signedIn.second) {
        // Only a message containing 权限, such as the missing stock-take right text, gives 403.
        // Every other failure, including a wrong password or too many phones, gives 401.
        refuse(response, error.contains(QStringLiteral("权限")) ? 403 : 401, error);
        return response;
    }
    // Max-Age is the sessions' lifeSeconds. HttpOnly hides the cookie from the page's scripts,
    // Secure limits it to HTTPS, and SameSite=Strict keeps it off requests started by other sites.
    response.setHeader("Set-Cookie", QByteArray(CookieName) + '=' + signedIn.first.toLatin1()
                                         + "; Path=/; Max-Age=" + QByteArray::number(m_sessions.lifeSeconds())
                                         + "; HttpOnly; Secure; SameSite=Strict");
    answerJson(response, 200, whoJson(*signedIn.second));
    return response;
}

void WebRoutes::stockTake(WebSession &session, const QString &key, HttpResponse &response)
{
    StockTakeCounter counter(*session.fwq);
    // header() throws for an unknown key before anything else is read, and withSession turns that
    // into an error answer.
    QJsonObject body = headerJson(counter.header(key));
    body.insert(QStringLiteral("totals"), totalsJson(counter.totals(key)));
    body.insert(QStringLiteral("lines"), linesJson(counter.lines(key)));
    QJsonArray recent;
    // The answer includes the stock-take's 20 most recent scans.
    for (const StockTakeCounter::Outcome &outcome : counter.recentScans(key, 20))
        recent.append(outcomeJson(outcome));
    body.insert(QStringLiteral("recent"), recent);
    answerJson(response, 200, body);
}

void WebRoutes::scan(WebSession &session, const QString &key, const HttpRequest &request, HttpResponse &response)
{
    const std::optional<QJsonObject> body = jsonBody(request, response);
    if (!body)
        return;
    // The code is cut to 200 characters. at is passed on unchecked.
    const StockTakeCounter::Scan scan{body->value(QStringLiteral("id")).toString(),
                                      body->value(QStringLiteral("code")).toString().left(200),
                                      body->value(QStringLiteral("at")).toString()};
    if (!validScanId(scan.id)) {
        refuse(response, 400, QStringLiteral("扫描记录缺少编号"));
        return;
    }
    // Who made the scan: a scan queued by another user is counted only when
    // this one takes it over (由我发送), and the log says whose it was.
    const QString madeBy = body->value(QStringLiteral("by")).toString();
    // A scan without "by" counts as the signed-in user's own.
    const bool someoneElses = !madeBy.isEmpty() && madeBy != session.userCode;
    if (someoneElses && !body->value(QStringLiteral("takenOver")).toBool()) {
        refuse(response, 409, QStringLiteral("这条扫描是其他用户的，请由本人登录后发送"));
        return;
    }
    StockTakeCounter counter(*session.fwq);
    const StockTakeCounter::Outcome outcome = counter.count(key, scan);
    // A log line is written only for a new scan. A replayed scan id (again) or a code that was
    // already counted (Repeated) writes none.
    if (!outcome.again && outcome.result != StockTakeCounter::Repeated) {
        // userName returns empty for a non-numeric code or for a user who no longer exists.
        QString maker = someoneElses ? WebSessions::userName(*session.fwq, madeBy) : QString();
        if (someoneElses && maker.isEmpty())
            maker = QStringLiteral("用户 ") + madeBy.left(20); // deleted since
        // For example, a scan made by user A and sent by B gives the note "（A 的扫描，由 B 发送）"
        // appended to the result.
        const QString note = someoneElses ? QStringLiteral("（%1 的扫描，由 %2 发送）").arg(maker, session.user) : QString();
        logScan(session, key, outcome.code, outcome.result + note);
    }
    QJsonObject reply = outcomeJson(outcome);
    // The totals are read after the count, so the reply already includes this scan.
    reply.insert(QStringLiteral("totals"), totalsJson(counter.totals(key)));
    answerJson(response, 200, reply);
}

void WebRoutes::logScan(WebSession &session, const QString &key, const QString &code, const QString &result)
{
    // As the desktop's WriteLog: after the commit, in the log database.
    try {
        // The text is "手机扫描盘点", the key, a space, the code, "：" and the result. The source is "手机
        // " followed by the phone's address.
        session.fwq->writeLog(QStringLiteral("固定资产"), QStringLiteral("修改"),
                              QStringLiteral("手机扫描盘点") + key + u' ' + code + QStringLiteral("：") + result,
                              QStringLiteral("手机 ") + session.address);
    } catch (const std::exception &) {
        // The count stands; a log that cannot be written does not undo it.
    }
}
