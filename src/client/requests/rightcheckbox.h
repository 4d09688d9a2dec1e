#pragma once

#include <QCheckBox>

// A check box that only the holder of a right may tick: every attempt, by
// mouse or keyboard, asks NoRight first and leaves the box unticked when
// the right is missing. Unticking needs no right.
class RightCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    RightCheckBox(const QString &text, int right, QWidget *parent = nullptr);

protected:
    void nextCheckState() override;

private:
    int m_right;
};
