/*
 * A captioned group box that lays its items out as radio buttons in one column and reports the
 * chosen one by position. Button ids are the item indices, so itemIndex, setItemIndex and button
 * all work on positions.
 */
#include "radiogroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

RadioGroup::RadioGroup(const QString &caption, const QStringList &items, QWidget *parent)
    : QGroupBox(caption, parent), m_buttons(new QButtonGroup(this))
{
    auto *layout = new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i], this);
        m_buttons->addButton(button, i);
        layout->addWidget(button);
    }
    // With no items there is no button 0, nothing is checked, and itemIndex returns -1.
    if (QAbstractButton *first = m_buttons->button(0))
        first->setChecked(true);
    // idToggled also fires for the button losing its check. Only the newly checked button emits,
    // so each change signals once.
    connect(m_buttons, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            emit itemIndexChanged(id);
    });
}

int RadioGroup::itemIndex() const
{
    return m_buttons->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    if (QAbstractButton *chosen = m_buttons->button(index))
        chosen->setChecked(true);
}

QRadioButton *RadioGroup::button(int index) const
{
    return qobject_cast<QRadioButton *>(m_buttons->button(index));
}
