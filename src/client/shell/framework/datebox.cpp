#include "datebox.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "datetext.h"

namespace {
// The minimum date stands for "no value" and is shown as a blank.
const QDate Empty(1752, 9, 14);
}

DateBox::DateBox(QWidget *parent)
    : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    setMinimumDate(Empty);
    setSpecialValueText(QStringLiteral(" "));
    setDate(Empty);
}

bool DateBox::hasValue() const
{
    return date() != Empty;
}

QDate DateBox::value() const
{
    return hasValue() ? date() : QDate();
}

void DateBox::setValue(const QDate &value)
{
    setDate(value.isValid() ? value : Empty);
}

void DateBox::clearValue()
{
    setDate(Empty);
}

QString DateBox::text() const
{
    return hasValue() ? datetext::date(date()) : QString();
}

void DateBox::keyPressEvent(QKeyEvent *event)
{
    // Delete or Backspace on a whole selection empties the box.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && !isReadOnly()
        && lineEdit()->selectedText() == lineEdit()->text()) {
        clearValue();
        return;
    }
    QDateEdit::keyPressEvent(event);
}
