#include "excelexport.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStandardPaths>

#include "clientdataset.h"
#include "datagrid.h"
#include "environment.h"
#include "prompt.h"
#include "xlsxexport.h"

namespace {

// Restores the hourglass and the grid's row on every way out.
class ExportScope
{
public:
    explicit ExportScope(ClientDataSet *dataSet)
        : m_dataSet(dataSet), m_mark(dataSet ? dataSet->bookmark() : 0)
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~ExportScope()
    {
        if (m_dataSet)
            m_dataSet->gotoBookmark(m_mark);
        QGuiApplication::restoreOverrideCursor();
    }
    ExportScope(const ExportScope &) = delete;
    ExportScope &operator=(const ExportScope &) = delete;

private:
    ClientDataSet *m_dataSet;
    ClientDataSet::Bookmark m_mark;
};

QString exportPath(const QString &title)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation)
                           + QStringLiteral("/assetclient-export");
    QDir().mkpath(folder);
    QString name = excelSheetName(title);
    name.replace(QRegularExpression(QStringLiteral(R"([\s"'<>|])")), QStringLiteral("_"));
    return folder + u'/' + name + u'_'
           + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) + QStringLiteral(".xlsx");
}

} // namespace

QString ExportGridToExcel(DataGrid &grid, const QString &title, QWidget *owner)
{
    ExportScope scope(grid.dataSet());
    const SheetTable table{title, grid.visibleCaptions(), grid.visibleRowsAsText()};
    const QString path = exportPath(title);
    QString error;
    if (!writeXlsx(table, path, &error)) {
        qWarning().noquote() << "assetclient: export not written:" << path << error;
        inform(owner, QStringLiteral("请安装Microsoft Excel后再使用该功能!"));
        return {};
    }
    if (!environment::openDocument(path))
        offerFolderOf(path, owner);
    return path;
}

void offerFolderOf(const QString &path, QWidget *owner)
{
    // The file is there, only no program opens it: say where it is.
    const QString text = QStringLiteral("文件已保存到：\n") + QDir::toNativeSeparators(path)
                         + QStringLiteral("\n\n本机没有可以打开它的程序。要打开文件所在的文件夹吗？");
    if (askYesNo(owner, text))
        environment::openDocument(QFileInfo(path).absolutePath());
}
