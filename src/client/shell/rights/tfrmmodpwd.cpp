/*
 * A dialog where the user picks a name and enters old, new and confirmed passwords; confirm()
 * checks them and sends the change to the server. The constructor fills the name list according to
 * who is signed in and the purpose. userChosen enables the old and confirm fields only for the
 * signed-in user's own name. One's own password is changed through the server's ChangePassword
 * call, which also checks the old one, and another user's password is set by code through
 * SetUserPassword. replaceDefaultPassword wraps the dialog for a sign-in that used the default
 * password.
 */
#include "tfrmmodpwd.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

#include "loginvalues.h"
#include "operationlog.h"
#include "prompt.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"

TfrmModPwd::TfrmModPwd(QWidget *parent, Purpose purpose)
    : QDialog(parent),
      m_purpose(purpose),
      m_user(new QComboBox(this)),
      m_old(new QLineEdit(this)),
      m_new(new QLineEdit(this)),
      m_confirm(new QLineEdit(this)),
      m_ok(nullptr),
      m_statusBar(new QStatusBar(this))
{
    setWindowTitle(QStringLiteral("修改密码"));
    m_user->setEditable(false);
    for (QLineEdit *edit : {m_old, m_new, m_confirm}) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // "*"
    }

    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("用户名："), m_user);
    form->addRow(QStringLiteral("原密码："), m_old);
    form->addRow(QStringLiteral("新密码："), m_new);
    form->addRow(QStringLiteral("确认新密码："), m_confirm);
    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    m_ok->setDefault(true);
    form->addRow(buttons);
    m_statusBar->setSizeGripEnabled(false);
    const bool replacing = purpose == Purpose::ReplaceDefault;
    m_statusBar->addWidget(new QLabel(replacing ? QStringLiteral("注：您的密码还是默认密码，请设置新密码后再进入系统！")
                                                : QStringLiteral("注：系统管理员可以修改其它用户密码！"),
                                      m_statusBar),
                           1);
    form->addRow(m_statusBar);

    const LoginValues &login = loginValues();
    if (replacing) {
        // The old password is the default one the user just signed in with.
        m_old->setText(DefaultPassword);
        // The row is hidden with the old password already filled in, so confirm()'s empty check
        // passes and the user only types the new password twice.
        form->setRowVisible(m_old, false);
    }
    // Code 1 is the administrator; anyone else, and any default-password replacement, may only
    // change their own password, so the list holds just that name and is locked.
    if (login.CurUserCode != u"1" || replacing) {
        m_user->addItem(login.CurUserName);
        m_user->setEnabled(false);
    } else {
        ClientDataSet &query = dataModule().ADOQryComm;
        // The administrator gets every user name from YH, in the order the query returns them.
        OpenSql(query, QStringLiteral("select * from YH"));
        for (query.first(); !query.eof(); query.next())
            m_user->addItem(query.text(QStringLiteral("YHMC")));
    }
    m_user->setCurrentIndex(m_user->findText(login.CurUserName, Qt::MatchFixedString | Qt::MatchCaseSensitive));

    connect(m_ok, &QPushButton::clicked, this, &TfrmModPwd::confirm);
    connect(cancel, &QPushButton::clicked, this, &TfrmModPwd::reject);
    // Connected only after the first selection, so the fields start enabled for the user's own
    // name and change only when the administrator picks another name.
    connect(m_user, &QComboBox::currentTextChanged, this, &TfrmModPwd::userChosen);
}

void TfrmModPwd::userChosen(const QString &user)
{
    const bool own = user == loginValues().CurUserName;
    for (QLineEdit *edit : {m_old, m_confirm}) {
        edit->setEnabled(own);
        QPalette palette = edit->palette();
        // Disabled fields get the tooltip base colour so they read as unused; choosing the own
        // name again restores the application's base colour for that widget.
        palette.setBrush(QPalette::Base, own ? QApplication::palette(edit).base() : palette.toolTipBase());
        edit->setPalette(palette);
    }
}

void TfrmModPwd::refuse(const QString &text, QLineEdit *focus)
{
    prompt().message(this, QString(), text, QMessageBox::Ok, Prompt::Icon::Information);
    focus->setFocus();
}

void TfrmModPwd::confirm()
{
    const QString user = m_user->currentText();
    ClientDataSet &query = dataModule().ADOQryComm;
    if (user == loginValues().CurUserName) {
        if (m_old->text().isEmpty())
            return refuse(QStringLiteral("请输入原密码!"), m_old);
        if (m_new->text().isEmpty())
            return refuse(QStringLiteral("请输入新密码!"), m_new);
        if (m_confirm->text().isEmpty())
            return refuse(QStringLiteral("请再次确认新密码!"), m_confirm);
        // The checks run in order and stop at the first failure; on a mismatch only the
        // confirmation is cleared and focus goes back to the new password.
        if (m_new->text() != m_confirm->text()) {
            refuse(QStringLiteral("两次输入的新密码不一致，请重新输入!"), m_new);
            m_confirm->clear();
            return;
        }
        if (m_purpose == Purpose::ReplaceDefault && m_new->text() == DefaultPassword) {
            refuse(QStringLiteral("新密码不能是默认密码，请重新输入!"), m_new);
            m_confirm->clear();
            return;
        }
        // The server checks the old password and stores the new one.
        if (!dataModule().SocketConnection1.call(QStringLiteral("ChangePassword"), {m_old->text(), m_new->text()}).toBool()) {
            refuse(QStringLiteral("原密码错误,请重新输入!"), m_old);
            // After a wrong old password both new-password fields are cleared and focus returns to
            // the old one.
            m_new->clear();
            m_confirm->clear();
            return;
        }
        // The signed-in session's login values keep the new password once the server has accepted
        // it.
        loginValues().CurPassword = m_new->text();
    } else if (m_new->text().isEmpty()) {
        return refuse(QStringLiteral("请输入新密码!"), m_new);
    } else {
        // No old password is needed for another user: the code is looked up by name and
        // SetUserPassword is called for each matching row.
        OpenSql(query, QStringLiteral("select YHCODE from YH where YHMC = '") + sqlEscape(user) + u'\'');
        for (query.first(); !query.eof(); query.next())
            dataModule().SocketConnection1.call(QStringLiteral("SetUserPassword"), {query.text(QStringLiteral("YHCODE")), m_new->text()});
    }
    // Both successful paths, own password or another user's, are logged under 系统功能 before the
    // dialog closes as accepted.
    loginValues().LogRemark = QStringLiteral("修改用户：") + user + QStringLiteral("密码");
    WriteLog(QStringLiteral("系统功能"), loginValues().LogRemark, QStringLiteral("修改"));
    prompt().message(this, QString(), QStringLiteral("用户") + user + QStringLiteral("的密码成功修改!"), QMessageBox::Ok,
                     Prompt::Icon::Information);
    accept();
}

bool TfrmModPwd::replaceDefaultPassword(QWidget *parent, QString &password)
{
    // Any other password lets the sign-in go on without showing the dialog.
    if (password != DefaultPassword)
        return true;
    TfrmModPwd dialog(parent, Purpose::ReplaceDefault);
    // Cancelling or closing the dialog stops the sign-in.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The dialog is still alive on the stack, so its new-password field can be read after exec
    // returns.
    password = dialog.newPassword()->text();
    return true;
}
