#include "websessions.h"

#include <QMutexLocker>
#include <QRandomGenerator>

#include <atomic>

#include "servercontext.h"

namespace {

// Right 19, 资产盘点: what counting a stock-take needs on the desktop too.
constexpr int StockTakeRight = 19;

// Connection numbers of web sessions stay clear of the workstations'.
std::atomic<quint64> nextConnection{quint64(1) << 48};

QString newToken()
{
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex());
}

} // namespace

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
    std::unique_ptr<TFWQ> fwq = newServerObject(address);
    fwq->SetZT(QStringLiteral("0"));
    const ResultSet rows = fwq->provider(QStringLiteral("DataSetProvider1"))
                               .query(QStringLiteral("select ZTBH, ZTMC from ZT order by ZTBH"));
    QList<std::pair<QString, QString>> sets;
    for (const QVariantList &row : rows.rows)
        sets.append({row.value(0).toString(), row.value(1).toString()});
    return sets;
}

std::pair<QString, std::shared_ptr<WebSession>> WebSessions::signIn(const QString &accountSet, const QString &user,
                                                                    const QString &password, const QString &address,
                                                                    QString *error)
{
    QList<std::shared_ptr<WebSession>> ended;
    {
        QMutexLocker lock(&m_mutex);
        ended = takeExpired(QDateTime::currentDateTimeUtc());
        if (m_sessions.size() >= m_limits.most) {
            *error = QStringLiteral("登录的手机过多，请稍后再试");
            return {};
        }
    }
    auto session = std::make_shared<WebSession>();
    session->fwq = newServerObject(address);
    if (!session->fwq->SignIn(accountSet, user, password)) {
        *error = QStringLiteral("用户名或密码错误（多次错误后需稍等再试）");
        return {};
    }
    if (!session->fwq->holdsRight(StockTakeRight)) {
        *error = QStringLiteral("您没有资产盘点的权限，请与管理员联系");
        return {};
    }
    session->user = session->fwq->provider(QStringLiteral("DataSetProvider1"))
                        .query(QStringLiteral("select YHMC from YH where YHCODE = %1").arg(session->fwq->SignedInUser()))
                        .rows.value(0)
                        .value(0)
                        .toString();
    session->accountSet = accountSet;
    session->address = address;
    const QString token = newToken();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QMutexLocker lock(&m_mutex);
    // Others may have signed in while this one's password was checked.
    if (m_sessions.size() >= m_limits.most) {
        *error = QStringLiteral("登录的手机过多，请稍后再试");
        lock.unlock();
        return {};
    }
    m_sessions.insert(token, Entry{session, now, now});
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
    ended.swap(m_sessions);
}
