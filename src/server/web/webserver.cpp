#include "webserver.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <httplib.h>

#include <algorithm>

#include "database.h"
#include "methoderror.h"
#include "servercertificate.h"
#include "servercontext.h"
#include "serverlog.h"
#include "serveroptions.h"
#include "stocktakecounter.h"

namespace {

const char CookieName[] = "asset_session";

QString toQ(const std::string &text)
{
    return QString::fromStdString(text);
}

void answer(httplib::Response &response, int status, const QJsonObject &body)
{
    response.status = status;
    response.set_header("Cache-Control", "no-store");
    response.set_content(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json; charset=utf-8");
}

void refuse(httplib::Response &response, int status, const QString &why)
{
    answer(response, status, QJsonObject{{QStringLiteral("error"), why}});
}

// The body of a POST: a JSON object, sent as such. Forms of other sites
// cannot send this content type without asking first.
std::optional<QJsonObject> jsonBody(const httplib::Request &request, httplib::Response &response)
{
    if (request.get_header_value("Content-Type").rfind("application/json", 0) != 0) {
        refuse(response, 415, QStringLiteral("请求格式不对"));
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(request.body));
    if (!document.isObject()) {
        refuse(response, 400, QStringLiteral("请求格式不对"));
        return std::nullopt;
    }
    return document.object();
}

QString cookieToken(const httplib::Request &request)
{
    static const QRegularExpression pattern(QStringLiteral("(?:^|;\\s*)") + QLatin1String(CookieName)
                                            + QStringLiteral("=([0-9a-f]{64})(?:;|$)"));
    const QRegularExpressionMatch match = pattern.match(toQ(request.get_header_value("Cookie")));
    return match.hasMatch() ? match.captured(1) : QString();
}

QJsonObject totalsJson(const StockTakeCounter::Totals &totals)
{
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
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{8,64}$"));
    return pattern.match(id).hasMatch();
}

} // namespace

std::unique_ptr<QObject> WebServer::startFor(ServerContext &context, const ServerOptions &options, QString *error)
{
    if (options.webPort < 0)
        return nullptr;
    Settings settings;
    const bool anywhere = options.listen == QHostAddress::Any || options.listen == QHostAddress::AnyIPv4;
    settings.address = anywhere ? QStringLiteral("0.0.0.0") : options.listen.toString();
    settings.port = options.webPort;
    const QString root = context.folder.root();
    settings.certificateFile = options.certificateFile.isEmpty() ? ServerCertificate::defaultCertificateFile(root)
                                                                 : options.certificateFile;
    settings.keyFile = options.keyFile.isEmpty() ? ServerCertificate::defaultKeyFile(root) : options.keyFile;
    settings.sessions.idleSeconds = options.webSessionSeconds;
    settings.sessions.most = options.webSessions;
    settings.sessions.perUser = options.webSessionsPerUser;
    auto web = std::make_unique<WebServer>(context, settings);
    if (!web->start(error))
        return nullptr;
    serverLog(QStringLiteral("stock-take page on https://%1:%2/").arg(settings.address).arg(web->port()));
    return web;
}

WebServer::WebServer(ServerContext &context, const Settings &settings)
    : m_settings(settings), m_sessions(context, settings.sessions), m_sweep(new QTimer(this))
{
    m_sweep->setInterval(std::clamp(m_sessions.idleSeconds() * 1000 / 2, 500, 60 * 1000));
    connect(m_sweep, &QTimer::timeout, this, [this] { m_sessions.sweep(); });
    m_sweep->start();
}

WebServer::~WebServer()
{
    if (m_server)
        m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_sessions.clear();
}

bool WebServer::start(QString *error)
{
    m_server = std::make_unique<httplib::SSLServer>(m_settings.certificateFile.toLocal8Bit().constData(),
                                                    m_settings.keyFile.toLocal8Bit().constData());
    if (!m_server->is_valid()) {
        *error = QStringLiteral("cannot use %1 and %2 for the web page").arg(m_settings.certificateFile, m_settings.keyFile);
        return false;
    }
    m_server->set_payload_max_length(64 * 1024);
    m_server->set_read_timeout(20, 0);
    m_server->set_write_timeout(20, 0);
    route();
    const std::string address = m_settings.address.toStdString();
    m_port = m_settings.port == 0 ? m_server->bind_to_any_port(address) : m_server->bind_to_port(address, m_settings.port)
                                                                               ? m_settings.port
                                                                               : -1;
    if (m_port <= 0) {
        *error = QStringLiteral("cannot listen on web port %1").arg(m_settings.port);
        return false;
    }
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    return true;
}

void WebServer::serveFile(const char *path, const char *resource, const char *type)
{
    const QString name = QString::fromLatin1(resource);
    const std::string contentType = type;
    m_server->Get(path, [name, contentType](const httplib::Request &, httplib::Response &response) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) {
            response.status = 404;
            return;
        }
        response.set_header("Cache-Control", "no-cache");
        response.set_content(file.readAll().toStdString(), contentType);
    });
}

