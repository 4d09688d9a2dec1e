#include "tfwq.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <malloc.h>

#include <atomic>
#include <chrono>

#include "backupscheduler.h"
#include "datetext.h"
#include "password.h"
#include "sqltext.h"
#include "methoderror.h"
#include "schema.h"
#include "servercontext.h"
#include "serverlog.h"

using storage::DatabaseError;

namespace {

// What closed databases freed goes back to the system, at most once a
// second for all sessions (the walk through the heap is not free): left in
// the threads' heaps it would make thousands of quiet sessions look large.
void giveBackFreedMemory()
{
    static std::atomic<qint64> lastMs = 0;
    const qint64 nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
    qint64 last = lastMs.load();
    if (nowMs - last < 1000 || !lastMs.compare_exchange_strong(last, nowMs))
        return;
    malloc_trim(0);
}

QString fileHash(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (file.open(QIODevice::ReadOnly))
        hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

QString unquoteIdentifier(const QString &name)
{
    if (name.size() >= 2 && ((name.front() == u'[' && name.back() == u']') || (name.front() == u'"' && name.back() == u'"')))
        return name.mid(1, name.size() - 2);
    return name;
}

// Rights numbers of the screens whose methods the server guards.
constexpr int OperationLogRight = 43;  // 系统操作日志
constexpr int AccountSetsRight = 44;   // 帐套设置
constexpr int BackupRight = 45;        // 数据备份
constexpr int RestoreRight = 46;       // 数据恢复
constexpr int UsersRight = 47;         // 用户及权限
constexpr int InitialisationRight = 48; // 系统初始化

// What one log row may hold, and how many one transaction may queue.
constexpr qsizetype MaxLogWordLength = 50;
constexpr qsizetype MaxLogRemarkLength = 2000;
constexpr std::size_t MaxPendingLogRows = 100;

QString logFailure(const storage::DatabaseError &error)
{
    return QStringLiteral("操作日志写入失败：") + error.message();
}

// How long a write trusts the rights it read when no session of this
// server wrote YH meanwhile (other servers of a PostgreSQL cluster may).
constexpr qint64 RightsFreshMs = 10 * 1000;

} // namespace

// Closes this object's own connection to a file while a file method works
// on it, and opens it again afterwards (on the new file when the method
// replaced it). Declared before any exclusive claim, so it reopens only
// once the file is free again.
class TFWQ::Reopen
{
public:
    Reopen(TFWQ &fwq, int number) : m_fwq(fwq)
    {
        if (!fwq.m_accountSet.is(number))
            return;
        m_number = number;
        fwq.m_accountSet = {};
    }
    ~Reopen()
    {
        if (m_number < 0)
            return;
        try {
            m_fwq.m_accountSet = m_fwq.connectDatabase(m_number);
        } catch (const DatabaseError &) {
            // The file is gone or broken: the next SetZT says so.
        }
    }
    Reopen(const Reopen &) = delete;
    Reopen &operator=(const Reopen &) = delete;

private:
    TFWQ &m_fwq;
    int m_number = -1;
};

TFWQ::TFWQ(ServerContext &context, SessionInfo session)
    : m_context(context), m_session(std::move(session))
{
    // As before: a log that cannot be opened only fails when it is used.
    try {
        m_log = connectDatabase(storage::Store::Log);
        m_log.connection->dropTriggersAndViews();
    } catch (const DatabaseError &) {
    }
}

TFWQ::~TFWQ()
{
    // Connections close here; the engine rolls back whatever is still open,
    // and a set created or removed with the master's transaction is undone.
    m_master = {};
    endSetChanges(false);
}

void TFWQ::endSetChanges(bool committed)
{
    if (committed) {
        for (SetChange &pending : m_setChanges) {
            try {
                pending.change->committed();
            } catch (const DatabaseError &) {
                // What could not be removed is left aside; the set is gone.
            }
            try {
                if (pending.created)
                    startChain(pending.created);
            } catch (const MethodError &error) {
                // The set exists; its chain starts with its first change instead.
                serverWarning(error.message());
            }
        }
    }
    m_setChanges.clear();
}

storage::Connection &TFWQ::provider(const QString &name)
{
    if (name != u"DataSetProvider1")
        requireSignedIn(name);
    const auto require = [&name](OpenFile &file, const char *closedWhy) -> storage::Connection & {
        if (!file)
            throw MethodError(QStringLiteral("%1: %2").arg(name, QString::fromUtf8(closedWhy)));
        return *file.connection;
    };
    if (name == u"DataSetProvider1")
        return require(m_accountSet, "帐套数据库没有打开（先调用 SetZT）");
    if (name == u"DataSetProviderSetZT")
        return require(m_master, "主数据库没有打开（先调用 ConnectZT0）");
    if (name == u"DataSetProviderLogFile")
        return require(m_log, "日志数据库无法打开");
    throw MethodError(QStringLiteral("没有这个数据提供者: %1").arg(quoted(name)));
}

TFWQ::OpenFile TFWQ::connectDatabase(int database)
{
    OpenFile file;
    file.lease = use(database);
    file.database = database;
    storage::StatementPolicy policy;
    ServerContext &context = m_context;
    const SessionInfo session = m_session;
    policy.stopReason = [&context, session]() -> QString {
        if (context.stopping.load(std::memory_order_relaxed))
            return QStringLiteral("服务器正在关闭，语句已停止");
        return session.stopReason ? session.stopReason() : QString();
    };
    policy.timeLimitMs = m_context.limits.statementTimeoutMs;
    policy.finished = [this, &context, session](const QString &sql, qint64 elapsedMs) {
        context.statements.record(session.connection, sql, elapsedMs);
        noteUsersWritten();
    };
    policy.anonymous = !m_user && database != storage::Store::Log;
    policy.hidePasswords = true;
    policy.hideAuditTrail = true;
    policy.protectUsers = !(m_user && m_user->managesUsers);
    policy.mayWrite = [this, database](const QString &table, storage::WriteKind kind, const QString &column) {
        if (table.compare(u"YH", Qt::CaseInsensitive) == 0)
            m_wroteUsers = true;
        return m_user && currentRights().mayWrite(database, table, kind, column);
    };
    file.connection = LazyConnection([this, database, policy] {
        std::unique_ptr<storage::Connection> connection = m_context.store->open(database);
        connection->setPolicy(policy);
        connection->setAuditActor(auditActor());
        if (m_context.limits.maxDatabasePages > 0)
            connection->limitPageCount(m_context.limits.maxDatabasePages);
        return connection;
    });
    return file;
}

storage::AuditActor TFWQ::auditActor() const
{
    return {m_user ? m_user->name : QString(), m_computer, m_session.peerAddress};
}

void TFWQ::applyAuditActor()
{
    // A closed connection takes the actor when it opens again.
    for (OpenFile *file : {&m_accountSet, &m_master}) {
        if (storage::Connection *open = file->connection.opened())
            open->setAuditActor(auditActor());
    }
}

bool TFWQ::inTransaction() const
{
    return m_accountSet.connection.inTransaction() || m_master.connection.inTransaction();
}

bool TFWQ::abandonTransactions(const QString &why)
{
    bool any = false;
    for (OpenFile *file : {&m_accountSet, &m_master}) {
        if (file->connection.inTransaction()) {
            file->connection->abandonTransaction(why);
            any = true;
        }
    }
    endSetChanges(false);
    endSole();
    m_pendingLog.clear();
    return any;
}

void TFWQ::refuseDuringTransaction(const char *what, bool masterToo) const
{
    for (const OpenFile *file : {&m_accountSet, &m_master}) {
        if (file == &m_master && !masterToo)
            continue;
        if (file->connection.inTransaction())
            throw MethodError(QStringLiteral("有未完成的事务，不能%1帐套（先提交或回滚）").arg(QString::fromUtf8(what)));
    }
}

int TFWQ::accountSetNumber(const QString &text, bool allowMaster) const
{
    const std::optional<int> number = parseAccountSetNumber(text, allowMaster);
    if (!number) {
        throw MethodError(allowMaster ? QStringLiteral("帐套号无效: \"%1\"（应为 0 到 10 的整数）").arg(quoted(text))
                                      : QStringLiteral("帐套号无效: \"%1\"（应为 1 到 10 的整数）").arg(quoted(text)));
    }
    return *number;
}

int TFWQ::ownAccountSet(const QString &text, bool allowMaster)
{
    const int number = accountSetNumber(text, allowMaster);
    if (number == storage::Store::Master) {
        requireRight(AccountSetsRight);
        return number;
    }
    requireSignedIn(QStringLiteral("帐套 %1").arg(number));
    // Rights are per set: another set is reached by signing in to it.
    if (number != m_user->accountSet)
        throw MethodError(QStringLiteral("只能备份或恢复已登录的帐套（%1），请登录帐套 %2 后再操作")
                              .arg(m_user->accountSet)
                              .arg(number));
    return number;
}

QString TFWQ::withinSite(const QString &message) const
{
    QString told = message;
    const QString root = QDir::cleanPath(m_context.folder.root());
    told.replace(root + u'/', QString());
    const QString real = QFileInfo(root).canonicalFilePath();
    if (!real.isEmpty())
        told.replace(real + u'/', QString());
    return told;
}

TFWQ::OpenFile TFWQ::serverDatabase(int database)
{
    OpenFile file;
    file.lease = use(database);
    file.database = database;
    file.connection = LazyConnection([this, database] {
        std::unique_ptr<storage::Connection> connection = m_context.store->open(database);
        // A file from an older server may still hold what a client made there.
        connection->dropTriggersAndViews();
        // What the server changes for a user is that user's change.
        connection->setAuditActor(auditActor());
        return connection;
    });
    return file;
}

void TFWQ::requireSignedIn(const QString &what) const
{
    if (!m_user)
        throw MethodError(QStringLiteral("请先登录（SignIn）: %1").arg(quoted(what)));
}

void TFWQ::requireRight(int position)
{
    requireSignedIn(QStringLiteral("权限 %1").arg(position));
    if (!readRights().holds(position))
        throw MethodError(storage::noWriteRightMessage());
}

bool TFWQ::holdsRight(int position)
{
    return signedIn() && readRights().holds(position);
}

WriteRights TFWQ::readRights()
{
    m_rightsGeneration = m_context.usersChanged.load();
    OpenFile users = serverDatabase(m_user->accountSet);
    const ResultSet result = users.connection->query(
        QStringLiteral("select YHMC, YHQX from YH where YHCODE = %1").arg(m_user->code));
    // A user deleted meanwhile holds no right.
    m_rights = result.rows.isEmpty() ? WriteRights()
                                     : WriteRights(result.rows.first().value(1).toString(),
                                                   result.rows.first().value(0).toString());
    m_rightsRead.start();
    return m_rights;
}

const WriteRights &TFWQ::currentRights()
{
    if (!m_rightsRead.isValid() || m_rightsRead.elapsed() > RightsFreshMs
        || m_rightsGeneration != m_context.usersChanged.load())
        readRights();
    return m_rights;
}

void TFWQ::noteUsersWritten()
{
    if (!m_wroteUsers)
        return;
    // Told after the statement and again after the commit, so no session
    // keeps rights it read before the change was visible.
    m_context.usersChanged.fetch_add(1);
    if (!(m_accountSet && m_accountSet.connection->inTransaction()))
        m_wroteUsers = false;
}

QList<QVariantList> TFWQ::usersNamed(OpenFile &file, const QString &user)
{
    return file.connection->query(QStringLiteral("select YHCODE, YHMM from YH where YHMC = '") + sqlEscape(user)
                                  + u'\'').rows;
}

void TFWQ::logFailedSignIn(const QString &user, const QString &accountSet, const QString &why)
{
    try {
        OpenFile log = serverDatabase(storage::Store::Log);
        log.connection->execute(
            QStringLiteral("insert into LogFile(Time_CZ, Table_CZ, Person, Ting, Computer, Remark)values('")
            + sqlEscape(datetext::dateTime(QDateTime::currentDateTime())) + QStringLiteral("','系统功能','")
            + sqlEscape(user.left(100)) + QStringLiteral("','") + sqlEscape(why) + QStringLiteral("','")
            + sqlEscape(m_session.peerAddress) + QStringLiteral("','帐套：") + sqlEscape(accountSet.left(20))
            + QStringLiteral("')"));
    } catch (const DatabaseError &) {
        // The sign-in is refused all the same.
    }
}

bool TFWQ::SignIn(const QString &id, const QString &user, const QString &password)
{
    const int number = accountSetNumber(id, false);
    // Failures count per user of the set; a very long name by its beginning.
    const QString userKey = QString::number(number) + u'/' + user.left(100).toCaseFolded();
    const ServerContext &context = m_context;
    SignInThrottle::Attempt attempt = m_context.signIns.begin(
        m_session.peerAddress, userKey, [&context] { return context.stopping.load(std::memory_order_relaxed); });
    m_signInWait = attempt.waitSeconds();
    if (!attempt.admitted()) {
        logFailedSignIn(user, id, attempt.verdict() == SignInThrottle::Verdict::Busy
                                      ? QStringLiteral("登录被推迟（同时登录过多）")
                                      : QStringLiteral("登录被推迟（多次失败）"));
        return false;
    }
    const int rounds = m_context.limits.passwordRounds;
    std::optional<qint64> match;
    QString stored;
    {
        OpenFile users = serverDatabase(number);
        const QList<QVariantList> named = usersNamed(users, user);
        // A name nobody has costs what a wrong password costs.
        if (named.isEmpty())
            checkPasswordEvenly(password, QString(), rounds);
        int matches = 0;
        for (const QVariantList &row : named) {
            if (checkPasswordEvenly(password, row.value(1).toString(), rounds)) {
                ++matches;
                match = row.value(0).toLongLong();
                stored = row.value(1).toString();
            }
        }
        // Two users with the same name and password cannot be told apart.
        if (matches != 1)
            match.reset();
        if (match && passwordNeedsUpgrade(stored, rounds)) {
            try {
                users.connection->execute(QStringLiteral("update YH set YHMM = '%1' where YHCODE = %2")
                                              .arg(sqlEscape(encodePassword(password, rounds)))
                                              .arg(*match));
            } catch (const DatabaseError &) {
                // Busy: the next sign-in tries again.
            }
        }
    }
    if (!match) {
        attempt.failed();
        logFailedSignIn(user, id, QStringLiteral("登录失败"));
        return false;
    }
    attempt.succeeded();
    m_user = User{number, *match};
    m_user->managesUsers = readRights().holds(UsersRight);
    m_user->name = m_rights.userName();
    SetZT(id);
    applyAuditActor();
    return true;
}

QString TFWQ::userKey() const
{
    return m_user ? QString::number(m_user->accountSet) + u'/' + QString::number(m_user->code) : QString();
}

qint64 TFWQ::SignedInUser() const
{
    requireSignedIn(QStringLiteral("SignedInUser"));
    return m_user->code;
}

bool TFWQ::ChangePassword(const QString &oldPassword, const QString &newPassword)
{
    requireSignedIn(QStringLiteral("ChangePassword"));
    OpenFile users = serverDatabase(m_user->accountSet);
    const ResultSet result = users.connection->query(
        QStringLiteral("select YHMM, YHMC from YH where YHCODE = %1").arg(m_user->code));
    if (result.rows.isEmpty())
        return false;
    // Checking the old password costs a key derivation, as a sign-in does,
    // and a wrong one counts as a failed sign-in of this user.
    const QString userKey = QString::number(m_user->accountSet) + u'/' + result.rows.first().value(1).toString().left(100).toCaseFolded();
    const ServerContext &context = m_context;
    SignInThrottle::Attempt attempt = m_context.signIns.begin(
        m_session.peerAddress, userKey, [&context] { return context.stopping.load(std::memory_order_relaxed); });
    if (!attempt.admitted())
        throw MethodError(attempt.verdict() == SignInThrottle::Verdict::Busy
                              ? QStringLiteral("服务器正忙，请稍后再试")
                              : QStringLiteral("密码错误次数过多，请稍后再试"));
    if (!checkPasswordEvenly(oldPassword, result.rows.first().value(0).toString(), m_context.limits.passwordRounds)) {
        attempt.failed();
        return false;
    }
    attempt.succeeded();
    users.connection->execute(QStringLiteral("update YH set YHMM = '%1' where YHCODE = %2")
                                  .arg(sqlEscape(encodePassword(newPassword, m_context.limits.passwordRounds)))
                                  .arg(m_user->code));
    return true;
}

void TFWQ::SetUserPassword(const QString &code, const QString &password)
{
    // The administrator (user 1) sets others' passwords in 修改密码 too.
    requireSignedIn(QStringLiteral("SetUserPassword"));
    if (m_user->code != 1)
        requireRight(UsersRight);
    bool ok = false;
    const qint64 number = code.toLongLong(&ok);
    if (!ok)
        throw MethodError(QStringLiteral("用户编号无效: \"%1\"").arg(quoted(code)));
    OpenFile users = serverDatabase(m_user->accountSet);
    const qint64 changed = users.connection->execute(
        QStringLiteral("update YH set YHMM = '%1' where YHCODE = %2")
            .arg(sqlEscape(encodePassword(password, m_context.limits.passwordRounds)))
            .arg(number));
    if (changed == 0)
        throw MethodError(QStringLiteral("没有编号为 %1 的用户").arg(number));
}

void TFWQ::SetZT(const QString &id)
{
    const int number = accountSetNumber(id, true);
    if (m_user && number != m_user->accountSet)
        throw MethodError(QStringLiteral("本连接已登录帐套 %1，不能打开帐套 %2（请重新登录）").arg(m_user->accountSet).arg(id));
    m_accountSet = {};
    endSole();
    m_accountSet = connectDatabase(number);
    upgrade(m_accountSet);
}

void TFWQ::upgrade(OpenFile &file)
{
    // A file made before a table was added gets it here. Should another
    // session hold the write lock too long, the next opening tries again.
    try {
        storage::schema::upgradeAccountSet(*file.connection);
    } catch (const DatabaseError &) {
    }
}

void TFWQ::transaction(OpenFile &file, const QString &str, const char *what)
{
    if (str != u"BeginTrans" && str != u"CommitTrans" && str != u"RollbackTrans")
        return;
    if (!file)
        throw MethodError(QString::fromUtf8(what));
    if (str == u"BeginTrans")
        file.connection->beginTransaction();
    else if (str == u"CommitTrans")
        file.connection->commitTransaction();
    else
        file.connection->rollbackTransaction();
}

void TFWQ::Sting(const QString &str)
{
    // Whatever the outcome of a commit or rollback, the transaction is over.
    const auto over = qScopeGuard([this, &str] {
        if (str == u"CommitTrans" || str == u"RollbackTrans") {
            endSole();
            m_pendingLog.clear();
            m_clientTransaction = false;
        }
    });
    if (str == u"CommitTrans" && !m_pendingLog.empty() && m_accountSet && m_accountSet.connection->inTransaction())
        commitWithLog();
    else
        transaction(m_accountSet, str, "帐套数据库没有打开（先调用 SetZT）");
    // Rows of a transaction the connection lost with its file are not this one's.
    if (str == u"BeginTrans") {
        m_pendingLog.clear();
        m_clientTransaction = true;
    }
    if (str == u"RollbackTrans")
        m_wroteUsers = false;
    noteUsersWritten();
}

storage::Store::Claim TFWQ::use(int database)
{
    // Held by this session alone (BeginTransAlone): its own further
    // connections are its own use, and must not wait for itself.
    if (m_sole && m_soleDatabase == database)
        return {};
    return m_context.store->use(database);
}

bool TFWQ::BeginTransAlone()
{
    requireRight(InitialisationRight);
    if (!m_accountSet)
        throw MethodError(QStringLiteral("帐套数据库没有打开（先调用 SetZT）"));
    refuseDuringTransaction("初始化", false);
    // Its own use of the set is the one allowed.
    storage::Store::Claim sole;
    if (!m_context.store->tryExclusive(m_accountSet.database, &sole, 1))
        return false;
    m_accountSet.connection->beginTransaction();
    // The trail goes on through an initialisation: the rows it empties are
    // recorded after this event, in the same commit (or none of it).
    try {
        m_accountSet.connection->appendAuditEvent(QStringLiteral("initialise"), QStringLiteral("{}"));
    } catch (const DatabaseError &error) {
        m_accountSet.connection->rollbackTransaction();
        throw MethodError(QStringLiteral("无法写入审计记录: %1").arg(error.message()));
    }
    m_pendingLog.clear();
    m_clientTransaction = true;
    m_sole = std::move(sole);
    m_soleDatabase = m_accountSet.database;
    return true;
}

QString TFWQ::GetTime() const
{
    return datetext::dateTime(QDateTime::currentDateTime());
}

void TFWQ::GetClient(const QString &name, const QString &inOut)
{
    if (name.size() > ClientList::MaxNameLength)
        throw MethodError(QStringLiteral("计算机名过长（最多 %1 个字符）").arg(ClientList::MaxNameLength));
    if (inOut == u"In") {
        if (m_context.clients.checkIn(m_session.connection, name) == ClientList::CheckIn::TooMany)
            throw MethodError(QStringLiteral("一个连接最多登记 %1 个计算机名").arg(ClientList::MaxNamesPerConnection));
        // The log names it, also after the sign-off's own row.
        m_computer = name;
        applyAuditActor();
    } else if (inOut == u"Out") {
        m_context.clients.checkOut(m_session.connection, name);
    } else {
        m_context.clients.refresh();
    }
}

TFWQ::LogRow TFWQ::logRow(const QString &module, const QString &action, const QString &remark,
                          const QString &computer) const
{
    requireSignedIn(QStringLiteral("WriteLog"));
    if (module.size() > MaxLogWordLength || action.size() > MaxLogWordLength)
        throw MethodError(QStringLiteral("操作日志的子系统和事件最多 %1 个字符").arg(MaxLogWordLength));
    if (remark.size() > MaxLogRemarkLength)
        throw MethodError(QStringLiteral("操作日志的备注最多 %1 个字符").arg(MaxLogRemarkLength));
    return {module, action, remark, computer};
}

void TFWQ::WriteLog(const QString &module, const QString &action, const QString &remark, bool withTransaction)
{
    const QString computer = m_computer.isEmpty() ? m_session.peerAddress
                                                  : m_computer + QStringLiteral(" (") + m_session.peerAddress + u')';
    if (!withTransaction) {
        writeLog(module, action, remark, computer);
        return;
    }
    const LogRow row = logRow(module, action, remark, computer);
    // The change it describes is gone with its transaction: no row for it.
    if (!m_clientTransaction)
        throw MethodError(QStringLiteral("事务已经结束，操作日志没有写入"));
    if (m_pendingLog.size() >= MaxPendingLogRows)
        throw MethodError(QStringLiteral("一个事务最多写 %1 条操作日志").arg(MaxPendingLogRows));
    m_pendingLog.push_back(row);
}

void TFWQ::writeLog(const QString &module, const QString &action, const QString &remark, const QString &computer)
{
    const LogRow row = logRow(module, action, remark, computer);
    try {
        insertLogRows({row});
    } catch (const DatabaseError &error) {
        throw MethodError(logFailure(error));
    }
}

void TFWQ::insertLogRows(const std::vector<LogRow> &rows)
{
    if (!m_logWriter)
        m_logWriter = serverDatabase(storage::Store::Log);
    const QString time = datetext::dateTime(QDateTime::currentDateTime());
    for (const LogRow &row : rows) {
        m_logWriter.connection->execute(
            QStringLiteral("insert into LogFile(Time_CZ, Table_CZ, Person, Ting, Computer, Remark)values(")
            + QStringList{sqlQuoted(time), sqlQuoted(row.module), sqlQuoted(m_user->name), sqlQuoted(row.action),
                          sqlQuoted(row.computer), sqlQuoted(row.remark)}
                  .join(u',')
            + u')');
    }
}

void TFWQ::commitWithLog()
{
    // The log is a database of its own. Its rows go in first, inside its
    // own transaction, so a log that cannot take them leaves the change
    // uncommitted (the client rolls it back); the log commits right after
    // the change, holding the log's write lock only for that moment.
    try {
        if (!m_logWriter)
            m_logWriter = serverDatabase(storage::Store::Log);
        m_logWriter.connection->beginTransaction();
    } catch (const DatabaseError &error) {
        throw MethodError(logFailure(error));
    }
    storage::Connection &log = *m_logWriter.connection;
    const auto rollBackLog = [&log] {
        try {
            log.rollbackTransaction();
        } catch (const DatabaseError &) {
            // Already rolled back by the engine.
        }
    };
    try {
        insertLogRows(m_pendingLog);
    } catch (const DatabaseError &error) {
        rollBackLog();
        throw MethodError(logFailure(error));
    }
    try {
        m_accountSet.connection->commitTransaction();
    } catch (...) {
        rollBackLog();
        throw;
    }
    try {
        log.commitTransaction();
    } catch (const DatabaseError &error) {
        rollBackLog();
        throw MethodError(QStringLiteral("已提交，但") + logFailure(error));
    }
}

void TFWQ::DelZT(const QString &ztName)
{
    requireRight(AccountSetsRight);
    const int number = accountSetNumber(ztName, false);
    // The master's transaction may be open: it removes the set's ZT row
    // together with the file, and this never touches the master connection.
    refuseDuringTransaction("删除", false);
    // Deleting the caller's own account set would leave it without one.
    if (m_accountSet.is(number))
        throw MethodError(QStringLiteral("帐套 %1 正在使用，不能删除").arg(ztName));
    storage::Store::Claim exclusive;
    if (!m_context.store->tryExclusive(number, &exclusive))
        throw MethodError(QStringLiteral("帐套 %1 正在使用，不能删除").arg(ztName));
    recordEndedChain(number);
    if (m_master && m_master.connection->inTransaction()) {
        // With its ZT row: gone when the master's transaction commits, back otherwise.
        try {
            m_setChanges.push_back({std::move(exclusive), m_context.store->removeWith(*m_master.connection, number)});
        } catch (const DatabaseError &error) {
            throw MethodError(QStringLiteral("无法删除帐套 %1: %2").arg(ztName, error.message()));
        }
        return;
    }
    // A set that is already gone is what the caller wanted.
    bool removed = false;
    try {
        removed = m_context.store->remove(number);
    } catch (const DatabaseError &error) {
        throw MethodError(QStringLiteral("无法删除帐套 %1: %2").arg(ztName, error.message()));
    }
    if (!removed)
        throw MethodError(QStringLiteral("无法删除帐套文件 %1").arg(QFileInfo(m_context.store->describe(number)).fileName()));
}

bool TFWQ::IsTimeOver() const
{
    return m_context.clients.isShuttingDown();
}

QString TFWQ::GetWinVserion() const
{
    // The server no longer runs on any of the Windows versions this names.
    return QStringLiteral("Unknown");
}

void TFWQ::ConnectZT0()
{
    m_master = {};
    endSetChanges(false);
    m_master = connectDatabase(storage::Store::Master);
    upgrade(m_master);
}

void TFWQ::FreeZT0()
{
    m_master = {};
    endSetChanges(false);
}

void TFWQ::StingZT0(const QString &str)
{
    requireRight(AccountSetsRight);
    if (str != u"CommitTrans") {
        transaction(m_master, str, "主数据库没有打开（先调用 ConnectZT0）");
        if (str == u"RollbackTrans")
            endSetChanges(false);
        return;
    }
    try {
        transaction(m_master, str, "主数据库没有打开（先调用 ConnectZT0）");
    } catch (...) {
        // Not committed: nothing of it may stay, neither rows nor sets.
        if (m_master && m_master.connection->inTransaction()) {
            try {
                m_master.connection->rollbackTransaction();
            } catch (const DatabaseError &) {
            }
        }
        endSetChanges(false);
        throw;
    }
    endSetChanges(true);
}

QString TFWQ::GetCompanyName()
{
    // The server's own statement: anonymous sessions ask for it too.
    OpenFile master = serverDatabase(storage::Store::Master);
    const ResultSet result = master.connection->query(QStringLiteral("select * from COMPANY_INFO "));
    if (result.rows.isEmpty())
        throw MethodError(QStringLiteral("COMPANY_INFO 中没有记录"));
    for (qsizetype i = 0; i < result.columns.size(); ++i) {
        if (result.columns[i].name.compare(u"COMPANY_JC", Qt::CaseInsensitive) == 0)
            return result.rows.first().value(i).toString();
    }
    throw MethodError(QStringLiteral("COMPANY_INFO 中没有 COMPANY_JC 列"));
}

void TFWQ::CreateZT(const QString &id)
{
    requireRight(AccountSetsRight);
    const int number = accountSetNumber(id, false);
    // As for DelZT: the master's transaction adds the ZT row with the file;
    // the copy reads the master through a connection of its own.
    refuseDuringTransaction("创建", false);
    const Reopen reopen(*this, number);
    storage::Store::Claim exclusive;
    if (!m_context.store->tryExclusive(number, &exclusive))
        throw MethodError(QStringLiteral("帐套 %1 正在使用，不能重新创建").arg(id));
    try {
        if (m_master && m_master.connection->inTransaction()) {
            // With its ZT row: kept when the master's transaction commits, gone otherwise.
            m_setChanges.push_back({std::move(exclusive), m_context.store->createFromMasterWith(*m_master.connection, number), number});
            return;
        }
        m_context.store->createFromMaster(number);
    } catch (const DatabaseError &error) {
        throw MethodError(QStringLiteral("创建帐套失败: %1").arg(error.message()));
    }
    startChain(number);
}

void TFWQ::recordEndedChain(int number)
{
    if (!m_context.store->exists(number))
        return;
    storage::AuditFilter all;
    all.limit = 0;
    storage::AuditCheck ending;
    try {
        ending = storage::audit::check(claimedSet(number)->auditRecords(all));
    } catch (const DatabaseError &error) {
        throw MethodError(QStringLiteral("无法删除帐套 %1: 审计记录无法读取: %2").arg(number).arg(error.message()));
    }
    const QString failure = endedChains().record(number, ending, m_user ? m_user->name : QString());
    if (!failure.isEmpty())
        throw MethodError(QStringLiteral("无法删除帐套 %1: 审计记录无法保存: %2").arg(number).arg(failure));
}

void TFWQ::startChain(int number)
{
    // A new set's first record: it starts a chain, after the deleted one if any.
    QJsonObject event{{QStringLiteral("reason"), QStringLiteral("created")}};
    const QJsonObject ended = endedChains().last(number);
    if (!ended.isEmpty())
        event.insert(QStringLiteral("ended"), ended);
    try {
        claimedSet(number)->appendAuditEvent(QStringLiteral("chain"),
                                             QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact)));
    } catch (const DatabaseError &error) {
        throw MethodError(QStringLiteral("已创建，但无法写入审计记录: %1").arg(error.message()));
    }
}

