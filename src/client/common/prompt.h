#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

// The one way the client asks or tells the user something, or asks for a
// file: the real prompt shows Qt dialogs, tests install a scripted one.
class Prompt
{
public:
    enum class Icon { Information, Warning, Question, Critical };

    virtual ~Prompt() = default;
    // `defaultButton` is what Enter answers (NoButton: the first affirmative
    // one); an empty caption shows as "提示".
    virtual QMessageBox::StandardButton message(QWidget *parent, const QString &caption, const QString &text,
                                                QMessageBox::StandardButtons buttons, Icon icon,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) = 0;
    // Asks with buttons named by `choices` (e.g. "打开", "打开文件夹",
    // "关闭"); the index of the one chosen, -1 when the box was closed.
    // Enter answers `defaultChoice`.
    virtual int choose(QWidget *parent, const QString &caption, const QString &text, const QStringList &choices,
                       int defaultChoice = 0) = 0;
    // Empty when cancelled.
    virtual QString openFileName(QWidget *parent, const QString &title, const QString &directory,
                                 const QString &filter) = 0;
    virtual QString saveFileName(QWidget *parent, const QString &title, const QString &fileName,
                                 const QString &filter) = 0;
};

// The prompt in use; tests replace it (ownership stays with the caller).
Prompt &prompt();
void setPrompt(Prompt *replacement);

// Shorthands for the common cases.
void inform(QWidget *parent, const QString &text, const QString &caption = QStringLiteral("提示"));
void warn(QWidget *parent, const QString &text, const QString &caption = QStringLiteral("警告"));
bool askYesNo(QWidget *parent, const QString &text, const QString &caption = QStringLiteral("提示"));
// The same for what cannot be undone (deleting, closing a month, restoring
// over data): 否 is the default, so a stray Enter changes nothing.
bool askYesNoDestructive(QWidget *parent, const QString &text, const QString &caption = QStringLiteral("提示"));
