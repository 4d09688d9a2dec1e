/*
 * Filters key presses on the contact panel's number fields. For each key press that carries text,
 * the filter works out how much of the edit's text would remain once the selection is replaced. It
 * blocks the key when accepts() refuses the key's first character.
 */
#include "contactkeyfilter.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

constexpr char16_t Backspace = 8;
constexpr char16_t DeleteCode = 127;
constexpr char16_t LastControlCode = 21;

} // namespace

ContactKeyFilter::ContactKeyFilter(Kind kind, int maxLength, QObject *parent)
    : QObject(parent), m_kind(kind), m_maxLength(maxLength)
{
}

void ContactKeyFilter::install(QLineEdit *edit, Kind kind, int maxLength)
{
    edit->installEventFilter(new ContactKeyFilter(kind, maxLength, edit));
}

bool ContactKeyFilter::accepts(Kind kind, int maxLength, int length, QChar character)
{
    const char16_t code = character.unicode();
    // Deletion keys pass even at the limit, so a full field can still be shortened.
    if (code == Backspace || code == DeleteCode)
        return true;
    // Length is checked before the kind of character: with maxLength 6 and 6 characters kept, a
    // digit is refused.
    if (length >= maxLength)
        return false;
    if (code >= u'0' && code <= u'9')
        return true;
    if (kind == Kind::Phone)
        return code == u'-' || code == u'.' || code <= LastControlCode;
    return false;
}

bool ContactKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Keys without a character (arrows, Home, F1) and the keys that move
    // between fields or close the screen are no typing.
    static const QList<int> navigation = {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab,
                                          Qt::Key_Backtab, Qt::Key_Escape};
    if (key->text().isEmpty() || navigation.contains(key->key()))
        return false;
    auto *edit = qobject_cast<QLineEdit *>(watched);
    // Selected text will be replaced, so it is not counted: 6 characters with 2 selected keep 4,
    // so one more digit still fits a limit of 6.
    const int kept = edit ? int(edit->text().size() - edit->selectedText().size()) : 0;
    // Only the first character of the key's text is judged.
    return !accepts(m_kind, m_maxLength, kept, key->text().front());
}
