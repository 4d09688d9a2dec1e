#pragma once

#include <QDialog>

#include <chrono>

class QCheckBox;
class QComboBox;
class QLineEdit;

// The login dialog: account set, user name and password. Before it is
// shown, connectToServer() connects, lists the account sets and checks the
// workstation in.
class TfrmLogin : public QDialog
{
    Q_OBJECT

public:
    // The dialog ends with this when the program must end at once
    // (the server is shutting down).
    static constexpr int EndProgram = 2;

    enum class Setup { Ready, NoServer, BrokenAccountSets };
    // How long the first connection keeps trying a server that refuses it:
    // one started together with this workstation may still be preparing.
    static constexpr std::chrono::milliseconds StartPatience{10000};

    explicit TfrmLogin(QWidget *parent = nullptr);

    // The connection set-up; on NoServer the caller opens the address
    // dialog, on BrokenAccountSets the message has been shown. A refused
    // connection is tried again, with the wait cursor, until `patience`
    // has passed.
    Setup connectToServer(std::chrono::milliseconds patience = StartPatience);

    QComboBox *accountSets() const { return m_accountSets; }
    QLineEdit *userName() const { return m_userName; }
    QLineEdit *password() const { return m_password; }
    QCheckBox *rememberPassword() const { return m_remember; }

    void confirm(); // "确定"
    void cancel();  // "取消"
    // Checks this workstation out again; once, however the dialog ended
    // without a login ("取消", Escape, the close box, the system ending it).
    void signOff();
    void reject() override;

private:
    bool checkInput();
    bool logIn();
    void remember();

    QComboBox *m_accountSets;
    QLineEdit *m_userName;
    QLineEdit *m_password;
    QCheckBox *m_remember;
    bool m_signedOff = false;
    // Signed in, but the default password was not replaced: not logged in.
    bool m_signedIn = false;
};