std::unique_ptr<storage::Connection> TFWQ::claimedSet(int number)
{
    // Under this session's exclusive claim: opened without taking a use of it.
    std::unique_ptr<storage::Connection> connection = m_context.store->open(number);
    // A set just made from the master has its own tables, not yet the trail's numbering.
    storage::schema::upgradeAccountSet(*connection);
    connection->setAuditActor(auditActor());
    return connection;
}

EndedChains TFWQ::endedChains() const
{
    return EndedChains(m_context.folder.root() + QStringLiteral("/data"));
}

void TFWQ::SavePictrue(const QByteArray &pictrue, const QString &data, const QString &sqlstr,
                       const QString &paramName, int flag)
{
    if (flag != 1 && flag != 2)
        return;
    const int number = accountSetNumber(data, true);
    // Only a database this connection has opened: its account set, or the
    // master between ConnectZT0 and FreeZT0.
    if (!m_accountSet.is(number) && !(number == storage::Store::Master && m_master))
        throw MethodError(QStringLiteral("帐套 %1 没有在本连接中打开，不能写入图片").arg(data));
    // A connection of its own: the picture is written outside any
    // transaction the client holds open.
    OpenFile own = connectDatabase(number);
    if (flag == 1) {
        checkPictureStatement(sqlstr, *own.connection);
        own.connection->executeWithBlob(sqlstr, QStringLiteral("photo"), pictrue);
    } else {
        own.connection->setBlobOfFirstRow(sqlstr, paramName, pictrue);
    }
}

