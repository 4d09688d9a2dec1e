#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStatusBar;

// Changes a password: users their own (old password required), the
// administrator also anyone else's (no old password asked).
class TfrmModPwd : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmModPwd(QWidget *parent = nullptr);

    QComboBox *userBox() const { return m_user; }
    QLineEdit *oldPassword() const { return m_old; }
    QLineEdit *newPassword() const { return m_new; }
    QLineEdit *confirmPassword() const { return m_confirm; }
    QPushButton *okButton() const { return m_ok; }
    QStatusBar *statusBar() const { return m_statusBar; }

    void confirm(); // "确定"

private:
    void userChosen(const QString &user);
    void refuse(const QString &text, QLineEdit *focus);

    QComboBox *m_user;
    QLineEdit *m_old;
    QLineEdit *m_new;
    QLineEdit *m_confirm;
    QPushButton *m_ok;
    QStatusBar *m_statusBar;
};
