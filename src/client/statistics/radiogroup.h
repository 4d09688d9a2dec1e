#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

// A captioned column of radio buttons with one item always chosen, told
// by its index.
class RadioGroup : public QGroupBox
{
    Q_OBJECT

public:
    // The first item starts chosen.
    RadioGroup(const QString &caption, const QStringList &items, QWidget *parent = nullptr);

    int itemIndex() const;
    void setItemIndex(int index);
    QRadioButton *button(int index) const;

signals:
    void itemIndexChanged(int index);

private:
    QButtonGroup *m_buttons;
};
