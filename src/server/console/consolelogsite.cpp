/*
 * Serves the console's log viewer as both its LogSource and its LogViewerHost. SQL goes to a
 * connection this object owns, and questions and notices go to the console's Prompt, always under
 * the title "提示". exportGrid writes the visible grid to a new .xlsx file and opens it. showViewer
 * opens the connection, builds the site and runs the viewer modally; the site and its connection
 * are destroyed when the viewer returns.
 */
#include "consolelogsite.h"

#include <QCursor>
#include <QGuiApplication>

#include "datagrid.h"
#include "exportfiles.h"
#include "prompt.h"
#include "tfrmlogfile.h"
#include "xlsxexport.h"

ConsoleLogSite::ConsoleLogSite(const QString &logFile, Prompt &prompt)
    : ConsoleLogSite(storage::openDatabase(logFile, storage::OpenMode::Existing), prompt)
{
}

ConsoleLogSite::ConsoleLogSite(std::unique_ptr<storage::Connection> connection, Prompt &prompt)
    : m_connection(std::move(connection)), m_prompt(prompt)
{
}

ResultSet ConsoleLogSite::query(const QString &sql)
{
    return m_connection->query(sql);
}

qint64 ConsoleLogSite::execute(const QString &sql)
{
    return m_connection->execute(sql);
}

bool ConsoleLogSite::question(QWidget *, const QString &text)
{
    return m_prompt.question(QStringLiteral("提示"), text);
}

void ConsoleLogSite::information(QWidget *, const QString &text)
{
    m_prompt.information(QStringLiteral("提示"), text);
}

QDate ConsoleLogSite::today() const
{
    return QDate::currentDate();
}

void ConsoleLogSite::exportGrid(DataGrid &grid, const QString &title, QWidget *)
{
    // The wait cursor covers only the writing and opening. It is restored before any message, so
    // the prompt is not shown with a busy cursor.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QString path = exportfiles::newFilePath(excelSheetName(title), QStringLiteral(".xlsx"));
    QString error;
    const bool written = writeXlsx({title, grid.visibleCaptions(), grid.visibleRowsAsText()}, path, &error);
    // Opening is tried only after a successful write. A write failure reports the writer's error
    // text, and a file that could not be opened is reported through notOpenedText.
    const bool opened = written && exportfiles::openWithDesktop(path);
    QGuiApplication::restoreOverrideCursor();
    if (!written)
        information(nullptr, QStringLiteral("导出Excel文件失败：") + error);
    else if (!opened)
        information(nullptr, exportfiles::notOpenedText(path));
}

void ConsoleLogSite::showViewer(const std::function<std::unique_ptr<storage::Connection>()> &openLog, Prompt &prompt,
                                QWidget *parent)
{
    std::unique_ptr<ConsoleLogSite> site;
    try {
        // Only a storage::DatabaseError is caught here; it is shown to the operator and no viewer
        // is created. Other exceptions propagate.
        site = std::make_unique<ConsoleLogSite>(openLog(), prompt);
    } catch (const storage::DatabaseError &error) {
        prompt.information(QStringLiteral("提示"), error.message());
        return;
    }
    // The same site serves as both source and host. It lives in this scope, so it outlives the
    // modal viewer.
    TfrmLogFile viewer(*site, *site, false, parent);
    viewer.exec();
}
