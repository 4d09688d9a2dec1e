/*
 * Owns the single connection to the server and the shared datasets built on it, and registers
 * itself as the instance that dataModule() returns. Only one may exist at a time, and it must be
 * created before any caller of dataModule().
 */
#include "tfrmdatamodule.h"

#include "certificatepins.h"

namespace {
TfrmDataModule *g_instance = nullptr;
}

TfrmDataModule::TfrmDataModule(QObject *parent)
    : QObject(parent),
      ADOQryComm(&SocketConnection1, QStringLiteral("DataSetProvider1")),
      ADOQryComm2(&SocketConnection1, QStringLiteral("DataSetProvider1")),
      ADOQryScan(&SocketConnection1, QStringLiteral("DataSetProvider1")),
      ClientDataSetLogFile(&SocketConnection1, QStringLiteral("DataSetProviderLogFile")),
      ADODataSetComm(nullptr, QString())
{
    Q_ASSERT(!g_instance);
    g_instance = this;
}

TfrmDataModule::~TfrmDataModule()
{
    g_instance = nullptr;
}

void TfrmDataModule::connectToServer(const QString &host, quint16 port)
{
    connectToSiteServer(SocketConnection1, host, port);
}

TfrmDataModule &dataModule()
{
    Q_ASSERT(g_instance);
    return *g_instance;
}
