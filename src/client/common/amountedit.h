#pragma once

#include <QLineEdit>

// An amount field: typed and pasted text follow the one amount rule
// (amount::clean): a key is let through when the text stays an amount, and
// the text is folded to its digits and one "." at once ("５，９９９．５０" ->
// "5999.50"); what cannot be cleaned stays visible so saving
// can refuse it with a message instead of dropping it. Read-only, it shows
// the amount as grids and prints do ("12,345.67", nothing as "0.00"), and
// gives the text back as it was once it can be edited again.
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
    // Also while signals are blocked (values loaded from code), the text
    // shows formatted when the field is read-only.
    void setText(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void cleanPasted(const QString &text);
    void showFormatted();
    void showAsTyped();
    void setTextQuietly(const QString &text);

    QString m_caption;
    bool m_formatted = false;
    bool m_settingText = false;
    QString m_typed; // the text behind the formatted one
    QString m_shown; // the formatted text
};
