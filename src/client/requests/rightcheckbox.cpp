/*
 * Intercepts each user toggle: ticking first asks NoRight for this window, while unticking goes
 * straight through.
 */
#include "rightcheckbox.h"

#include "rights.h"

RightCheckBox::RightCheckBox(const QString &text, int right, QWidget *parent)
    : QCheckBox(text, parent), m_right(right)
{
}

void RightCheckBox::nextCheckState()
{
    if (!isChecked() && NoRight(m_right, window()))
        return;
    QCheckBox::nextCheckState();
}
