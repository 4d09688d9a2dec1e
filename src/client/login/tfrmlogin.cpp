/*
 * Runs the login dialog. connectToServer reads the settings and the remembered login, connects
 * with retries, lists the account sets, selects the remembered one and reports why it could not.
 * confirm then checks that the server is not closing, validates the input, switches to the chosen
 * set, signs in, forces a change of the default password and stores the login. m_signedIn carries
 * a sign-in whose default password was not replaced into the next try; m_signedOff makes the
 * sign-off notice go out once.
 */
#include "tfrmlogin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "environment.h"
#include "loginmemory.h"
#include "loginvalues.h"
#include "operationlog.h"
#include "prompt.h"
#include "remoteerror.h"
#include "serverini.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "tfrmmodpwd.h"

namespace {

QString section(const char *name) { return QString::fromLatin1(name); }

// Shows the wait cursor while it lives.
class WaitCursor
{
public:
    // Restored in the destructor, so every way out of connectPatiently, throws included, ends the
    // wait cursor.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// Connects, trying again while the server refuses until `patience` has
// passed; the event loop runs between the tries.
void connectPatiently(TfrmDataModule &data, const QString &host, quint16 port, std::chrono::milliseconds patience)
{
    constexpr int PauseMs = 250;
    const WaitCursor waiting;
    const QDeadlineTimer deadline(patience);
    // Only a refused connection is retried; other failures leave at once. The deadline is checked
    // after a failure, so there is always one try: with 1000 ms of patience and instant refusals,
    // about five tries happen 250 ms apart.
    for (;;) {
        try {
            data.connectToServer(host, port);
            return;
        } catch (const ConnectionLost &) {
            if (deadline.hasExpired())
                throw;
        }
        // The local loop keeps the window painting and events flowing during the pause.
        QEventLoop pause;
        QTimer::singleShot(PauseMs, &pause, &QEventLoop::quit);
        pause.exec();
    }
}

} // namespace

TfrmLogin::TfrmLogin(QWidget *parent)
    : QDialog(parent),
      m_accountSets(new QComboBox(this)),
      m_userName(new QLineEdit(this)),
      m_password(new QLineEdit(this)),
      m_remember(new QCheckBox(QStringLiteral("记 住 密 码       "), this))
{
    setWindowTitle(QStringLiteral("登陆"));
    m_accountSets->setEditable(false);
    m_password->setEchoMode(QLineEdit::Password);

    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("帐套名："), m_accountSets);
    form->addRow(QStringLiteral("用户名："), m_userName);
    form->addRow(QStringLiteral("密  码："), m_password);
    form->addRow(QString(), m_remember);
    form->addRow(new QLabel(QStringLiteral("默认密码为：") + TfrmModPwd::DefaultPassword, this));
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    QPushButton *cancelButton = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    form->addRow(buttons);
    connect(ok, &QPushButton::clicked, this, &TfrmLogin::confirm);
    connect(cancelButton, &QPushButton::clicked, this, &TfrmLogin::cancel);
    // The dialog keeps the size its rows need.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TfrmLogin::Setup TfrmLogin::connectToServer(std::chrono::milliseconds patience)
{
    LoginValues &login = loginValues();
    IniFile &ini = serverIni();
    login.LocalComputer = environment::computerName();
    // The user's own server, or the site-wide default.
    const IniFile &server = serverSettings();
    login.ServerComputer = server.value(section("server"), QStringLiteral("computer"));
    login.ServerAddress = server.value(section("server"), QStringLiteral("IP"));
    login.GuideFlag = ini.value(section("caoz"), QStringLiteral("GDZC_xd"));
    const RememberedLogin remembered = rememberedLogin();
    m_userName->setText(remembered.user);
    m_password->setText(remembered.password);
    // The box is ticked when a password was remembered, so the next login goes on remembering it.
    m_remember->setChecked(!remembered.password.trimmed().isEmpty());

    TfrmDataModule &data = dataModule();
    try {
        const QString host = serverHost();
        // With no server configured, the caller gets NoServer without any connection attempt.
        if (host.isEmpty())
            return Setup::NoServer;
        connectPatiently(data, host, serverPort(), patience);
        // The connection is set to "0" before ZT is read; logIn switches it to the chosen set
        // later.
        data.SocketConnection1.call(QStringLiteral("SetZT"), {QStringLiteral("0")});
    } catch (const CertificateChanged &refused) {
        warn(this, refused.message());
        return Setup::NoServer;
    } catch (const RemoteError &) {
        return Setup::NoServer;
    }

    try {
        OpenSql(data.ADOQryComm, QStringLiteral("select * FROM ZT"));
    } catch (const RemoteError &) {
        inform(this, QStringLiteral("数据库中帐套表被损坏!"));
        return Setup::BrokenAccountSets;
    }
    listAccountSets(data.ADOQryComm, m_accountSets);

    try {
        // A failed "In" notice only warns, and the login goes on.
        data.SocketConnection1.call(QStringLiteral("GetClient"), {login.LocalComputer, QStringLiteral("In")});
    } catch (const RemoteError &error) {
        warn(this, error.message(), QStringLiteral("错误"));
    }

    const int position = remembered.accountSet;
    // An out-of-range or -1 position selects nothing, and checkInput then asks for a set.
    m_accountSets->setCurrentIndex(position >= 0 && position < m_accountSets->count() ? position : -1);
    return Setup::Ready;
}

bool TfrmLogin::checkInput()
{
    // Checked in this order, with focus moved to the first missing field. The texts are not
    // trimmed, so a space counts as input.
    if (m_accountSets->currentIndex() < 0) {
        inform(this, QStringLiteral("请选择帐套！"));
        m_accountSets->setFocus();
        return false;
    }
    if (m_userName->text().isEmpty()) {
        inform(this, QStringLiteral("请输入用户名！"));
        m_userName->setFocus();
        return false;
    }
    if (m_password->text().isEmpty()) {
        inform(this, QStringLiteral("请输入密码！"));
        m_password->setFocus();
        return false;
    }
    return true;
}

void TfrmLogin::confirm()
{
    // No main window yet: an unexpected failure is shown as it is.
    try {
        // A server about to close ends the dialog with the EndProgram result instead of a login.
        if (dataModule().SocketConnection1.call(QStringLiteral("IsTimeOver")).toBool()) {
            warn(this, QStringLiteral("服务器即将关闭,请勿进入系统!"));
            done(EndProgram);
            return;
        }
        if (!checkInput() || !logIn())
            return;
        // Everyone can read the default password here: whoever still has it
        // sets his own before he gets in.
        QString password = m_password->text();
        // When the default password is not replaced, the user stays signed in to this set but must
        // log in again; m_signedIn lets the next logIn go past a refused SetZT.
        if (!TfrmModPwd::replaceDefaultPassword(this, password)) {
            m_signedIn = true;
            m_password->clear();
            m_password->setFocus();
            return;
        }
        // The new password, if one was set, is what remember stores.
        m_password->setText(password);
    } catch (const RemoteError &error) {
        warn(this, error.message(), QStringLiteral("错误"));
        return;
    }
    remember();
    WriteLog(QStringLiteral("系统功能"), QStringLiteral("帐套名：") + loginValues().CurZtText, QStringLiteral("登陆系统"));
    accept();
}

bool TfrmLogin::logIn()
{
    TfrmDataModule &data = dataModule();
    LoginValues &login = loginValues();
    const QString entry = m_accountSets->currentText();
    // Example: "001.Main" gives "001".
    const QString number = entry.section(u'.', 0, 0);
    try {
        data.SocketConnection1.call(QStringLiteral("SetZT"), {number});
    } catch (const ConnectionLost &) {
        // A lost connection goes up to the caller instead of being read as an invalid account set.
        throw;
    } catch (const RemoteError &) {
        // Still signed in to another set (its default password was not
        // replaced): the sign-in below moves the connection.
        if (!m_signedIn) {
            inform(this, QStringLiteral("该帐套无效，缺少数据文件！"));
            return false;
        }
    }
    login.CurZtNo = number;
    login.CurProvider = QStringLiteral("DataSetProvider1");
    bool signedIn = false;
    try {
        signedIn = signInAndReadUser(data.ADOQryComm, number, m_userName->text(), m_password->text());
    } catch (const ConnectionLost &) {
        throw;
    } catch (const RemoteError &) {
        inform(this, QStringLiteral("数据库文件损坏，请登录其它帐套进行恢复！"));
        return false;
    }
    // An accepted sign-in with no YH row is refused like a wrong password.
    if (!signedIn || data.ADOQryComm.isEmpty()) {
        inform(this, QStringLiteral("用户名或密码有误，请确认！"));
        m_password->clear();
        m_password->setFocus();
        return false;
    }
    takeUser(data.ADOQryComm, entry);
    return true;
}

void TfrmLogin::remember()
{
    rememberLogin(m_userName->text(), m_accountSets->currentIndex(), m_password->text(), m_remember->isChecked());
}

void TfrmLogin::cancel()
{
    reject();
}

void TfrmLogin::signOff()
{
    // The "Out" notice is sent once, however often the dialog is rejected. Its failure is ignored,
    // since the dialog is closing anyway.
    if (m_signedOff)
        return;
    m_signedOff = true;
    try {
        dataModule().SocketConnection1.call(QStringLiteral("GetClient"),
                                            {loginValues().LocalComputer, QStringLiteral("Out")});
    } catch (const RemoteError &) {
    }
}

void TfrmLogin::reject()
{
    // Cancel and closing the window both come here, so each sends the "Out" notice.
    signOff();
    QDialog::reject();
}
