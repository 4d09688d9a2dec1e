#pragma once

#include <QMessageBox>
#include <QString>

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