void WebServer::route()
{
    m_server->set_default_headers({{"X-Content-Type-Options", "nosniff"},
                                   {"Referrer-Policy", "no-referrer"},
                                   {"Strict-Transport-Security", "max-age=31536000"},
                                   {"Content-Security-Policy",
                                    "default-src 'self'; img-src 'self' data: blob:; media-src 'self' blob:; "
                                    "frame-ancestors 'none'"}});
    serveFile("/", ":/web/index.html", "text/html; charset=utf-8");
    serveFile("/app.js", ":/web/app.js", "text/javascript; charset=utf-8");
    serveFile("/style.css", ":/web/style.css", "text/css; charset=utf-8");
    serveFile("/zxing.min.js", ":/web/zxing.min.js", "text/javascript; charset=utf-8");
    // Keeps the page, its decoder and the open stock-take for opening offline;
    // from the page's own folder, so its scope is the whole page.
    serveFile("/sw.js", ":/web/sw.js", "text/javascript; charset=utf-8");

    m_server->Get("/api/accountsets", [this](const httplib::Request &request, httplib::Response &response) {
        QJsonArray sets;
        try {
            for (const auto &[number, name] : m_sessions.accountSets(toQ(request.remote_addr)))
                sets.append(QJsonObject{{QStringLiteral("id"), number}, {QStringLiteral("name"), name}});
        } catch (const std::exception &) {
            refuse(response, 503, QStringLiteral("读取帐套列表失败"));
            return;
        }
        answer(response, 200, {{QStringLiteral("accountSets"), sets}});
    });
    m_server->Post("/api/signin", [this](const httplib::Request &request, httplib::Response &response) {
        signIn(request, response);
    });
    m_server->Post("/api/signout", [this](const httplib::Request &request, httplib::Response &response) {
        // Only the page's own request: another site's form cannot sign a phone out.
        if (!jsonBody(request, response))
            return;
        m_sessions.signOut(cookieToken(request));
        response.set_header("Set-Cookie", std::string(CookieName) + "=; Path=/; Max-Age=0; HttpOnly; Secure; SameSite=Strict");
        answer(response, 200, {});
    });
    m_server->Get("/api/session", [this](const httplib::Request &request, httplib::Response &response) {
        withSession(request, response, [&](WebSession &session) {
            answer(response, 200, whoJson(session));
        });
    });
    m_server->Get("/api/stocktakes", [this](const httplib::Request &request, httplib::Response &response) {
        withSession(request, response, [&](WebSession &session) {
            QJsonArray list;
            for (const StockTakeCounter::Header &header : StockTakeCounter(*session.fwq).stockTakes())
                list.append(headerJson(header));
            answer(response, 200, {{QStringLiteral("stockTakes"), list}});
        });
    });
    m_server->Get(R"(/api/stocktakes/([A-Za-z0-9_-]{1,64}))", [this](const httplib::Request &request,
                                                                     httplib::Response &response) {
        const QString key = toQ(request.matches[1]);
        withSession(request, response, [&](WebSession &session) {
            StockTakeCounter counter(*session.fwq);
            QJsonObject body = headerJson(counter.header(key));
            body.insert(QStringLiteral("totals"), totalsJson(counter.totals(key)));
            body.insert(QStringLiteral("lines"), linesJson(counter.lines(key)));
            QJsonArray recent;
            for (const StockTakeCounter::Outcome &outcome : counter.recentScans(key, 20))
                recent.append(outcomeJson(outcome));
            body.insert(QStringLiteral("recent"), recent);
            answer(response, 200, body);
        });
    });
    m_server->Post(R"(/api/stocktakes/([A-Za-z0-9_-]{1,64})/scans)", [this](const httplib::Request &request,
                                                                            httplib::Response &response) {
        const QString key = toQ(request.matches[1]);
        withSession(request, response, [&](WebSession &session) { scan(session, key, request, response); });
    });
}

