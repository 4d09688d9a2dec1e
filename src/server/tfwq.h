#pragma once

#include <QByteArray>
#include <QCborValue>
#include <QString>

#include <functional>
#include <memory>

#include "chunkedtransfer.h"
#include "database.h"
#include "fileusage.h"

struct ServerContext;

// What the session tells its server object about the connection.
struct SessionInfo
{
    quint64 connection = 0;
    // Why a running statement must stop (the client went), else empty.
    std::function<QString()> stopReason;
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

    void SetZT(const QString &id);
    void Sting(const QString &str);
    QString GetTime() const;
    void GetClient(const QString &name, const QString &inOut);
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
    void SetRecvert(const QString &filepart, const QString &dataNum);
    // How many other connections hold account set `id` open (initialisation
    // refuses to empty a set someone else is working in).
    int ZTInUse(const QString &id);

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

    // Rolls back the transactions of a silent client; true when there were any.
    bool abandonTransactions(const QString &why);

private:
    // A connection with its claim on the file; the connection closes first.
    struct OpenFile
    {
        FileUsage::Lease lease;
        std::unique_ptr<storage::Connection> connection;
        QString path;

        explicit operator bool() const { return bool(connection); }
    };

    class Reopen;

    OpenFile connectDataFile(const QString &path);
    // Brings an account set (or the master) up to the current tables.
    void upgrade(OpenFile &file);
    int accountSetNumber(const QString &text, bool allowMaster) const;
    void transaction(OpenFile &file, const QString &str, const char *what);
    // File methods must not drop work the caller has not committed.
    // `masterToo`: the master's transaction counts as well as the account set's.
    void refuseDuringTransaction(const char *what, bool masterToo) const;
    // The backup copy of an account set; empty when the set has no file.
    QString makeBackupCopy(int number);
    // The file a restore may read: only under DataBack/.
    QString restoreSource(const QString &filepart) const;
    void checkPictureStatement(const QString &sql, storage::Connection &connection) const;

    ServerContext &m_context;
    SessionInfo m_session;
    ChunkedTransfer m_transfer;
    QString m_uploadName;
    OpenFile m_accountSet;   // ADOConnectionComm
    OpenFile m_master;       // ADOConnectionZT0
    OpenFile m_log;          // ADOConnectionLog
};
