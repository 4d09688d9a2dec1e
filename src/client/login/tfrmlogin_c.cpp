/*
 * Switches the running client to another user or account set without restarting it. The
 * constructor builds the form and prefills the remembered user and password. load() reads the
 * account-set list through m_accountSetList and fills the combo box. confirm() checks the input,
 * then switchTo() signs the shared SocketConnection1 in under the chosen set, and only after that
 * is the default password checked. A failure either calls returnToAccountSet() or signs the
 * previous user back in; a success records the login, writes a log row, calls FreeZT0 and emits
 * currentUserChanged before accepting.
 */
#include "tfrmlogin_c.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "clientdataset.h"
#include "environment.h"
#include "loginmemory.h"
#include "loginvalues.h"
#include "operationlog.h"
#include "prompt.h"
#include "remoteerror.h"
#include "serverini.h"
#include "sessionsignin.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "tfrmmodpwd.h"

TfrmLogin_c::TfrmLogin_c(QWidget *parent)
    : QDialog(parent),
      m_accountSets(new QComboBox(this)),
      m_userName(new QLineEdit(this)),
      m_password(new QLineEdit(this)),
      m_remember(new QCheckBox(QStringLiteral("记 住 密 码       "), this)),
      m_accountSetList(new ClientDataSet(&dataModule().SocketConnection1, QStringLiteral("DataSetProviderSetZT"), this))
{
    setWindowTitle(QStringLiteral("切换用户"));
    m_password->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("用户名："), m_userName);
    form->addRow(QStringLiteral("密  码："), m_password);
    form->addRow(QStringLiteral("帐套名："), m_accountSets);
    form->addRow(QString(), m_remember);
    form->addRow(new QLabel(QStringLiteral("默认密码为：") + TfrmModPwd::DefaultPassword, this));
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    QPushButton *cancelButton = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    form->addRow(buttons);
    connect(ok, &QPushButton::clicked, this, &TfrmLogin_c::confirm);
    connect(cancelButton, &QPushButton::clicked, this, &TfrmLogin_c::cancel);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    const RememberedLogin remembered = rememberedLogin();
    m_userName->setText(remembered.user);
    m_password->setText(remembered.password);
    // The box is ticked only when the remembered password is not blank; a remembered "  " still
    // fills the field but leaves the box unticked.
    m_remember->setChecked(!remembered.password.trimmed().isEmpty());
}

TfrmLogin_c::~TfrmLogin_c() = default;

bool TfrmLogin_c::load()
{
    try {
        // Runs before the ZT list is read; cancel() and a successful confirm() later call FreeZT0
        // on the same connection.
        dataModule().SocketConnection1.call(QStringLiteral("ConnectZT0"));
        OpenSql(*m_accountSetList, QStringLiteral("select * FROM ZT"));
    } catch (const ConnectionLost &) {
        // A lost connection goes up to the caller untouched; only other remote errors become the
        // message and a false result.
        throw;
    } catch (const RemoteError &) {
        inform(this, QStringLiteral("数据库连接失败!"), QStringLiteral("提示!"));
        return false;
    }
    listAccountSets(*m_accountSetList, m_accountSets);
    const int position = rememberedLogin().accountSet;
    // A remembered position outside the list, e.g. 5 with three sets, selects nothing, so
    // confirm() will ask for a set.
    m_accountSets->setCurrentIndex(position >= 0 && position < m_accountSets->count() ? position : -1);
    return true;
}

void TfrmLogin_c::returnToAccountSet()
{
    // Uses CurZtNo of the login still in effect, so after a refused attempt the connection works
    // on the set that was in use before.
    dataModule().SocketConnection1.call(QStringLiteral("SetZT"), {loginValues().CurZtNo});
}

void TfrmLogin_c::confirm()
{
    // Checks run in the order set, user name, password, and each one stops at the first gap; the
    // user-name check moves no focus.
    if (m_accountSets->currentIndex() < 0) {
        inform(this, QStringLiteral("请选择帐套名！"));
        m_accountSets->setFocus();
        return;
    }
    if (m_userName->text().isEmpty()) {
        inform(this, QStringLiteral("请输入用户名！"));
        return;
    }
    if (m_password->text().isEmpty()) {
        inform(this, QStringLiteral("请输入密码！"));
        m_password->setFocus();
        return;
    }
    // The number is the text before the first dot: "003.Main" gives "003", and a text with no dot
    // is taken whole.
    const QString number = m_accountSets->currentText().section(u'.', 0, 0);
    // A copy of the current login values, restored below when the new user does not replace the
    // default password.
    const LoginValues before = loginValues();
    if (!switchTo(number))
        return;
    QString password = m_password->text();
    // May change `password` in place; on false the previous user is signed in again with the
    // values saved in `before`.
    if (!TfrmModPwd::replaceDefaultPassword(this, password)) {
        // Back to the user who was signed in.
        loginValues() = before;
        if (!signIn(dataModule().SocketConnection1, {before.CurZtNo, before.CurUserName, before.CurPassword})) {
            // His password changed meanwhile: this client cannot act for him any more.
            inform(this, QStringLiteral("原用户无法重新登录，请重新运行软件！"));
            // Ends with code 0 when the previous user cannot be signed back in.
            environment::endProgram(0);
            return;
        }
        m_password->clear();
        m_password->setFocus();
        return;
    }
    // Puts the password back into the field, possibly replaced, so rememberLogin stores the one
    // now in force.
    m_password->setText(password);

    rememberLogin(m_userName->text(), m_accountSets->currentIndex(), m_password->text(), m_remember->isChecked());
    // Written before CurZtNo takes the new number.
    WriteLog(QStringLiteral("系统功能"), QStringLiteral("帐套名：") + loginValues().CurZtText, QStringLiteral("切换用户"));
    loginValues().CurZtNo = number;
    dataModule().SocketConnection1.call(QStringLiteral("FreeZT0"));
    emit currentUserChanged();
    accept();
}

bool TfrmLogin_c::switchTo(const QString &number)
{
    TfrmDataModule &data = dataModule();
    // The server signs the connection in anew; a refusal keeps the user
    // who was signed in.
    bool signedIn = false;
    try {
        // On success ADOQryComm holds the matching user rows; exactly one row counts as a valid
        // login.
        signedIn = signInAndReadUser(data.ADOQryComm, number, m_userName->text(), m_password->text());
    } catch (const ConnectionLost &) {
        throw;
    } catch (const RemoteError &) {
        // Any other remote error is read as an account set without its data files, and the
        // connection is returned to the set in use.
        inform(this, QStringLiteral("该帐套无效，缺少数据文件！"));
        returnToAccountSet();
        return false;
    }
    // A refusal, no matching row or several matching rows are all treated as a wrong name or
    // password.
    if (!signedIn || data.ADOQryComm.recordCount() != 1) {
        inform(this, QStringLiteral("用户名或密码有误，请确认！"));
        m_password->clear();
        m_password->setFocus();
        returnToAccountSet();
        return false;
    }
    takeUser(data.ADOQryComm, m_accountSets->currentText());
    return true;
}

void TfrmLogin_c::cancel()
{
    // Only a RemoteError while freeing is swallowed, so "取消" still closes the dialog.
    try {
        dataModule().SocketConnection1.call(QStringLiteral("FreeZT0"));
    } catch (const RemoteError &) {
    }
    reject();
}
