#include "excelexport.h"

#include <QDebug>
#include <QDir>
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
    QString path;
    {
        ExportScope scope(grid.dataSet());
        // What the grid shows: its order and filter now, its footer as 合计.
        const ValueSheet sheet{title, grid.visibleCaptions(), grid.visibleRowsInViewOrder(),
                               grid.visibleFooterValues()};
        path = exportfiles::newFilePath(excelSheetName(title), QStringLiteral(".xlsx"));
        QString error;
        if (!writeTypedXlsx(sheet, path, &error)) {
            qWarning().noquote() << "assetclient: export not written:" << path << error;
            inform(owner, QStringLiteral("请安装Microsoft Excel后再使用该功能!"));
            return {};
        }
    }
    offerExported(path, owner);
    return path;
}

void offerExported(const QString &path, QWidget *owner)
{
    // Whatever a program does with the file later, the user knows where it is.
    const int choice = prompt().choose(owner, QStringLiteral("提示"),
                                       QStringLiteral("已导出到：\n") + QDir::toNativeSeparators(path),
                                       {QStringLiteral("打开"), QStringLiteral("打开文件夹"), QStringLiteral("关闭")});
    if (choice == 0) {
        if (!environment::openDocument(path))
            offerFolderOf(path, owner);
    } else if (choice == 1) {
        openFolderOf(path, owner);
    }
}

void offerFolderOf(const QString &path, QWidget *owner)
{
    // The file is there, only no program opens it: say where it is.
    if (askYesNo(owner, exportfiles::notOpenedText(path) + QStringLiteral("要打开文件所在的文件夹吗？")))
        openFolderOf(path, owner);
}

void openFolderOf(const QString &path, QWidget *owner)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!environment::openDocument(folder))
        inform(owner, QStringLiteral("无法打开文件夹：\n") + QDir::toNativeSeparators(folder));
}
