/*
 * Keeps the web sign-ins as a hash from a random token to an Entry holding the session, its start
 * time and its last use, all guarded by m_mutex. signIn checks capacity under the lock, then
 * checks the password and the stock-take right on a fresh TFWQ outside it, and finally admits the
 * session under the lock again. find refreshes a session's last use. takeExpired is run by signIn,
 * find and sweep, and removes sessions that have been idle or alive too long. Removed sessions are
 * collected into locals that are released only after the mutex is free.
 */
#include "websessions.h"

#include <QMutexLocker>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>

#include "servercontext.h"

namespace {

// Right 19, 资产盘点: what counting a stock-take needs on the desktop too.
constexpr int StockTakeRight = 19;

// Connection numbers of web sessions stay clear of the workstations'.
std::atomic<quint64> nextConnection{quint64(1) << 48};

// Eight 32-bit words from the system generator make 32 bytes, which toHex turns into the 64
// lowercase hex digits that cookieToken expects.
QString newToken()
{
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex());
}

} // namespace

// Each web session gets its own TFWQ with a fresh connection number. The lambda returns a shutdown
// text while context.stopping is set, and an empty text otherwise.
std::unique_ptr<TFWQ> WebSessions::newServerObject(const QString &address)
{
    ServerContext &context = m_context;
    return std::make_unique<TFWQ>(
        m_context, SessionInfo{nextConnection.fetch_add(1),
                               [&context]() -> QString {
                                   return context.stopping.load() ? QStringLiteral("服务器正在关闭") : QString();
                               },
                               address});
}

QList<std::pair<QString, QString>> WebSessions::accountSets(const QString &address)
{
    // This is a temporary object set with SetZT("0"), and it is freed on return. Each row gives
    // the set's number and name.
    std::unique_ptr<TFWQ> fwq = newServerObject(address);
    fwq->SetZT(QStringLiteral("0"));
    const ResultSet rows = fwq->provider(QStringLiteral("DataSetProvider1"))
                               .query(QStringLiteral("select ZTBH, ZTMC from ZT order by ZTBH"));
    QList<std::pair<QString, QString>> sets;
    for (const QVariantList &row : rows.rows)
        sets.append({row.value(0).toString(), row.value(1).toString()});
    return sets;
}

QString WebSessions::userName(TFWQ &fwq, const QString &code)
{
    // Only a numeric code reaches the query, and it goes in as a number. Non-numeric text returns
    // empty, and so does a missing row, because value(0) of an empty list is an empty variant.
    bool number = false;
    const qint64 value = code.toLongLong(&number);
    if (!number)
        return {};
    return fwq.provider(QStringLiteral("DataSetProvider1"))
        .query(QStringLiteral("select YHMC from YH where YHCODE = %1").arg(value))
        .rows.value(0)
        .value(0)
        .toString();
}

QString WebSessions::refusal(const TFWQ &fwq)
{
    // Waits are rounded up. For example, 61 s gives 2 minutes, 119 minutes stays in minutes, and
    // 7200 s, which is 120 minutes, gives (120+59)/60 = 2 hours.
    const qint64 wait = fwq.signInWaitSeconds();
    if (wait <= 0)
        return QStringLiteral("用户名或密码错误（多次错误后需稍等再试）");
    // Roughly: the wait doubles with each further failure anyway.
    const qint64 minutes = (wait + 59) / 60;
    const QString when = minutes < 120 ? QStringLiteral("%1 分钟").arg(minutes)
                                       : QStringLiteral("%1 小时").arg((minutes + 59) / 60);
    return QStringLiteral("登录失败次数过多，请约 %1后再试").arg(when);
}

