#include "consolelogsite.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QCursor>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QUrl>

#include "datagrid.h"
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
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation)
                           + QStringLiteral("/assetserver-export");
    QDir().mkpath(folder);
    const QString path = folder + u'/' + excelSheetName(title) + u'_'
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"))
                         + QStringLiteral(".xlsx");
    QString error;
    const bool written = writeXlsx({title, grid.visibleCaptions(), grid.visibleRowsAsText()}, path, &error);
    QGuiApplication::restoreOverrideCursor();
    if (!written)
        information(nullptr, QStringLiteral("导出Excel文件失败：") + error);
    else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        information(nullptr, QStringLiteral("请安装Microsoft Excel后再使用该功能!"));
}

void ConsoleLogSite::showViewer(const std::function<std::unique_ptr<storage::Connection>()> &openLog, Prompt &prompt,
                                QWidget *parent)
{
    std::unique_ptr<ConsoleLogSite> site;
    try {
        site = std::make_unique<ConsoleLogSite>(openLog(), prompt);
    } catch (const storage::DatabaseError &error) {
        prompt.information(QStringLiteral("提示"), error.message());
        return;
    }
    TfrmLogFile viewer(*site, *site, false, parent);
    viewer.exec();
}
