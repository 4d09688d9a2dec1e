/*
 * Stands in for the application's dialogs. Each message, choice and file dialog is recorded first,
 * then answered from its queue in order, or by a fallback.
 */
#include "scriptedprompt.h"

QStringList ScriptedPrompt::texts() const
{
    QStringList all;
    for (const Message &message : messages)
        all << message.text;
    return all;
}

QMessageBox::StandardButton ScriptedPrompt::message(QWidget *, const QString &caption, const QString &text,
                                                    QMessageBox::StandardButtons buttons, Icon,
                                                    QMessageBox::StandardButton defaultButton)
{
    messages.append({caption, text, buttons, defaultButton});
    // Order: scripted answer, then with pressEnter the default button, then Ok, then Yes, else
    // NoButton; Yes|No unscripted gives Yes.
    if (!answers.isEmpty())
        return answers.takeFirst();
    if (pressEnter && defaultButton != QMessageBox::NoButton)
        return defaultButton;
    if (buttons & QMessageBox::Ok)
        return QMessageBox::Ok;
    return buttons & QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::NoButton;
}

int ScriptedPrompt::choose(QWidget *, const QString &caption, const QString &text, const QStringList &choices,
                           int defaultChoice)
{
    messages.append({caption, text, QMessageBox::NoButton, QMessageBox::NoButton, choices, defaultChoice});
    if (!choiceAnswers.isEmpty())
        return choiceAnswers.takeFirst();
    if (pressEnter)
        return defaultChoice;
    // Unscripted: the first choice, or -1 when there are none.
    return choices.isEmpty() ? -1 : 0;
}

QString ScriptedPrompt::openFileName(QWidget *, const QString &title, const QString &directory, const QString &)
{
    fileDialogs << title;
    fileSuggestions << directory;
    // An empty name when nothing is queued, as a cancelled dialog gives.
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

QString ScriptedPrompt::saveFileName(QWidget *, const QString &title, const QString &fileName, const QString &)
{
    fileDialogs << title;
    fileSuggestions << fileName;
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}
