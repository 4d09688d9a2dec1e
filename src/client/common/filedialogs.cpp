/*
 * Shows Qt's own open and save dialogs with a shared look. `openFileName` and `saveFileName` each
 * set up a dialog on the stack for its mode and pass it to `run`. `run` switches off the native
 * dialog, installs the shared type-name provider and sizes the detail columns. It then runs the
 * dialog modally and returns the first chosen path, or an empty string.
 */
#include "filedialogs.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QHeaderView>
#include <QTreeView>

namespace filedialogs {

namespace {

// Qt's translations leave these type names in English.
class ChineseTypeNames : public QFileIconProvider
{
public:
    // Roots are tested before directories because a drive root also reports as a directory. A file
    // gets its suffix in capitals before the type word, so "report.pdf" gives "PDF" followed by
    // that word; a file with no suffix gets the plain word.
    QString type(const QFileInfo &info) const override
    {
        if (info.isRoot())
            return QStringLiteral("驱动器");
        if (info.isDir())
            return QStringLiteral("文件夹");
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("文件") : suffix.toUpper() + QStringLiteral(" 文件");
    }
};

QString run(QFileDialog &dialog)
{
    // Static so the provider outlives every dialog: `setIconProvider` takes a pointer and the
    // dialog does not own it.
    static ChineseTypeNames names;
    // Set first: the icon provider and the "treeView" child looked up below belong to Qt's widget
    // dialog, not the platform's.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&names);
    dialog.setViewMode(QFileDialog::Detail);
    // The name takes what is left; size, type and date are never cut.
    if (auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = view->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        // Column 0 is the name; every later column sizes to its contents.
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    // At least 760 by 460, or larger where the dialog's size hint asks for more.
    dialog.resize(dialog.sizeHint().expandedTo(QSize(760, 460)));
    // Cancel and an accepted dialog with nothing selected both give an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString openFileName(QWidget *parent, const QString &title, const QString &directory, const QString &filter)
{
    QFileDialog dialog(parent, title, directory, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return run(dialog);
}

QString saveFileName(QWidget *parent, const QString &title, const QString &fileName, const QString &filter)
{
    QFileDialog dialog(parent, title, fileName, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    return run(dialog);
}

} // namespace filedialogs