void TFWQ::checkPictureStatement(const QString &sql, storage::Connection &connection) const
{
    static const QRegularExpression update(
        QStringLiteral(R"(^\s*update\s+(\[[^\]]+\]|"[^"]+"|\w+)\s+set\s+(\[[^\]]+\]|"[^"]+"|\w+)\s*=\s*:photo(\s+where\s.*)?$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = update.match(sql);
    const auto refuse = [] {
        return MethodError(QStringLiteral("图片语句只能是 update 表 set 图片列 = :photo where ..."));
    };
    if (!match.hasMatch())
        throw refuse();
    // The one parameter, and nothing else to bind.
    static const QRegularExpression parameter(QStringLiteral(R"([:@$?]\w*)"));
    const QString condition = match.captured(3);
    auto others = parameter.globalMatch(condition);
    while (others.hasNext()) {
        if (others.next().captured() != u":photo")
            throw refuse();
    }
    const QString type = connection.declaredType(unquoteIdentifier(match.captured(1)), unquoteIdentifier(match.captured(2)));
    if (!type.contains(u"blob"))
        throw MethodError(QStringLiteral("%1 不是图片列").arg(quoted(match.captured(2))));
}

QString TFWQ::makeBackupCopy(int number)
{
    if (!QDir().mkpath(m_context.folder.backupDir()))
        throw MethodError(QStringLiteral("无法创建备份目录 DataBack"));
    if (!m_context.store->exists(number))
        return {};
    const QString target = m_context.folder.backupFile(number);
    try {
        m_context.store->backUp(number, target);
    } catch (const DatabaseError &error) {
        throw MethodError(QStringLiteral("备份失败: %1").arg(error.message()));
    }
    return target;
}

QByteArray TFWQ::BackUp_Data(const QString &dataNum)
{
    requireRight(BackupRight);
    const QString target = makeBackupCopy(ownAccountSet(dataNum, true));
    if (target.isEmpty())
        return {};
    QFile copy(target);
    if (!copy.open(QIODevice::ReadOnly))
        throw MethodError(QStringLiteral("无法读取备份文件: %1").arg(copy.errorString()));
    // Read nothing that could not be answered; BackUp_Open serves any size.
    if (copy.size() > m_context.limits.maxReplyBytes)
        throw MethodError(QStringLiteral("查询结果过大"));
    return copy.readAll();
}

QCborValue TFWQ::BackUp_Open(const QString &dataNum)
{
    requireRight(BackupRight);
    const QString target = makeBackupCopy(ownAccountSet(dataNum, true));
    if (target.isEmpty())
        return QCborValue(nullptr);
    return m_transfer.openDownload(target);
}

QByteArray TFWQ::BackUp_Read(qint64 offset, qint64 length)
{
    return m_transfer.read(offset, length);
}

void TFWQ::BackUp_Close()
{
    m_transfer.closeDownload();
}

void TFWQ::Restore_Open(const QString &name)
{
    requireRight(RestoreRight);
    // A plain file name; the server's own backup copies are never replaced.
    static const QRegularExpression plain(QRegularExpression::anchoredPattern(QStringLiteral(R"([A-Za-z0-9_\-][A-Za-z0-9_.\-]{0,99})")));
    // Nor their journals, the log's or the automatic copies' records.
    static const QRegularExpression ownCopy(
        QRegularExpression::anchoredPattern(QStringLiteral(R"((tvk_jxc\d+\.mdb|logfile\.mdb|auto)([.\-].*)?)")),
        QRegularExpression::CaseInsensitiveOption);
    if (!plain.match(name).hasMatch() || ownCopy.match(name).hasMatch())
        throw MethodError(QStringLiteral("上传文件名无效: \"%1\"").arg(quoted(name)));
    if (!QDir().mkpath(m_context.folder.backupDir()))
        throw MethodError(QStringLiteral("无法创建备份目录 DataBack"));
    m_transfer.openUpload(m_context.folder.backupDir() + u'/' + name, m_context.limits.maxUploadBytes);
    m_uploadName = name;
}

void TFWQ::Restore_Write(qint64 offset, const QByteArray &bytes)
{
    m_transfer.write(offset, bytes);
}

QString TFWQ::Restore_Close()
{
    m_transfer.finishUpload();
    return QStringLiteral("DataBack/") + std::exchange(m_uploadName, QString());
}

void TFWQ::Restore_Cancel()
{
    m_transfer.abandonUpload();
    m_uploadName.clear();
}

QCborArray TFWQ::AutoBackups()
{
    requireRight(RestoreRight);
    return QCborArray::fromStringList(BackupScheduler::accountSetCopies(m_context.folder));
}

QString TFWQ::AutoBackupFailure()
{
    requireRight(BackupRight);
    QFile failure(BackupScheduler::failureFile(m_context.folder));
    return failure.open(QIODevice::ReadOnly) ? QString::fromUtf8(failure.readAll()).trimmed() : QString();
}

QString TFWQ::restoreSource(const QString &filepart) const
{
    const QString notAllowed = QStringLiteral("不允许的恢复文件路径（只能恢复服务器 DataBack 目录中的文件）");
    const QDir root(m_context.folder.root());
    const QString backupDir = QDir::cleanPath(m_context.folder.backupDir());
    const QString path = QDir::cleanPath(root.absoluteFilePath(filepart));
    if (filepart.isEmpty() || !path.startsWith(backupDir + u'/'))
        throw MethodError(notAllowed);
    // Links out of the folder count as outside.
    const QString real = QFileInfo(path).canonicalFilePath();
    const QString realDir = QFileInfo(backupDir).canonicalFilePath();
    if (real.isEmpty() || realDir.isEmpty())
        throw MethodError(QStringLiteral("恢复文件不存在: %1").arg(quoted(filepart)));
    if (!real.startsWith(realDir + u'/'))
        throw MethodError(notAllowed);
    return real;
}

QString TFWQ::SetRecvert(const QString &filepart, const QString &dataNum)
{
    requireRight(RestoreRight);
    refuseDuringTransaction("恢复", true);
    // A set without a database yet has no users of its own to protect: it is
    // made from the backup by whoever may make sets.
    const int wanted = accountSetNumber(dataNum, false);
    const bool missing = !m_context.store->exists(wanted) && wanted != m_user->accountSet;
    if (missing)
        requireRight(AccountSetsRight);
    const int number = missing ? wanted : ownAccountSet(dataNum, false);
    // Who may sign in, and with what rights, is 用户及权限's to change.
    const bool keepUsers = !missing && !readRights().holds(UsersRight);
    const QString source = restoreSource(filepart);
    // An upload is spent by its restore, whatever the outcome; a file an
    // operator put into DataBack stays.
    const auto spent = qScopeGuard([this, &source] { m_transfer.removeFinishedUpload(source); });
    QString why;
    if (!storage::isAccountSetFile(source, &why))
        throw MethodError(QStringLiteral("恢复文件无效: %1").arg(withinSite(why)));
    {
        const Reopen reopen(*this, number);
        storage::Store::Claim exclusive;
        if (!m_context.store->tryExclusive(number, &exclusive))
            throw MethodError(QStringLiteral("帐套 %1 正在使用，不能恢复").arg(dataNum));
        // The trail goes on: what happened after the backup stays recorded.
        QStringList keep;
        if (!missing)
            keep.append(QString::fromLatin1(storage::audit::table()));
        if (keepUsers)
            keep.append(QStringLiteral("YH"));
        try {
            m_context.store->restore(source, number, keep);
        } catch (const DatabaseError &error) {
            throw MethodError(QStringLiteral("恢复失败: %1").arg(withinSite(error.message())));
        }
    }
    recordRestore(number, filepart, source, keepUsers);
    // Rights may differ now: every session reads its user's again.
    m_context.usersChanged.fetch_add(1);
    return keepUsers ? QStringLiteral("已保留帐套当前的用户、密码及权限")
                     : QStringLiteral("已恢复备份中的用户、密码及权限");
}

void TFWQ::recordRestore(int number, const QString &filepart, const QString &source, bool keptUsers)
{
    QJsonObject event{{QStringLiteral("file"), QFileInfo(filepart).fileName()},
                      {QStringLiteral("sha256"), fileHash(source)},
                      {QStringLiteral("users"), keptUsers ? QStringLiteral("kept") : QStringLiteral("restored")}};
    // The chain the backup brought, by its length and last link.
    const storage::AuditCheck brought = storage::auditTrailOfFile(source);
    event.insert(QStringLiteral("backupRecords"), brought.count);
    event.insert(QStringLiteral("backupLast"), brought.last);
    try {
        OpenFile set = m_accountSet.is(number) ? OpenFile() : serverDatabase(number);
        storage::Connection &connection = set ? *set.connection : *m_accountSet.connection;
        connection.appendAuditEvent(QStringLiteral("restore"),
                                    QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact)));
    } catch (const DatabaseError &error) {
        throw MethodError(QStringLiteral("已恢复，但无法写入审计记录: %1").arg(error.message()));
    }
}

