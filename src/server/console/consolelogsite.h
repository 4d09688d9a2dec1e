#pragma once

#include <functional>
#include <memory>

#include "database.h"
#include "logsource.h"
#include "logviewerhost.h"

class Prompt;

// The console's log viewer reads the log file through a connection of its
// own, opened with the viewer and closed with it.
class ConsoleLogSite : public LogSource, public LogViewerHost
{
public:
    ConsoleLogSite(const QString &logFile, Prompt &prompt);
    ConsoleLogSite(std::unique_ptr<storage::Connection> connection, Prompt &prompt);

    ResultSet query(const QString &sql) override;
    qint64 execute(const QString &sql) override;

    bool question(QWidget *parent, const QString &text) override;
    void information(QWidget *parent, const QString &text) override;
    QDate today() const override;
    void exportGrid(DataGrid &grid, const QString &title, QWidget *owner) override;

    // Shows the viewer modally; tells the operator when the log cannot be opened.
    static void showViewer(const std::function<std::unique_ptr<storage::Connection>()> &openLog, Prompt &prompt,
                           QWidget *parent);

private:
    std::unique_ptr<storage::Connection> m_connection;
    Prompt &m_prompt;
};