void WebServer::withSession(const httplib::Request &request, httplib::Response &response,
                            const std::function<void(WebSession &)> &work)
{
    const std::shared_ptr<WebSession> session = m_sessions.find(cookieToken(request));
    if (!session) {
        answer(response, 401, {{QStringLiteral("error"), QStringLiteral("登录已过期，请重新登录")},
                               {QStringLiteral("signIn"), true}});
        return;
    }
    QMutexLocker lock(&session->busy);
    try {
        work(*session);
    } catch (const MethodError &failure) {
        refuse(response, 409, failure.message());
    } catch (const storage::DatabaseError &failure) {
        refuse(response, 409, failure.message());
    } catch (const std::exception &failure) {
        serverError(QStringLiteral("phone %1: %2").arg(session->address, QString::fromUtf8(failure.what())));
        refuse(response, 500, QStringLiteral("服务器内部错误，请稍后再试"));
    }
}

void WebServer::signIn(const httplib::Request &request, httplib::Response &response)
{
    const std::optional<QJsonObject> body = jsonBody(request, response);
    if (!body)
        return;
    QString error;
    std::pair<QString, std::shared_ptr<WebSession>> signedIn;
    try {
        signedIn = m_sessions.signIn(body->value(QStringLiteral("accountSet")).toString(),
                                     body->value(QStringLiteral("user")).toString(),
                                     body->value(QStringLiteral("password")).toString(), toQ(request.remote_addr), &error);
    } catch (const MethodError &failure) {
        error = failure.message();
    } catch (const storage::DatabaseError &failure) {
        error = failure.message();
    }
    if (!signedIn.second) {
        refuse(response, error.contains(QStringLiteral("权限")) ? 403 : 401, error);
        return;
    }
    response.set_header("Set-Cookie", std::string(CookieName) + '=' + signedIn.first.toStdString()
                                          + "; Path=/; Max-Age=" + std::to_string(m_sessions.lifeSeconds())
                                          + "; HttpOnly; Secure; SameSite=Strict");
    answer(response, 200, whoJson(*signedIn.second));
}

void WebServer::scan(WebSession &session, const QString &key, const httplib::Request &request,
                     httplib::Response &response)
{
    const std::optional<QJsonObject> body = jsonBody(request, response);
    if (!body)
        return;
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
    const bool someoneElses = !madeBy.isEmpty() && madeBy != session.userCode;
    if (someoneElses && !body->value(QStringLiteral("takenOver")).toBool()) {
        refuse(response, 409, QStringLiteral("这条扫描是其他用户的，请由本人登录后发送"));
        return;
    }
    StockTakeCounter counter(*session.fwq);
    const StockTakeCounter::Outcome outcome = counter.count(key, scan);
    if (!outcome.again && outcome.result != StockTakeCounter::Repeated) {
        QString maker = someoneElses ? WebSessions::userName(*session.fwq, madeBy) : QString();
        if (someoneElses && maker.isEmpty())
            maker = QStringLiteral("用户 ") + madeBy.left(20); // deleted since
        const QString note = someoneElses ? QStringLiteral("（%1 的扫描，由 %2 发送）").arg(maker, session.user) : QString();
        logScan(session, key, outcome.code, outcome.result + note);
    }
    QJsonObject reply = outcomeJson(outcome);
    reply.insert(QStringLiteral("totals"), totalsJson(counter.totals(key)));
    answer(response, 200, reply);
}

void WebServer::logScan(WebSession &session, const QString &key, const QString &code, const QString &result)
{
    // As the desktop's WriteLog: after the commit, in the log database.
    try {
        session.fwq->writeLog(QStringLiteral("固定资产"), QStringLiteral("修改"),
                              QStringLiteral("手机扫描盘点") + key + u' ' + code + QStringLiteral("：") + result,
                              QStringLiteral("手机 ") + session.address);
    } catch (const std::exception &) {
        // The count stands; a log that cannot be written does not undo it.
    }
}
