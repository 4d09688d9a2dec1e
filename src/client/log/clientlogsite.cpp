/*
 * Adapts the client to the log viewer's two interfaces. Every query and statement goes to the
 * server's log-file provider over the one connection, while prompts, the date, spreadsheet export
 * and tool icons come from the client's own helpers.
 */
#include "clientlogsite.h"

#include "environment.h"
#include "excelexport.h"
#include "prompt.h"
#include "remoteclient.h"
#include "themeicons.h"

namespace {

const QString LogProvider = QStringLiteral("DataSetProviderLogFile");

} // namespace

ClientLogSite::ClientLogSite(RemoteClient &connection)
    : m_connection(connection)
{
}

ResultSet ClientLogSite::query(const QString &sql)
{
    // Reads and writes both name the same provider, so log access goes only through the log-file
    // provider.
    return m_connection.open(LogProvider, sql);
}

qint64 ClientLogSite::execute(const QString &sql)
{
    return m_connection.exec(LogProvider, sql);
}

bool ClientLogSite::question(QWidget *parent, const QString &text)
{
    // The viewer asks only before deleting log rows.
    return askYesNoDestructive(parent, text);
}

void ClientLogSite::information(QWidget *parent, const QString &text)
{
    inform(parent, text);
}

QDate ClientLogSite::today() const
{
    return environment::today();
}

void ClientLogSite::exportGrid(DataGrid &grid, const QString &title, QWidget *owner)
{
    ExportGridToExcel(grid, title, owner);
}

QIcon ClientLogSite::toolIcon(const QString &caption) const
{
    return themeIcon(toolIconName(caption));
}
