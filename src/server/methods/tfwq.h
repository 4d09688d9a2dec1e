#pragma once

#include <QByteArray>
#include <QCborArray>
#include <QCborValue>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "chunkedtransfer.h"
#include "endedchains.h"
#include "database.h"
#include "lazyconnection.h"
#include "store.h"
#include "writerights.h"

struct ServerContext;

// What the session tells its server object about the connection.
struct SessionInfo
{
    quint64 connection = 0;
    // Why a running statement must stop (the client went), else empty.
    std::function<QString()> stopReason;
    // The client's address: failed sign-ins are counted per address.
    QString peerAddress;
};

// The server object of one client connection: its three database
// connections (account set, master, log), the providers over them and the
// methods of IFWQ. Lives on its session's thread; failures throw.
class TFWQ
{
public:
    explicit TFWQ(ServerContext &context, SessionInfo session = {});
    ~TFWQ();
    TFWQ(const TFWQ &) = delete;
    TFWQ &operator=(const TFWQ &) = delete;

    // DataSetProvider1, DataSetProviderSetZT or DataSetProviderLogFile.
    storage::Connection &provider(const QString &name);

    // Before SignIn a session may open any account set, but only to read
    // its ZT list; afterwards only the set it signed in to.
    void SetZT(const QString &id);
    // Signs in as `user` of account set `id` and opens that set; false when
    // the name or the password is wrong, the address or the user must still
    // wait after repeated failures, or the server is busy checking others
    // (SignInThrottle). A failure keeps whoever was signed in.
    bool SignIn(const QString &id, const QString &user, const QString &password);
    // After a SignIn refused for earlier failures: seconds still to wait.
    qint64 signInWaitSeconds() const { return m_signInWait; }
    // The signed-in user's own password; false when `oldPassword` is wrong.
    bool ChangePassword(const QString &oldPassword, const QString &newPassword);
    // Sets the password of user `code` in the signed-in account set.
    void SetUserPassword(const QString &code, const QString &password);
    // The YHCODE of the signed-in user.
    qint64 SignedInUser() const;
    // Whether the signed-in user holds right `position` as YH says now.
    bool holdsRight(int position);
    bool signedIn() const { return m_user.has_value(); }
    // Who is signed in, as "set/code"; empty before sign-in.
    QString userKey() const;
    // Throws unless signed in.
    void requireSignedIn(const QString &what) const;
    void Sting(const QString &str);
    // "BeginTrans" on the account set as its only user: false while another
    // connection uses the set; otherwise the set is this session's until
    // the transaction ends (others wait to open it), so emptying it
    // (initialisation) cannot race a workstation signing in.
    bool BeginTransAlone();
    QString GetTime() const;
    void GetClient(const QString &name, const QString &inOut);
    // One row of the operation log: the server says who (the signed-in
    // user), where (the computer name the connection checked in, and its
    // address) and when. `withTransaction`: the row belongs to the account
    // set's transaction the client opened ("BeginTrans"), is written with
    // its commit (a log that cannot take it fails the commit) and dropped
    // with its rollback, and is refused when no such transaction is open;
    // otherwise it is written at once. Throws when it cannot be written.
    void WriteLog(const QString &module, const QString &action, const QString &remark, bool withTransaction);
    // A row written at once, for the server's own pages, which name the computer.
    void writeLog(const QString &module, const QString &action, const QString &remark, const QString &computer);
    void DelZT(const QString &ztName);
    bool IsTimeOver() const;
    QString GetWinVserion() const;
    void ConnectZT0();
    void FreeZT0();
    void StingZT0(const QString &str);
    QString GetCompanyName();
    void CreateZT(const QString &id);
    void SavePictrue(const QByteArray &pictrue, const QString &data, const QString &sqlstr,
                     const QString &paramName, int flag);
    // A null array when the account set has no file.
    QByteArray BackUp_Data(const QString &dataNum);
    // Restores the signed-in account set; its users, passwords and rights
    // stay as they are unless the restorer holds 用户及权限. Returns which.
    QString SetRecvert(const QString &filepart, const QString &dataNum);
    // How many other connections hold account set `id` open (initialisation
    // refuses to empty a set someone else is working in).
    int ZTInUse(const QString &id);
    // Set changes (CreateZT, DelZT) made while the master's transaction is
    // open: ZT row and set are kept together, committed or undone with it.
    bool hasPendingSetChanges() const { return !m_setChanges.empty(); }

    // Chunked transfers of account-set files, for files larger than a frame.
    // BackUp_Open makes the backup copy as BackUp_Data does and returns its
    // size (null when the account set has no file); BackUp_Read returns the
    // bytes at `offset`.
    QCborValue BackUp_Open(const QString &dataNum);
    QByteArray BackUp_Read(qint64 offset, qint64 length);
    void BackUp_Close();
    // Restore_Open starts an upload to DataBack/`name`; Restore_Write
    // appends the chunk at `offset`; Restore_Close completes the file and
    // returns the path to give SetRecvert; Restore_Cancel drops it.
    void Restore_Open(const QString &name);
    void Restore_Write(qint64 offset, const QByteArray &bytes);
    QString Restore_Close();
    // Drops an unfinished upload.
    void Restore_Cancel();
    // The server's automatic copies of account sets a restore may take
    // (paths for SetRecvert), newest first; and the last failure of the
    // automatic copies, empty while they succeed.
    QCborArray AutoBackups();
    QString AutoBackupFailure();

