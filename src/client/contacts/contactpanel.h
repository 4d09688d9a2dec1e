#pragma once

#include <QGroupBox>

class ContactChoiceCombo;
class QLineEdit;
class QPlainTextEdit;
struct ContactRecord;

// The particulars of one contact on the archive screen: shown, cleared,
// read back and locked as one.
class ContactPanel : public QGroupBox
{
    Q_OBJECT

public:
    static constexpr int PhoneLength = 30; // phone and fax

    explicit ContactPanel(QWidget *parent = nullptr);

    void showContact(const ContactRecord &record);
    void clear(); // empty, with the default price class
    // The typed particulars; code and category come from the screen.
    ContactRecord read(const QString &code, const QString &categoryCode) const;
    void setEditable(bool editable);

    QLineEdit *company() const { return m_company; }
    QLineEdit *name() const { return m_name; }
    // The category's name, shown but never typed.
    QLineEdit *category() const { return m_category; }

private:
    QLineEdit *m_company = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_category = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_fax = nullptr;
    QLineEdit *m_web = nullptr;
    QLineEdit *m_address = nullptr;
    QPlainTextEdit *m_remark = nullptr;
    ContactChoiceCombo *m_sex = nullptr;
    QLineEdit *m_mobile = nullptr;
    QLineEdit *m_postcode = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_credit = nullptr;
    QLineEdit *m_account = nullptr;
    QLineEdit *m_taxNumber = nullptr;
    QLineEdit *m_businessNo = nullptr;
    QLineEdit *m_memberNo = nullptr;
    ContactChoiceCombo *m_price = nullptr;
    QList<QLineEdit *> m_edits;
};
