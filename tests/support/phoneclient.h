#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <memory>

class RemoteClient;
class TestServer;

namespace httplib {
class Result;
class SSLClient;
} // namespace httplib

// A phone's browser talking to the server's stock-take page: JSON over
// HTTPS, keeping the session cookie it is given.
class PhoneClient
{
public:
    struct Reply
    {
        int status = 0; // 0: no answer
        QJsonObject body;
        QString cookie; // Set-Cookie as sent
        QHash<QString, QString> headers; // by their lower-case names
    };

    // The page's port, from the log of a server started with --web-port
    // (waits for the line); 0 when it never listens.
    static int webPort(TestServer &server);

    explicit PhoneClient(int port);
    ~PhoneClient();

    Reply get(const QString &path);
    Reply post(const QString &path, const QJsonObject &body, const char *type = "application/json");
    Reply postRaw(const QString &path, const QByteArray &body, const char *type = "application/json");
    Reply signIn(const QString &user, const QString &password, const QString &accountSet = QStringLiteral("1"));
    // A scan of `code` for stock-take `key`, with a new id unless given;
    // `at`: when it was made, yyyy-MM-ddTHH:mm:ss.
    Reply scan(const QString &key, const QString &code, const QString &id = {}, const QString &at = {});
    void setCookie(const QString &cookie) { m_cookie = cookie; }
    QString cookie() const { return m_cookie; }

private:
    Reply reply(const httplib::Result &result);

    std::unique_ptr<httplib::SSLClient> m_client;
    QString m_cookie;
};

// Users of the phone tests, made by the administrator's connection.
namespace phoneusers {

// A rights string holding right `granted` alone.
QString only(int granted);
// User `code` of the first account set, password "pw".
void add(RemoteClient &admin, qint64 code, const QString &name, const QString &rights);

} // namespace phoneusers
