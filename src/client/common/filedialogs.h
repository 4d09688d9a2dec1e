#pragma once

#include <QString>

class QWidget;

// Qt's own file dialogs (never the platform's) as this program shows them:
// file types named in Chinese ("文件夹", not Qt's untranslated "Folder")
// and the size and date columns as wide as their texts.
namespace filedialogs {

QString openFileName(QWidget *parent, const QString &title, const QString &directory, const QString &filter);
QString saveFileName(QWidget *parent, const QString &title, const QString &fileName, const QString &filter);

} // namespace filedialogs
