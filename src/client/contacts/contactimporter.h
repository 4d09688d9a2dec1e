#pragma once

#include <QString>

#include "clientdataset.h"
#include "resultset.h"

class RemoteClient;

// How an import ended: an optional stop message, then the final text.
struct ContactImportResult
{
    QString message;      // empty when the import did not stop early
    QString resultText;
    int imported = 0;     // rows written, also when it stopped later
};

// Writes the rows of a contact sheet to DN, one transaction per row, so
// rows before a stop stay. Each row's category is found by name, else an
// unnamed category is named after it, else one is added; category and
// contact code are drawn inside the row's transaction, so a workstation
// saving meanwhile never takes the same. Runs on whatever thread owns
// `connection`.
class ContactImporter
{
public:
    explicit ContactImporter(RemoteClient &connection);

    // `sheet`: first row's headers as columns, cells as text or null.
    ContactImportResult run(const ResultSet &sheet);

    // The code of the category named `name`, naming or adding one if needed.
    QString categoryCode(const QString &name);

private:
    RemoteClient &m_connection;
    ClientDataSet m_query;
    ClientDataSet m_command;
};
