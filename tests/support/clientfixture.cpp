/*
 * Builds the client side of a test around a TestServer. start launches the server, writes an ini
 * in the temporary folder naming its loopback port, and only then creates the data module. The
 * log-in methods connect that module and fill the global login values. The destructor clears the
 * global overrides, so start must succeed before either log-in method.
 */
#include "clientfixture.h"

#include <QFile>

#include "environment.h"
#include "loginvalues.h"
#include "remoteerror.h"
#include "rights.h"
#include "serverini.h"

ClientFixture::ClientFixture()
    : iniPath(folder.filePath(QStringLiteral("ServerIP.ini")))
{
    // A fixed name, so login values do not depend on the machine running the tests.
    environment::setComputerName([] { return QStringLiteral("test-pc"); });
    // Not this machine's site-wide default: none unless a test writes one.
    setSiteSettingsPath(folder.filePath(QStringLiteral("assetclient.conf")));
}

ClientFixture::~ClientFixture()
{
    // The data module is destroyed here, before the global overrides below are cleared, not after
    // this body with the other members.
    data.reset();
    environment::setComputerName({});
    environment::setToday({});
    loginValues() = LoginValues();
}

bool ClientFixture::start(const QStringList &serverArguments)
{
    if (!server.start(serverArguments))
        return false;
    QFile ini(iniPath);
    // On either failure data stays null, so a test must check the result before logging in.
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    ini.write(QStringLiteral("[server]\nIP=127.0.0.1\nport=%1\n").arg(server.port()).toUtf8());
    ini.close();
    setServerIniPath(iniPath);
    data = std::make_unique<TfrmDataModule>();
    return true;
}

void ClientFixture::logInAsClerk(const QList<int> &positions)
{
    // One character per right; positions are 1-based and must lie in 1..110, so position 3 sets
    // rights[2].
    QString rights(110, u'0');
    for (int position : positions)
        rights[position - 1] = u'1';
    {
        // The admin connection lives only in this block and is gone before the data module
        // connects as the clerk.
        auto admin = server.connectToAccountSet();
        admin->exec(QStringLiteral("DataSetProvider1"),
                    QStringLiteral("insert into YH (YHCODE, YHMC, YHQX, BZ) values (2, 'clerk', '%1', '')").arg(rights));
        admin->call(QStringLiteral("SetUserPassword"), {QStringLiteral("2"), QStringLiteral("pw")});
    }
    data->connectToServer(QStringLiteral("127.0.0.1"), server.port());
    if (!data->SocketConnection1.call(QStringLiteral("SignIn"), {QStringLiteral("1"), QStringLiteral("clerk"), QStringLiteral("pw")})
             .toBool())
        throw RemoteError(QStringLiteral("clerk could not sign in"));
    fillLoginValues(QStringLiteral("clerk"), QStringLiteral("2"), QStringLiteral("pw"), rights);
}

void ClientFixture::logInAsAdmin()
{
    data->connectToServer(QStringLiteral("127.0.0.1"), server.port());
    TestServer::signInAsAdmin(data->SocketConnection1);
    fillLoginValues(QStringLiteral("admin"), QStringLiteral("1"), QStringLiteral("407259"), QString());
}

void ClientFixture::fillLoginValues(const QString &user, const QString &code, const QString &password, const QString &rights)
{
    LoginValues &login = loginValues();
    login.CurPassword = password;
    login.LocalComputer = environment::computerName();
    login.CurZtNo = QStringLiteral("1");
    login.CurZtText = QStringLiteral("1.基础帐套");
    login.CurUserName = user;
    login.CurUserCode = code;
    login.CurUserRights = padRights(rights, user);
}
