/*
 * Wraps an HTTPS client for the stock-take page's JSON API. Each request carries the stored
 * session cookie, and reply turns every result into a Reply and keeps any new cookie, so requests
 * after signIn are made as that user. webPort reads the page's port from the server log.
 */
#include "phoneclient.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QUuid>

#include <httplib.h>

#include "testserver.h"

int PhoneClient::webPort(TestServer &server)
{
    if (!server.waitForOutput(QStringLiteral("stock-take page on https://")))
        return 0;
    // The first such line gives the port: "...:8443/" yields 8443.
    static const QRegularExpression port(QStringLiteral("stock-take page on https://[^ ]*:(\\d+)/"));
    return port.match(server.output()).captured(1).toInt();
}

PhoneClient::PhoneClient(int port) : m_client(std::make_unique<httplib::SSLClient>("127.0.0.1", port))
{
    // The server's own certificate: what a phone trusts once by hand.
    m_client->enable_server_certificate_verification(false);
    // 60 seconds, 0 microseconds.
    m_client->set_read_timeout(60, 0);
}

PhoneClient::~PhoneClient() = default;

namespace {

httplib::Headers cookieHeader(const QString &cookie)
{
    // No cookie yet means no header at all rather than an empty one.
    if (cookie.isEmpty())
        return {};
    return {{"Cookie", cookie.toStdString()}};
}

} // namespace

PhoneClient::Reply PhoneClient::get(const QString &path)
{
    return reply(m_client->Get(path.toStdString().c_str(), cookieHeader(m_cookie)));
}

PhoneClient::Reply PhoneClient::post(const QString &path, const QJsonObject &body, const char *type)
{
    return postRaw(path, QJsonDocument(body).toJson(QJsonDocument::Compact), type);
}

PhoneClient::Reply PhoneClient::postRaw(const QString &path, const QByteArray &body, const char *type)
{
    return reply(m_client->Post(path.toStdString().c_str(), cookieHeader(m_cookie), body.toStdString(), type));
}

PhoneClient::Reply PhoneClient::signIn(const QString &user, const QString &password, const QString &accountSet)
{
    return post(QStringLiteral("/api/signin"), {{QStringLiteral("accountSet"), accountSet},
                                                {QStringLiteral("user"), user},
                                                {QStringLiteral("password"), password}});
}

PhoneClient::Reply PhoneClient::scan(const QString &key, const QString &code, const QString &id, const QString &at)
{
    // A new 32-hex-digit id per scan, unless the test passes one to repeat a scan.
    return post(QStringLiteral("/api/stocktakes/%1/scans").arg(key),
                {{QStringLiteral("id"), id.isEmpty() ? QUuid::createUuid().toString(QUuid::Id128) : id},
                 {QStringLiteral("code"), code},
                 {QStringLiteral("at"), at}});
}

PhoneClient::Reply PhoneClient::reply(const httplib::Result &result)
{
    Reply reply;
    // A request with no result gives status 0 and empty fields.
    if (!result)
        return reply;
    reply.status = result->status;
    // A body that is not a JSON object gives an empty object.
    reply.body = QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object();
    reply.cookie = QString::fromStdString(result->get_header_value("Set-Cookie"));
    for (const auto &[name, value] : result->headers)
        reply.headers.insert(QString::fromStdString(name).toLower(), QString::fromStdString(value));
    if (!reply.cookie.isEmpty())
        m_cookie = reply.cookie.section(u';', 0, 0);
    return reply;
}

QString phoneusers::only(int granted)
{
    QString rights(110, u'0');
    // granted is 1-based: only(5) sets index 4 of 110 '0's.
    rights[granted - 1] = u'1';
    return rights;
}

void phoneusers::add(RemoteClient &admin, qint64 code, const QString &name, const QString &rights)
{
    // Every user made here gets the password "pw".
    admin.exec(QStringLiteral("DataSetProvider1"),
               QStringLiteral("insert into YH (YHCODE, YHMC, YHQX, BZ) values (%1, '%2', '%3', '')").arg(code).arg(name, rights));
    admin.call(QStringLiteral("SetUserPassword"), {QString::number(code), QStringLiteral("pw")});
}