    // The audit trail of the signed-in set, oldest first: one row's history
    // (table and key given) for any signed-in user, the rest with 系统操作日志.
    QJsonArray AuditTrail(const QJsonObject &filter);
    // Walks the set's whole chain: ok, count, last hash, the first broken id.
    QJsonObject VerifyAudit();

    // Whether a transaction of this session is open (it may hold locks).
    bool inTransaction() const;
    // Rolls back the transactions of a silent client; true when there were any.
    bool abandonTransactions(const QString &why);
    // A quiet session closes its databases (they open again when used),
    // unless it holds a transaction or a set of its own.
    void closeIdleConnections();

private:
    // A connection with its claim on the database; the connection closes first.
    struct OpenFile
    {
        storage::Store::Claim lease;
        LazyConnection connection;
        int database = storage::Store::Log;

        explicit operator bool() const { return bool(connection); }
        bool is(int number) const { return connection && database == number; }
    };

    class Reopen;

    // Who signed in: a user of one account set.
    struct User
    {
        int accountSet = 0;
        qint64 code = 0;
        // Held 用户及权限 at sign-in: may write table YH by SQL.
        bool managesUsers = false;
        // YHMC at sign-in: the log's Person.
        QString name = QString();
    };

    // A use of `database` by this session.
    storage::Store::Claim use(int database);
    OpenFile connectDatabase(int database);
    // A connection for the server's own statements (passwords, rights).
    OpenFile serverDatabase(int database);
    // Throws unless the signed-in user holds right `position` now.
    void requireRight(int position);
    // The signed-in user's rights as YH holds them now.
    WriteRights readRights();
    // The rights read within the last moment (writes are checked often).
    const WriteRights &currentRights();
    // Tells the other sessions when this one changed YH (rights may differ).
    void noteUsersWritten();
    // Rows of YH in account set `number` with this name: code, YHMM.
    QList<QVariantList> usersNamed(OpenFile &file, const QString &user);
    void logFailedSignIn(const QString &user, const QString &accountSet, const QString &why);
    // Brings an account set (or the master) up to the current tables.
    void upgrade(OpenFile &file);
    int accountSetNumber(const QString &text, bool allowMaster) const;
    // The set a backup or restore may act on: the one signed in to (the
    // master with 帐套设置).
    int ownAccountSet(const QString &text, bool allowMaster);
    // A restore is an event of the set's trail: the file, its hash, the
    // chain it brought, and whether the users were kept.
    void recordRestore(int number, const QString &filepart, const QString &source, bool keptUsers);
    // "TABLE/KEY" of the document written in the same commit, or empty.
    static QString causeOf(storage::Connection &connection, qint64 batch);
    // Who this session's changes are recorded as in the audit trail.
    storage::AuditActor auditActor() const;
    void applyAuditActor();
    // A message naming files under the site folder by their relative path.
    QString withinSite(const QString &message) const;
    void transaction(OpenFile &file, const QString &str, const char *what);
    // File methods must not drop work the caller has not committed.
    // `masterToo`: the master's transaction counts as well as the account set's.
    void refuseDuringTransaction(const char *what, bool masterToo) const;
    // The backup copy of an account set; empty when the set does not exist.
    QString makeBackupCopy(int number);
    // The file a restore may read: only under DataBack/.
    QString restoreSource(const QString &filepart) const;
    void checkPictureStatement(const QString &sql, storage::Connection &connection) const;

    // A log row waiting for its transaction's commit.
    struct LogRow
    {
        QString module;
        QString action;
        QString remark;
        QString computer;
    };
    // Inserts the rows on the server's own log connection (no client may
    // insert there); the caller commits.
    void insertLogRows(const std::vector<LogRow> &rows);
    // Commits the account set's transaction with its log rows.
    void commitWithLog();
    LogRow logRow(const QString &module, const QString &action, const QString &remark, const QString &computer) const;

    // A set created or removed with the master's open transaction, held
    // exclusively until that transaction ends; undone unless committed.
    struct SetChange
    {
        storage::Store::Claim exclusive;
        std::unique_ptr<storage::Store::Change> change; // released before the claim
        int created = 0; // the set it creates, if it does
    };
    // Deleting or creating a set ends or starts its audit chain.
    void recordEndedChain(int number);
    void startChain(int number);
    std::unique_ptr<storage::Connection> claimedSet(int number);
    EndedChains endedChains() const;
    // The master's transaction ended: keep (`committed`) or undo the set changes.
    void endSetChanges(bool committed);
    // The account set's transaction ended: others may open the set again.
    void endSole() { m_sole.reset(); }

    ServerContext &m_context;
    SessionInfo m_session;
    ChunkedTransfer m_transfer;
    QString m_uploadName;
    OpenFile m_accountSet;   // ADOConnectionComm
    OpenFile m_master;       // ADOConnectionZT0
    OpenFile m_log;          // ADOConnectionLog
    OpenFile m_logWriter;    // the server's own, for WriteLog
    std::vector<LogRow> m_pendingLog; // rows of the open account-set transaction
    bool m_clientTransaction = false;  // from "BeginTrans" to the client's commit or rollback
    QString m_computer;      // the last name GetClient "In" checked in
    std::optional<User> m_user;
    qint64 m_signInWait = 0;
    WriteRights m_rights;
    QElapsedTimer m_rightsRead;
    quint64 m_rightsGeneration = 0;
    bool m_wroteUsers = false;
    std::vector<SetChange> m_setChanges;
    storage::Store::Claim m_sole; // BeginTransAlone's hold on the account set
    int m_soleDatabase = -1;
};
