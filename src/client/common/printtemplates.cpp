/*
 * Resolves the shipped default layouts in report/ under the application folder and the user's
 * copies in print/ under the settings folder; setLayoutRoot redirects both to one folder.
 * CopyPrintTemplate puts a default into print/.
 */
#include "printtemplates.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "serverini.h"

namespace {
QString g_root;

QString root()
{
    return g_root.isEmpty() ? QCoreApplication::applicationDirPath() : g_root;
}

bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && QFileInfo(name).fileName() == name && name != u".." && name != u".";
}
} // namespace

QString reportLayoutDir() { return root() + QStringLiteral("/report"); }
// The user's own layouts live with the user's settings.
QString printLayoutDir()
{
    return (g_root.isEmpty() ? settingsFolder(QCoreApplication::applicationDirPath()) : g_root) + QStringLiteral("/print");
}
void setLayoutRoot(const QString &folder) { g_root = folder; }

bool CopyPrintTemplate(const QString &fileName)
{
    if (!isPlainFileName(fileName))
        return false;
    const QString source = reportLayoutDir() + u'/' + fileName;
    const QString target = printLayoutDir() + u'/' + fileName;
    if (!QFileInfo(source).isFile() || !QDir().mkpath(printLayoutDir()))
        return false;
    // Copy beside the target first, so a failed copy leaves the old layout.
    const QString part = target + QStringLiteral(".part");
    // QFile::copy will not overwrite, so a leftover part file is removed first; the target is
    // absent only between the remove and the rename.
    QFile::remove(part);
    if (!QFile::copy(source, part))
        return false;
    QFile::remove(target);
    return QFile::rename(part, target);
}