bool WebSessions::full(const QString &accountSet, const QString &user) const
{
    // Below the total limit the sessions are never full. At the limit, a user who already has a
    // session in the same set, with the name compared case-insensitively, may still proceed,
    // because admit can end that user's oldest session.
    if (m_sessions.size() < m_limits.most)
        return false;
    // Unless one of this user's phones can make room.
    for (const Entry &entry : m_sessions) {
        if (entry.session->accountSet == accountSet && entry.session->user.compare(user, Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

bool WebSessions::admit(const QString &token, const std::shared_ptr<WebSession> &session, const QDateTime &now,
                        QList<std::shared_ptr<WebSession>> *ended)
{
    const auto sameUser = [&](const Entry &entry) {
        return entry.session->userKey == session->userKey;
    };
    QList<QString> his;
    for (auto it = m_sessions.cbegin(); it != m_sessions.cend(); ++it) {
        if (sameUser(*it))
            his.append(it.key());
    }
    std::sort(his.begin(), his.end(),
              [&](const QString &a, const QString &b) { return m_sessions.value(a).lastUse < m_sessions.value(b).lastUse; });
    // The user's oldest sessions are ended until fewer than perUser remain. For example, with
    // perUser 2 and three sessions, the loop ends two (i=0 and i=1) and keeps one, so the new
    // session makes two.
    for (qsizetype i = 0; i + m_limits.perUser <= his.size(); ++i)
        ended->append(m_sessions.take(his[i]).session);
    // If the total limit was reached while the password was being checked, the sign-in is refused.
    // Sessions already ended above stay ended.
    if (m_sessions.size() >= m_limits.most)
        return false;
    m_sessions.insert(token, Entry{session, now, now});
    return true;
}

std::pair<QString, std::shared_ptr<WebSession>> WebSessions::signIn(const QString &accountSet, const QString &user,
                                                                    const QString &password, const QString &address,
                                                                    QString *error)
{
    QList<std::shared_ptr<WebSession>> ended; // let go after the lock
    {
        QMutexLocker lock(&m_mutex);
        // Expired sessions are dropped first, so they do not count against the limit.
        ended = takeExpired(QDateTime::currentDateTimeUtc());
        if (full(accountSet, user)) {
            *error = QStringLiteral("登录的手机过多，请稍后再试");
            return {};
        }
    }
    auto session = std::make_shared<WebSession>();
    session->fwq = newServerObject(address);
    // The password and right checks, the slow part, run without the lock.
    if (!session->fwq->SignIn(accountSet, user, password)) {
        *error = refusal(*session->fwq);
        return {};
    }
    if (!session->fwq->holdsRight(StockTakeRight)) {
        *error = QStringLiteral("您没有资产盘点的权限，请与管理员联系");
        return {};
    }
    session->userCode = QString::number(session->fwq->SignedInUser());
    // admit uses userKey to find the same user's other sessions.
    session->userKey = session->fwq->userKey();
    session->user = userName(*session->fwq, session->userCode);
    session->accountSet = accountSet;
    session->address = address;
    const QString token = newToken();
    QMutexLocker lock(&m_mutex);
    // Others may have signed in while this one's password was checked.
    if (!admit(token, session, QDateTime::currentDateTimeUtc(), &ended)) {
        *error = QStringLiteral("登录的手机过多，请稍后再试");
        lock.unlock();
        return {};
    }
    return {token, session};
}

std::shared_ptr<WebSession> WebSessions::find(const QString &token)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<std::shared_ptr<WebSession>> ended; // let go after the lock
    QMutexLocker lock(&m_mutex);
    ended = takeExpired(now);
    auto it = m_sessions.find(token);
    if (it == m_sessions.end())
        return {};
    // Every call that finds the session restarts its idle time.
    it->lastUse = now;
    return it->session;
}

void WebSessions::signOut(const QString &token)
{
    std::shared_ptr<WebSession> ended;
    QMutexLocker lock(&m_mutex);
    ended = m_sessions.take(token).session;
    lock.unlock();
    // Its connections close outside the lock, once a running scan is over.
}

QList<std::shared_ptr<WebSession>> WebSessions::takeExpired(const QDateTime &now)
{
    QList<std::shared_ptr<WebSession>> ended;
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        // A session ends once it has been idle for idleSeconds or alive for lifeSeconds, whichever
        // comes first. For example, with idleSeconds 600, a session last used 600 s ago is ended.
        if (it->lastUse.secsTo(now) >= m_limits.idleSeconds || it->started.secsTo(now) >= m_limits.lifeSeconds) {
            ended << it->session;
            it = m_sessions.erase(it);
        } else {
            ++it;
        }
    }
    return ended;
}

void WebSessions::sweep()
{
    QList<std::shared_ptr<WebSession>> ended;
    const QMutexLocker lock(&m_mutex);
    ended = takeExpired(QDateTime::currentDateTimeUtc());
}

void WebSessions::clear()
{
    QHash<QString, Entry> ended;
    QMutexLocker lock(&m_mutex);
    // swap empties the hash under the lock. The sessions themselves are freed when ended goes out
    // of scope, after the lock is released.
    ended.swap(m_sessions);
}
