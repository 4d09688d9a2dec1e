/*
 * Starts the client in a fixed order: command-line options, a per-user single-instance lock, the
 * data module and server connection, then the login dialog. After a successful login it registers
 * every screen group with the registry and shows the main window until the event loop ends. A
 * second copy, a missing server, broken account sets or a cancelled login each return 0. The data
 * module and login dialog live on this function's stack, so they stay alive while the main window
 * runs.
 */
#include "clientapp.h"

#include <QApplication>
#include <QCommandLineParser>

#include "adminscreens.h"
#include "auditscreens.h"
#include "backupfailurenotice.h"
#include "loginscreens.h"
#include "loginvalues.h"
#include "contactscreens.h"
#include "depreciationscreens.h"
#include "guidescreens.h"
#include "logscreens.h"
#include "lendingscreens.h"
#include "reminderscreens.h"
#include "upkeepscreens.h"
#include "voucherscreens.h"
#include "prompt.h"
#include "referencescreens.h"
#include "registerscreens.h"
#include "assetimportscreens.h"
#include "stocktakescreens.h"
#include "requestscreens.h"
#include "rightsscreens.h"
#include "screenregistry.h"
#include "serverini.h"
#include "singleinstance.h"
#include "statisticsscreens.h"
#include "systemendwatcher.h"
#include "tfrmdatamodule.h"
#include "tfrmgudingzichan.h"
#include "tfrmipset.h"
#include "tfrmlogin.h"

namespace {

// Only --config is read. When it is given, its file becomes the settings path before the
// connection below reads the server settings.
void parseCommandLine(QApplication &app)
{
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption config(QStringLiteral("config"),
                                    QStringLiteral("Settings file (default: ServerIP.ini beside the program, or in ~/.config/varnel/assetclient)."),
                                    QStringLiteral("FILE"));
    parser.addOption(config);
    // process() answers --help itself and ends the program on options it does not know.
    parser.process(app);
    if (parser.isSet(config))
        setServerIniPath(parser.value(config));
}

} // namespace

int runClient(QApplication &app)
{
    // The user's configuration folder: ~/.config/varnel/assetclient.
    QCoreApplication::setOrganizationName(QStringLiteral("varnel"));
    parseCommandLine(app);
    SingleInstance instance;
    // A second start finds the lock already held, tells the user and exits with 0 instead of
    // opening another window.
    if (!instance.tryLock()) {
        inform(nullptr, QStringLiteral("程序已经打开在系统状态栏中!"));
        return 0;
    }

    // From here on the system ending the program ends it in order.
    SystemEndWatcher systemEnd;
    TfrmDataModule frmDataModule;
    TfrmLogin login;
    // With NoServer the user may enter the server address, and then the program still ends, so it
    // has to be started again to use that address.
    switch (login.connectToServer()) {
    case TfrmLogin::Setup::Ready:
        break;
    case TfrmLogin::Setup::NoServer: {
        TFrmIpSet address;
        address.exec();
        return 0;
    }
    case TfrmLogin::Setup::BrokenAccountSets:
        return 0;
    }
    if (login.exec() != QDialog::Accepted) {
        login.signOff(); // also when the system ended the dialog
        return 0;
    }

    // Every screen group is registered only after a successful login and before the main window is
    // built.
    ScreenRegistry &screens = ScreenRegistry::instance();
    registerLoginScreens(screens);
    registerRightsScreens(screens);
    registerAssetScreens(screens);
    registerAssetImportScreens(screens);
    registerReferenceScreens(screens);
    registerContactScreens(screens);
    registerRequestScreens(screens);
    registerLendingScreens(screens);
    registerStatisticsScreens(screens);
    registerDepreciationScreens(screens);
    registerVoucherScreens(screens);
    registerAdminScreens(screens);
    registerLogScreens(screens);
    registerAuditScreens(screens);
    registerGuideScreens(screens);
    registerStockTakeScreens(screens);
    registerUpkeepScreens(screens);
    registerReminderScreens(screens);
    Tfrmgudingzichan mainWindow;
    const LoginValues &values = loginValues();
    // The shutdown listener uses the server's computer name when the login values have one, and
    // otherwise its address.
    mainWindow.listenForShutdown(values.ServerComputer.isEmpty() ? values.ServerAddress : values.ServerComputer,
                                 notifyPort());
    mainWindow.show();
    tellBackupFailure(&mainWindow);
    showStartupReminders(&mainWindow);
    return app.exec();
}
