#pragma once

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QString>

#include <memory>

#include "tfwq.h"

struct ServerContext;

// A phone signed in through the web page: its own server object (the
// connections and rights a workstation's session has), used by one request
// at a time.
struct WebSession
{
    QMutex busy;
    std::unique_ptr<TFWQ> fwq;
    QString user;     // YHMC
    QString userCode; // YHCODE
    QString userKey;  // account set and YHCODE: who holds how many phones
    QString accountSet;
    QString address;
};

// The signed-in phones by their cookie's token. A session ends after it was
// idle for `idleSeconds`, at the latest `lifeSeconds` after sign-in. At most
// `most` phones are signed in, `perUser` of one user: that user's next
// sign-in ends his longest idle one (a phone put aside, a cookie lost).
class WebSessions
{
public:
    struct Limits
    {
        int idleSeconds = 30 * 60;
        int lifeSeconds = 12 * 60 * 60;
        int most = 30;
        int perUser = 3;
    };

    WebSessions(ServerContext &context, const Limits &limits) : m_context(context), m_limits(limits) {}

    // A new session signed in as `user`; null with why in *error when the
    // name or password is wrong, the user must wait after failures, lacks
    // the stock-take right, or there are too many sessions.
    std::pair<QString, std::shared_ptr<WebSession>> signIn(const QString &accountSet, const QString &user,
                                                           const QString &password, const QString &address,
                                                           QString *error);
    // The session of `token`, null when there is none or it expired.
    std::shared_ptr<WebSession> find(const QString &token);
    void signOut(const QString &token);
    // The name of user `code` of the set `fwq` is signed in to; empty when
    // there is none.
    static QString userName(TFWQ &fwq, const QString &code);
    // The account sets a sign-in may name: number and name.
    QList<std::pair<QString, QString>> accountSets(const QString &address);
    int lifeSeconds() const { return m_limits.lifeSeconds; }
    int idleSeconds() const { return m_limits.idleSeconds; }
    // Ends the sessions past their time: each holds its account set open.
    void sweep();
    void clear();

private:
    struct Entry
    {
        std::shared_ptr<WebSession> session;
        QDateTime started;
        QDateTime lastUse;
    };

    std::unique_ptr<TFWQ> newServerObject(const QString &address);
    // Why a sign-in failed, in words for the phone.
    static QString refusal(const TFWQ &fwq);
    // Adds `session` under `token`, ending the user's longest idle session
    // when he is at his limit; false when the phones are too many. Locked.
    bool admit(const QString &token, const std::shared_ptr<WebSession> &session, const QDateTime &now,
               QList<std::shared_ptr<WebSession>> *ended);
    bool full(const QString &accountSet, const QString &user) const;
    // Takes the expired sessions out; the caller lets them go once the
    // lock is released (closing their connections takes time).
    QList<std::shared_ptr<WebSession>> takeExpired(const QDateTime &now);

    ServerContext &m_context;
    const Limits m_limits;
    QMutex m_mutex;
    QHash<QString, Entry> m_sessions;
};
