#pragma once

#include <QObject>

class QLineEdit;

// What the number fields of the contact panel let through: phone and fax
// take digits, "-", "." and control characters up to code 21; mobile and
// postcode digits only. At the length limit only backspace and code 127
// still pass.
class ContactKeyFilter : public QObject
{
    Q_OBJECT

public:
    enum class Kind { Phone, Digits };

    ContactKeyFilter(Kind kind, int maxLength, QObject *parent = nullptr);
    // Installs a filter on the edit, owned by it.
    static void install(QLineEdit *edit, Kind kind, int maxLength);

    // `length`: what the edit would keep of its text before the character.
    static bool accepts(Kind kind, int maxLength, int length, QChar character);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Kind m_kind;
    int m_maxLength;
};