QJsonArray TFWQ::AuditTrail(const QJsonObject &filter)
{
    requireSignedIn(QStringLiteral("AuditTrail"));
    storage::AuditFilter wanted;
    wanted.from = filter.value(QStringLiteral("from")).toString();
    wanted.to = filter.value(QStringLiteral("to")).toString();
    wanted.user = filter.value(QStringLiteral("user")).toString();
    wanted.computer = filter.value(QStringLiteral("computer")).toString();
    wanted.table = filter.value(QStringLiteral("table")).toString();
    wanted.key = filter.value(QStringLiteral("key")).toString();
    wanted.limit = std::clamp(filter.value(QStringLiteral("limit")).toInt(10000), 1, 100000);
    // One row's history is for whoever may see the row; the whole trail is
    // the operation log's.
    if (wanted.table.isEmpty() || wanted.key.isEmpty())
        requireRight(OperationLogRight);
    OpenFile set = serverDatabase(m_user->accountSet);
    const QList<storage::AuditRecord> records = set.connection->auditRecords(wanted);
    QJsonArray found;
    QHash<qint64, QString> causes;
    for (const storage::AuditRecord &record : records) {
        if (!causes.contains(record.batch))
            causes.insert(record.batch, causeOf(*set.connection, record.batch));
        found.append(QJsonObject{{QStringLiteral("id"), record.id},
                                 {QStringLiteral("at"), record.at},
                                 {QStringLiteral("user"), record.user},
                                 {QStringLiteral("computer"), record.computer},
                                 {QStringLiteral("address"), record.address},
                                 {QStringLiteral("table"), record.table},
                                 {QStringLiteral("key"), record.key},
                                 {QStringLiteral("kind"), record.kind},
                                 {QStringLiteral("changes"), record.changes},
                                 {QStringLiteral("cause"), causes.value(record.batch)},
                                 {QStringLiteral("hash"), record.hash}});
    }
    return found;
}

