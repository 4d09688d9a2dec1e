#pragma once

#include "logsource.h"
#include "logviewerhost.h"

class RemoteClient;

// The client's log viewer works on the log provider of its own server
// object, with the client's prompts, clock and spreadsheet export.
class ClientLogSite : public LogSource, public LogViewerHost
{
public:
    explicit ClientLogSite(RemoteClient &connection);

    ResultSet query(const QString &sql) override;
    qint64 execute(const QString &sql) override;

    bool question(QWidget *parent, const QString &text) override;
    void information(QWidget *parent, const QString &text) override;
    QDate today() const override;
    void exportGrid(DataGrid &grid, const QString &title, QWidget *owner) override;
    QIcon toolIcon(const QString &caption) const override;

private:
    RemoteClient &m_connection;
};
