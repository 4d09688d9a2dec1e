#include "amountedit.h"

#include <QKeyEvent>

#include "amount.h"

AmountEdit::AmountEdit(const QString &caption, QWidget *parent)
    : QLineEdit(parent), m_caption(caption)
{
    connect(this, &QLineEdit::textEdited, this, &AmountEdit::cleanPasted);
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
        const QChar c = typed.at(0);
        QString remaining = text();
        if (hasSelectedText())
            remaining.remove(selectionStart(), selectedText().size());
        const bool accepted = c.isDigit() || (c == u'.' && !remaining.contains(u'.'));
        if (!accepted) {
            event->ignore();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void AmountEdit::cleanPasted(const QString &text)
{
    const std::optional<QString> cleaned = amount::clean(text);
    if (cleaned && *cleaned != text)
        setText(*cleaned);
}