QString TFWQ::causeOf(storage::Connection &connection, qint64 batch)
{
    // The document written in the same commit, when there is one.
    static const QStringList documents = {
        QStringLiteral("T_ZC_JC"),   QStringLiteral("T_ZC_ZYSQ"), QStringLiteral("T_ZC_BFSQ"), QStringLiteral("T_ZC_SQXL"),
        QStringLiteral("T_ZC_BY"),   QStringLiteral("T_ZC_JX"),   QStringLiteral("T_ZC_PD"),   QStringLiteral("T_ZC_SG"),
        QStringLiteral("T_ZC_DR"),   QStringLiteral("T_ZC_ZJ_RUN")};
    storage::AuditFilter same;
    same.batch = batch;
    same.limit = 1000;
    for (const storage::AuditRecord &record : connection.auditRecords(same)) {
        if (documents.contains(record.table, Qt::CaseInsensitive))
            return record.table.toUpper() + u'/' + record.key;
    }
    return {};
}

QJsonObject TFWQ::VerifyAudit()
{
    requireRight(OperationLogRight);
    OpenFile set = serverDatabase(m_user->accountSet);
    storage::AuditFilter all;
    all.limit = 0;
    const storage::AuditCheck check = storage::audit::check(set.connection->auditRecords(all));
    return QJsonObject{{QStringLiteral("ok"), check.ok},
                       {QStringLiteral("count"), check.count},
                       {QStringLiteral("last"), check.last},
                       {QStringLiteral("broken"), check.broken}};
}

int TFWQ::ZTInUse(const QString &id)
{
    const int number = accountSetNumber(id, false);
    const bool mine = m_accountSet.is(number);
    return qMax(0, m_context.store->users(number) - (mine ? 1 : 0));
}

void TFWQ::closeIdleConnections()
{
    if (inTransaction() || m_clientTransaction || !m_setChanges.empty() || m_sole)
        return;
    bool closed = false;
    for (OpenFile *file : {&m_accountSet, &m_master, &m_log, &m_logWriter})
        closed = file->connection.closeIfIdle() || closed;
    if (closed)
        giveBackFreedMemory();
}
