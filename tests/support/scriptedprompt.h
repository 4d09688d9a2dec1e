#pragma once

#include <QList>
#include <QStringList>

#include "prompt.h"

// Answers message boxes and file dialogs from a script and records what was
// asked, so tests can assert on the exact captions and texts.
class ScriptedPrompt : public Prompt
{
public:
    struct Message
    {
        QString caption;
        QString text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        QStringList choices = {}; // the buttons of a choice (choose)
        int defaultChoice = -1;
    };

    ScriptedPrompt() { setPrompt(this); }
    ~ScriptedPrompt() override { setPrompt(nullptr); }

    // Answers for the next questions, in order; unscripted ones get the
    // first of Ok/Yes among the buttons offered, or with pressEnter the
    // question's default button (as Enter would).
    QList<QMessageBox::StandardButton> answers;
    bool pressEnter = false;
    // Answers for the next choices (indexes; -1 closes the box); unscripted
    // ones take the first choice, or with pressEnter the default one.
    QList<int> choiceAnswers;
    QStringList fileAnswers;
    QList<Message> messages;
    QStringList fileDialogs;
    QStringList fileSuggestions; // the folder or file name each file dialog started at

    QStringList texts() const;
    QString lastText() const { return messages.isEmpty() ? QString() : messages.last().text; }

    QMessageBox::StandardButton message(QWidget *parent, const QString &caption, const QString &text,
                                        QMessageBox::StandardButtons buttons, Icon icon,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) override;
    int choose(QWidget *parent, const QString &caption, const QString &text, const QStringList &choices,
               int defaultChoice = 0) override;
    QString openFileName(QWidget *parent, const QString &title, const QString &directory,
                         const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &title, const QString &fileName,
                         const QString &filter) override;
};
