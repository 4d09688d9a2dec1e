/*
 * Builds the connection settings dialog: a computer name or IP address with a port, tested with a
 * throwaway connection before it is written to the user's ServerIP.ini. Typing a computer name
 * starts a host lookup that fills the IP field with the first IPv4 address found. Any change of
 * name, address or port redraws the trusted certificate's fingerprint for the server those fields
 * now name. chosenServer feeds both the fingerprint and forgetting, and falls back to the
 * configured server while the active field is empty. confirm needs a successful test before
 * anything is stored.
 */
#include "tfrmipset.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHostInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

#include "certificatepins.h"
#include "environment.h"
#include "help.h"
#include "loginvalues.h"
#include "operationlog.h"
#include "prompt.h"
#include "remoteclient.h"
#include "remoteerror.h"
#include "serverini.h"

namespace {

constexpr int HelpTopic = 1061;
constexpr int TestTimeoutMs = 5000;

QStringList usageNotes()
{
    return {
        QStringLiteral("1、电脑名称连接：单机时选择此种方式；当连接方式为空时，则连接本机。"),
        QStringLiteral("2、内网或固定IP：填写本地局域网中服务器的电脑名称或IP；若按名称连接不了可以输入服务器IP再连。"
                       "移动机子接入时是填写“上网IP”，而非“机子IP”。端口为服务器的端口（默认211）。"),
        QStringLiteral("3、若一直连接不上，请确认服务器已启动：安装的服务器（varnel-assetserver）是随开机启动的系统服务 assetserver"
                       "（systemctl status assetserver 查看）；拷贝的服务端程序（assetserver）请在服务器上启动一次。"),
        QStringLiteral("4、服务端程序自己接受客户端连接，不需要另外的Socket服务程序；请在服务器的防火墙中放行它的端口"
                       "（默认211和7477，手机盘点2443）。"),
        QStringLiteral("5、若还不行，可重新安装服务端：安装的服务器重新安装时保留 /var/lib/varnel 中的数据；"
                       "拷贝的服务端请先把其目录下的data文件夹拷贝到别处，重新安装后再拷贝覆盖回去。"),
    };
}

} // namespace

TFrmIpSet::TFrmIpSet(QWidget *parent)
    : QDialog(parent),
      m_byName(new QRadioButton(QStringLiteral("电脑名称连接："), this)),
      m_byAddress(new QRadioButton(QStringLiteral("内网或固定IP："), this)),
      m_computer(new QLineEdit(this)),
      m_ip(new QLineEdit(this)),
      m_port(new QSpinBox(this)),
      m_location(new QLabel(this)),
      m_fingerprint(new QLabel(this))
{
    setWindowTitle(QStringLiteral("数据库连接设置"));

    auto *way = new QGroupBox(QStringLiteral(" 连接方式 "), this);
    auto *wayLayout = new QGridLayout(way);
    wayLayout->addWidget(m_byName, 0, 0);
    wayLayout->addWidget(m_computer, 0, 1);
    wayLayout->addWidget(m_byAddress, 1, 0);
    wayLayout->addWidget(m_ip, 1, 1);
    wayLayout->addWidget(new QLabel(QStringLiteral("端口："), way), 2, 0);
    // The range keeps every value inside quint16, so the later casts never truncate.
    m_port->setRange(1, 65535);
    m_port->setValue(serverPort());
    wayLayout->addWidget(m_port, 2, 1);
    m_location->setWordWrap(true);
    m_location->setTextInteractionFlags(Qt::TextSelectableByMouse);
    wayLayout->addWidget(m_location, 3, 0, 1, 2);

    auto *certificate = new QGroupBox(QStringLiteral(" 服务器证书 "), this);
    auto *certificateLayout = new QHBoxLayout(certificate);
    m_fingerprint->setWordWrap(true);
    m_fingerprint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *forget = new QPushButton(QStringLiteral("忘记证书"), certificate);
    forget->setToolTip(QStringLiteral("服务器更换证书后，忘记原证书，下次连接时记录新证书"));
    certificateLayout->addWidget(m_fingerprint, 1);
    certificateLayout->addWidget(forget);

    auto *notes = new QGroupBox(QStringLiteral("使用说明-解决故障"), this);
    auto *notesLayout = new QVBoxLayout(notes);
    for (const QString &note : usageNotes()) {
        auto *label = new QLabel(note, notes);
        label->setWordWrap(true);
        notesLayout->addWidget(label);
    }

    auto *help = new QPushButton(QStringLiteral("帮助"), this);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setToolTip(QStringLiteral("测试并确认连接"));
    ok->setDefault(true);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(help);
    buttons->addWidget(ok);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(way);
    layout->addWidget(certificate);
    layout->addWidget(notes);
    layout->addLayout(buttons);
    setFixedWidth(520);

    // Only m_byName's toggle is connected. Both radios sit in one group box and are exclusive, so
    // choosing m_byAddress toggles m_byName too.
    connect(m_byName, &QRadioButton::toggled, this, &TFrmIpSet::chooseWay);
    connect(m_computer, &QLineEdit::textChanged, this, &TFrmIpSet::resolveName);
    connect(ok, &QPushButton::clicked, this, &TFrmIpSet::confirm);
    connect(forget, &QPushButton::clicked, this, &TFrmIpSet::forgetCertificate);
    connect(m_computer, &QLineEdit::textChanged, this, &TFrmIpSet::showFingerprint);
    connect(m_ip, &QLineEdit::textChanged, this, &TFrmIpSet::showFingerprint);
    connect(m_port, &QSpinBox::valueChanged, this, &TFrmIpSet::showFingerprint);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(HelpTopic, this); });
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [this] { ShowHelpTopic(HelpTopic, this); });

    // The direct calls set the initial read-only state, fingerprint and location rather than
    // relying on a toggle signal.
    m_byName->setChecked(true);
    chooseWay();
    showFingerprint();
    showLocation();
}

