#include "amountedit.h"

#include <QEvent>
#include <QKeyEvent>

#include "amount.h"

AmountEdit::AmountEdit(const QString &caption, QWidget *parent)
    : QLineEdit(parent), m_caption(caption)
{
    connect(this, &QLineEdit::textEdited, this, &AmountEdit::cleanPasted);
    // Values shown while read-only (browsing documents) arrive by setText.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!m_settingText && isReadOnly())
            showFormatted();
    });
}

void AmountEdit::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ReadOnlyChange) {
        if (isReadOnly())
            showFormatted();
        else
            showAsTyped();
    }
    QLineEdit::changeEvent(event);
}

void AmountEdit::setText(const QString &text)
{
    setTextQuietly(text);
    m_formatted = false;
    if (isReadOnly())
        showFormatted();
}

void AmountEdit::setTextQuietly(const QString &text)
{
    m_settingText = true;
    QLineEdit::setText(text);
    m_settingText = false;
}

void AmountEdit::showFormatted()
{
    if (m_formatted && text() == m_shown)
        return;
    const std::optional<double> value = amount::storedValue(text());
    m_formatted = value.has_value();
    if (!m_formatted)
        return; // a malformed amount stays as it is
    m_typed = text();
    m_shown = amount::display(*value);
    setTextQuietly(m_shown);
}

void AmountEdit::showAsTyped()
{
    // Only what this field formatted goes back; a text set meanwhile stays.
    if (m_formatted && text() == m_shown)
        setTextQuietly(m_typed);
    m_formatted = false;
}

bool AmountEdit::isValid() const
{
    return amount::parse(text()).has_value();
}

double AmountEdit::value() const
{
    return amount::parse(text()).value_or(0.0);
}

QString AmountEdit::sqlNumber() const
{
    return amount::sqlNumber(value());
}

QString AmountEdit::invalidMessage() const
{
    return QStringLiteral("“") + m_caption + QStringLiteral("”不是正确的金额，请只输入数字和一个小数点！");
}

void AmountEdit::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    if (typed.size() == 1 && typed.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // A key is let through when the text it makes is still an amount
        // by the rule pasting follows; cleanPasted then folds it.
        QString after = text();
        int at = cursorPosition();
        if (hasSelectedText()) {
            at = selectionStart();
            after.remove(at, selectedText().size());
        }
        after.insert(at, typed);
        if (!amount::acceptsTyped(after)) {
            event->ignore();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void AmountEdit::cleanPasted(const QString &text)
{
    const std::optional<QString> cleaned = amount::clean(text);
    if (!cleaned || *cleaned == text)
        return;
    // The caret stays after what was typed, not at the end.
    const std::optional<QString> before = amount::clean(text.left(cursorPosition()));
    setText(*cleaned);
    if (before)
        setCursorPosition(int(before->size()));
}
