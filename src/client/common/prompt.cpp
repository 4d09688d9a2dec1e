/*
 * Routes every message, choice and file request to the user through one replaceable Prompt object.
 * DialogPrompt is the default: it turns each request into a modal QMessageBox, or hands it to the
 * filedialogs helpers. g_prompt points at DialogPrompt until setPrompt installs another object.
 * inform, warn, askYesNo and askYesNoDestructive all go through prompt(), so an installed
 * replacement answers them too. The replacement is not owned here, so it must outlive its time as
 * the current prompt.
 */
#include "prompt.h"

#include <QFileDialog>
#include <QPushButton>

#include "filedialogs.h"

namespace {

// Maps each Prompt icon to the matching Qt icon; a value outside the four cases falls through to
// NoIcon.
QMessageBox::Icon toQt(Prompt::Icon icon)
{
    switch (icon) {
    case Prompt::Icon::Information: return QMessageBox::Information;
    case Prompt::Icon::Warning: return QMessageBox::Warning;
    case Prompt::Icon::Question: return QMessageBox::Question;
    case Prompt::Icon::Critical: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

class DialogPrompt : public Prompt
{
public:
    QMessageBox::StandardButton message(QWidget *parent, const QString &caption, const QString &text,
                                        QMessageBox::StandardButtons buttons, Icon icon,
                                        QMessageBox::StandardButton defaultButton) override
    {
        // Without a caption the window system would show the program's name.
        QMessageBox box(toQt(icon), caption.isEmpty() ? QStringLiteral("提示") : caption, text, buttons, parent);
        // With NoButton the box keeps its own choice of default, so Enter answers whatever
        // QMessageBox picks.
        if (defaultButton != QMessageBox::NoButton)
            box.setDefaultButton(defaultButton);
        // exec() returns the value of the standard button that closed the box, which is cast back
        // to the button type.
        return QMessageBox::StandardButton(box.exec());
    }

    int choose(QWidget *parent, const QString &caption, const QString &text, const QStringList &choices,
               int defaultChoice) override
    {
        QMessageBox box(QMessageBox::Information, caption.isEmpty() ? QStringLiteral("提示") : caption, text,
                        QMessageBox::NoButton, parent);
        // The buttons are kept in the same order as `choices`, so a button's position in this list
        // is the answer returned.
        QList<QAbstractButton *> buttons;
        for (const QString &choice : choices)
            buttons.append(box.addButton(choice, QMessageBox::AcceptRole));
        // An out-of-range default is ignored. For example, with three choices a defaultChoice of 3
        // or -1 sets no default.
        if (defaultChoice >= 0 && defaultChoice < buttons.size())
            box.setDefaultButton(qobject_cast<QPushButton *>(buttons.at(defaultChoice)));
        // Esc and the title bar's close answer "none".
        box.setEscapeButton(buttons.isEmpty() ? nullptr : buttons.last());
        box.exec();
        // indexOf gives -1 when the button that ended the box is not one of those added here.
        return int(buttons.indexOf(box.clickedButton()));
    }

    QString openFileName(QWidget *parent, const QString &title, const QString &directory,
                         const QString &filter) override
    {
        return filedialogs::openFileName(parent, title, directory, filter);
    }

    QString saveFileName(QWidget *parent, const QString &title, const QString &fileName,
                         const QString &filter) override
    {
        return filedialogs::saveFileName(parent, title, fileName, filter);
    }
};

// The built-in prompt, which lives as long as the program.
DialogPrompt g_dialogs;
Prompt *g_prompt = &g_dialogs;

} // namespace

Prompt &prompt()
{
    return *g_prompt;
}

void setPrompt(Prompt *replacement)
{
    // A null argument goes back to the built-in dialogs, so g_prompt is never null.
    g_prompt = replacement ? replacement : &g_dialogs;
}

void inform(QWidget *parent, const QString &text, const QString &caption)
{
    prompt().message(parent, caption, text, QMessageBox::Ok, Prompt::Icon::Information);
}

void warn(QWidget *parent, const QString &text, const QString &caption)
{
    prompt().message(parent, caption, text, QMessageBox::Ok, Prompt::Icon::Warning);
}

bool askYesNo(QWidget *parent, const QString &text, const QString &caption)
{
    return prompt().message(parent, caption, text, QMessageBox::Yes | QMessageBox::No, Prompt::Icon::Question)
           == QMessageBox::Yes;
}

// Passing No as defaultButton makes Enter answer No; the result is true only for an explicit Yes.
bool askYesNoDestructive(QWidget *parent, const QString &text, const QString &caption)
{
    return prompt().message(parent, caption, text, QMessageBox::Yes | QMessageBox::No, Prompt::Icon::Question,
                            QMessageBox::No)
           == QMessageBox::Yes;
}