TFrmIpSet::~TFrmIpSet()
{
    // A pending lookup is cancelled with the dialog.
    if (m_lookup >= 0)
        QHostInfo::abortHostLookup(m_lookup);
}

void TFrmIpSet::chooseWay()
{
    const bool byName = m_byName->isChecked();
    // The fingerprint depends on which field is active, so it is redrawn on every switch.
    showFingerprint();
    m_computer->setReadOnly(!byName);
    m_ip->setReadOnly(byName);
    // Shaded like a disabled field, but the text stays selectable.
    m_computer->setBackgroundRole(byName ? QPalette::Base : QPalette::Window);
    m_ip->setBackgroundRole(byName ? QPalette::Window : QPalette::Base);
    m_computer->setAutoFillBackground(true);
    m_ip->setAutoFillBackground(true);
}

void TFrmIpSet::resolveName(const QString &name)
{
    // Each keystroke cancels the lookup still running for the older text, so a late answer cannot
    // overwrite a newer one; -1 means none is pending.
    if (m_lookup >= 0)
        QHostInfo::abortHostLookup(m_lookup);
    m_lookup = -1;
    if (name.trimmed().isEmpty()) {
        // An empty name clears the address without a lookup.
        m_ip->clear();
        return;
    }
    m_lookup = QHostInfo::lookupHost(name.trimmed(), this, [this](const QHostInfo &info) {
        m_lookup = -1;
        for (const QHostAddress &address : info.addresses()) {
            bool ok = false;
            const quint32 v4 = address.toIPv4Address(&ok);
            if (ok) {
                m_ip->setText(QString::asprintf("%d.%d.%d.%d", int(v4 >> 24), int((v4 >> 16) & 0xff),
                                                int((v4 >> 8) & 0xff), int(v4 & 0xff)));
                return;
            }
        }
        m_ip->clear();
    });
}

QString TFrmIpSet::chosenServer() const
{
    // Until another is typed: the server of the settings.
    const QString typed = (m_byName->isChecked() ? m_computer : m_ip)->text().trimmed();
    // With the active field empty, the fingerprint and forgetting still refer to the configured
    // server.
    return typed.isEmpty() ? serverHost() : typed;
}

void TFrmIpSet::showLocation()
{
    const QString own = serverIni().path();
    // serverSettings hands back the user's own file once it is in use. Otherwise it is the
    // site-wide file, and both paths are shown.
    if (&serverSettings() == &serverIni()) {
        m_location->setText(QStringLiteral("设置保存在：") + own);
        return;
    }
    m_location->setText(QStringLiteral("当前使用本机的默认设置：%1\n确定后保存为您自己的设置：%2").arg(siteSettingsPath(), own));
}

