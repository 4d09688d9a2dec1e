#pragma once

#include <QString>

#include "contactimporter.h"
#include "resultset.h"
#include "sessionsignin.h"

// One import as the worker thread runs it: its own connection to the
// server, opened and closed on the calling thread, and nothing that
// touches a widget.
class ContactImportJob
{
public:
    ContactImportJob(const QString &host, quint16 port, Credentials credentials, ResultSet sheet);

    ContactImportResult run() const;

private:
    QString m_host;
    quint16 m_port;
    Credentials m_credentials;
    ResultSet m_sheet;
};
