#pragma once

#include <QObject>

#include "clientdataset.h"
#include "remoteclient.h"

// The client's connection to its server object and the shared datasets.
// One instance for the whole run (created first, see dataModule()).
class TfrmDataModule : public QObject
{
    Q_OBJECT

public:
    explicit TfrmDataModule(QObject *parent = nullptr);
    ~TfrmDataModule() override;

    // Opens the connection (host name or address), checks the server's
    // certificate against the pinned one and greets the server.
    void connectToServer(const QString &host, quint16 port);

    RemoteClient SocketConnection1;
    ClientDataSet ADOQryComm;
    ClientDataSet ADOQryComm2;
    ClientDataSet ADOQryScan;
    ClientDataSet ClientDataSetLogFile;
    ClientDataSet ADODataSetComm; // local only: spreadsheet import
};

// The instance of the run; it must exist before any screen does.
TfrmDataModule &dataModule();