void TFrmIpSet::showFingerprint()
{
    const QString server = chosenServer();
    const quint16 port = quint16(m_port->value());
    const QString pinned = server.isEmpty() ? QString() : CertificatePins::ofThisWorkstation().pinned(server, port);
    m_fingerprint->setText(pinned.isEmpty() ? QStringLiteral("尚未记录该服务器的证书，首次连接时记录。")
                                            : QStringLiteral("证书指纹(SHA-256)：") + pinned);
}

void TFrmIpSet::forgetCertificate()
{
    const QString server = chosenServer();
    const quint16 port = quint16(m_port->value());
    // When nothing is recorded for this server and port, only a message is shown.
    if (server.isEmpty() || CertificatePins::ofThisWorkstation().pinned(server, port).isEmpty()) {
        inform(this, QStringLiteral("没有记录该服务器的证书！"));
        return;
    }
    if (!askYesNo(this, QStringLiteral("只有确知服务器已更换证书时才应忘记原证书。确定要忘记服务器 %1 的证书吗？").arg(server)))
        return;
    CertificatePins::ofThisWorkstation().forget(server, port);
    // Before a sign-in (no server reached yet) nobody is there to log.
    if (!loginValues().CurUserCode.isEmpty())
        WriteLog(QStringLiteral("系统功能"), QStringLiteral("忘记服务器证书：") + server, QStringLiteral("数据库链接设置"));
    showFingerprint();
}

bool TFrmIpSet::testConnection(const QString &host)
{
    // A throwaway client with its own five-second timeout, which leaves the main connection alone.
    RemoteClient test(TestTimeoutMs); // SocketConnectionSetIP: only for this test
    try {
        connectToSiteServer(test, host, quint16(m_port->value()));
        test.disconnectFromServer();
        // Redrawn after success so that a certificate recorded by this connection shows.
        showFingerprint();
        return true;
    } catch (const CertificateChanged &refused) {
        // A changed certificate gets its own message. Every other remote failure gets the generic
        // one, and nothing is stored.
        warn(this, refused.message());
        return false;
    } catch (const RemoteError &) {
        inform(this, QStringLiteral("数据库连接有误,请重新连接!"));
        return false;
    }
}

void TFrmIpSet::confirm()
{
    // With both fields empty, this computer's name is chosen; setting it also starts a lookup and
    // redraws the fingerprint.
    if (m_computer->text().trimmed().isEmpty() && m_ip->text().trimmed().isEmpty()) {
        m_byName->setChecked(true);
        m_computer->setText(environment::computerName());
    }
    const bool byName = m_byName->isChecked();
    const QString value = (byName ? m_computer : m_ip)->text().trimmed();
    // Nothing is written unless the test connects.
    if (!testConnection(value))
        return;
    // The notification port goes along from the site-wide default, which
    // stops counting once the user's own file names a server.
    const quint16 notify = notifyPort();
    IniFile &ini = serverIni();
    const QString section = QStringLiteral("server");
    const QString kept = byName ? QStringLiteral("computer") : QStringLiteral("IP");
    bool written = ini.remove(section, byName ? QStringLiteral("IP") : QStringLiteral("computer"))
                && ini.setValue(section, kept, value)
                && ini.setValue(section, QStringLiteral("port"), QString::number(m_port->value()));
    // notifyport is written only when it differs from the default and the user's file has none of
    // its own.
    if (written && notify != DefaultNotifyPort && ini.value(section, QStringLiteral("notifyport")).isEmpty())
        written = ini.setValue(section, QStringLiteral("notifyport"), QString::number(notify));
    if (!written) {
        warn(this, QStringLiteral("设置保存失败：无法写入 %1").arg(ini.path()));
        return;
    }
    // Logged only when a user is signed in, as in forgetCertificate.
    if (!loginValues().CurUserCode.isEmpty())
        WriteLog(QStringLiteral("系统功能"), QStringLiteral("连接计算机：") + value, QStringLiteral("数据库链接设置"));
    inform(this, QStringLiteral("设置成功，重启后生效！"));
    // Accepting tells the opener that the address is stored; the registered screen then ends the
    // program.
    accept();
}
