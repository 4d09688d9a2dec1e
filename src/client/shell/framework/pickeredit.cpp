/*
 * Pairs a line edit with a "..." button. The button, or a direct pick() call, opens the named
 * picker, copies the chosen row's m_field value into the edit and then emits picked with the whole
 * row.
 */
#include "pickeredit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include "pickers.h"

PickerEdit::PickerEdit(const QString &picker, const QString &field, QWidget *parent)
    : QWidget(parent), m_picker(picker), m_field(field), m_edit(new QLineEdit(this)), m_button(new QToolButton(this))
{
    m_button->setText(QStringLiteral("..."));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    // Focus given to the widget passes on to the edit.
    setFocusProxy(m_edit);
    connect(m_button, &QToolButton::clicked, this, &PickerEdit::pick);
}

QString PickerEdit::text() const
{
    return m_edit->text();
}

void PickerEdit::setText(const QString &text)
{
    m_edit->setText(text);
}

void PickerEdit::clear()
{
    m_edit->clear();
}

void PickerEdit::pick()
{
    const auto row = pickers::pick(m_picker, window());
    // A picker closed without a choice leaves the text as it was and emits nothing.
    if (!row)
        return;
    // A row without the field puts empty text in the edit.
    m_edit->setText(row->value(m_field).toString());
    emit picked(*row);
}
