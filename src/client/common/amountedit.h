#pragma once

#include <QLineEdit>

// An amount field: typing lets only digits and one "." through, pasted text
// is cleaned to its digits; what cannot be cleaned stays visible so saving
// can refuse it with a message instead of dropping it.
class AmountEdit : public QLineEdit
{
    Q_OBJECT

public:
    // `caption` names the field in the message about a malformed amount.
    explicit AmountEdit(const QString &caption, QWidget *parent = nullptr);

    bool isValid() const;
    double value() const; // 0 when empty or malformed
    // The value as a SQL number literal; empty counts as 0.
    QString sqlNumber() const;
    QString invalidMessage() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void cleanPasted(const QString &text);

    QString m_caption;
};
