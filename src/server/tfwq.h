#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

#include "database.h"
#include "fileusage.h"

struct ServerContext;

// The server object of one client connection: its three database
// connections (account set, master, log), the providers over them and the
// methods of IFWQ. Lives on its session's thread; failures throw.
class TFWQ
{
public:
    explicit TFWQ(ServerContext &context);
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

private:
    // A connection with its claim on the file; the connection closes first.
    struct OpenFile
    {
        FileUsage::Lease lease;
        std::unique_ptr<storage::Connection> connection;
        QString path;

        explicit operator bool() const { return bool(connection); }
    };

    OpenFile connectDataFile(const QString &path);
    // Brings an account set (or the master) up to the current tables.
    void upgrade(OpenFile &file);
    int accountSetNumber(const QString &text, bool allowMaster) const;
    void transaction(OpenFile &file, const QString &str, const char *what);
    // Closes this object's own connection to `path` before the file goes.
    void letGo(const QString &path);

    ServerContext &m_context;
    OpenFile m_accountSet;   // ADOConnectionComm
    OpenFile m_master;       // ADOConnectionZT0
    OpenFile m_log;          // ADOConnectionLog
};
