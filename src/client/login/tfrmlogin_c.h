#pragma once

#include <QDialog>

class ClientDataSet;
class QCheckBox;
class QComboBox;
class QLineEdit;

// Switches to another user or account set without restarting. Every
// failure returns the connection to the account set in use.
class TfrmLogin_c : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmLogin_c(QWidget *parent = nullptr);
    ~TfrmLogin_c() override;

    // Opening: the account sets from the master database; false (after the
    // message) when they cannot be read, and the client must end.
    bool load();

    QComboBox *accountSets() const { return m_accountSets; }
    QLineEdit *userName() const { return m_userName; }
    QLineEdit *password() const { return m_password; }
    QCheckBox *rememberPassword() const { return m_remember; }

    void confirm(); // "确定"
    void cancel();  // "取消"

signals:
    void currentUserChanged();

private:
    bool switchTo(const QString &number);
    void returnToAccountSet();

    QComboBox *m_accountSets;
    QLineEdit *m_userName;
    QLineEdit *m_password;
    QCheckBox *m_remember;
    ClientDataSet *m_accountSetList;
};
