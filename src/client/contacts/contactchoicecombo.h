#pragma once

#include <QComboBox>

// A fixed list whose value may also be one the list lacks (typed into the
// workbook, say): such a value shows as no choice and is kept as it is until
// the user picks an item, so saving never changes it unasked.
class ContactChoiceCombo : public QComboBox
{
    Q_OBJECT

public:
    ContactChoiceCombo(const QStringList &items, QWidget *parent = nullptr);

    void setValue(const QString &value);
    QString value() const;

private:
    QString m_other;
};
