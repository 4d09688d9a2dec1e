/*
 * An event filter that recolours a text field's background whenever its read-only state changes.
 * Read-only fields get the palette's Window colour, and editable ones get Base. It handles line
 * edits, plain-text edits and rich-text edits, but not text browsers.
 */
#include "readonlylook.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBrowser>

namespace {

// Starts from the application palette for this widget's class, so the other palette entries keep
// their values. Only the Active and Inactive groups change; the Disabled colours stay as they
// were.
void paint(QWidget *field, bool readOnly)
{
    QPalette palette = field->palette();
    const QPalette standard = QApplication::palette(field);
    const QColor base = readOnly ? standard.color(QPalette::Window) : standard.color(QPalette::Base);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Base, base);
    field->setPalette(palette);
}

} // namespace

bool ReadOnlyLook::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ReadOnlyChange)
        return false;
    if (auto *line = qobject_cast<QLineEdit *>(watched))
        paint(line, line->isReadOnly());
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(watched))
        paint(plain, plain->isReadOnly());
    else if (auto *text = qobject_cast<QTextEdit *>(watched); text && !qobject_cast<QTextBrowser *>(text))
        paint(text, text->isReadOnly());
    // Returns false so that the event still reaches the widget.
    return false;
}
