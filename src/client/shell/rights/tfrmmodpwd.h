#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStatusBar;

// Changes a password: users their own (old password required), the
// administrator also anyone else's (no old password asked). At a sign-in
// with the default password it asks the signed-in user for a new one.
class TfrmModPwd : public QDialog
{
    Q_OBJECT

public:
    enum class Purpose { Change, ReplaceDefault };

    // The password of a new user, shown at the login to everyone.
    static inline const QString DefaultPassword = QStringLiteral("407259");

    explicit TfrmModPwd(QWidget *parent = nullptr, Purpose purpose = Purpose::Change);

    // Whether a sign-in with `password` must first replace it; asks for the
    // new one when so. True when the user may go on (`password` is then
    // the new one).
    static bool replaceDefaultPassword(QWidget *parent, QString &password);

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

    Purpose m_purpose;
    QComboBox *m_user;
    QLineEdit *m_old;
    QLineEdit *m_new;
    QLineEdit *m_confirm;
    QPushButton *m_ok;
    QStatusBar *m_statusBar;
};
