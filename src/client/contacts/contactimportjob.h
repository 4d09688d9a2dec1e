#pragma once

#include <QString>

#include "contactimporter.h"
#include "resultset.h"

// One import as the worker thread runs it: its own connection to the
// server, opened and closed on the calling thread, and nothing that
// touches a widget.
class ContactImportJob
{
public:
    ContactImportJob(const QString &host, quint16 port, const QString &accountSet, ResultSet sheet);

    ContactImportResult run() const;

private:
    QString m_host;
    quint16 m_port;
    QString m_accountSet;
    ResultSet m_sheet;
};
