/*
 * A combo over a fixed item list that also keeps a value missing from the list, shown as no
 * selection.
 */
#include "contactchoicecombo.h"

ContactChoiceCombo::ContactChoiceCombo(const QStringList &items, QWidget *parent)
    : QComboBox(parent)
{
    setEditable(false);
    addItems(items);
    setCurrentIndex(-1);
}

void ContactChoiceCombo::setValue(const QString &value)
{
    // Signals are blocked so that showing a stored value does not look like a choice made by the
    // user.
    const QSignalBlocker blocker(this);
    const int index = findText(value, Qt::MatchExactly);
    setCurrentIndex(index);
    // An unmatched value is kept in m_other; a matching value clears it.
    m_other = index < 0 ? value : QString();
}

QString ContactChoiceCombo::value() const
{
    return currentIndex() >= 0 ? currentText() : m_other;
}
