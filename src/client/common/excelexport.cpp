#include "excelexport.h"

#include <QDebug>
#include <QFileInfo>
#include <QGuiApplication>

#include "clientdataset.h"
#include "datagrid.h"
#include "environment.h"
#include "exportfiles.h"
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

} // namespace

QString ExportGridToExcel(DataGrid &grid, const QString &title, QWidget *owner)
{
    ExportScope scope(grid.dataSet());
    const SheetTable table{title, grid.visibleCaptions(), grid.visibleRowsAsText()};
    const QString path = exportfiles::newFilePath(excelSheetName(title), QStringLiteral(".xlsx"));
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
    if (askYesNo(owner, exportfiles::notOpenedText(path) + QStringLiteral("要打开文件所在的文件夹吗？")))
        environment::openDocument(QFileInfo(path).absolutePath());
}
