/*
 * Application object that installs the window-placement and read-only-look event filters on the
 * whole application and forces a Chinese locale, Qt translations and style. It also wraps every
 * event dispatch in a try block, so that an escaping exception goes to errorguard::handle instead
 * of ending the program.
 */
#include "clientapplication.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QStyle>
#include <QTranslator>

#include "errorguard.h"
#include "passwordstyle.h"
#include "readonlylook.h"
#include "windowplacement.h"

ClientApplication::ClientApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // A filter installed on the application object sees the events of every object in the program.
    installEventFilter(new WindowPlacement(this));
    installEventFilter(new ReadOnlyLook(this));
    speakChinese(this);
}

void ClientApplication::speakChinese(QApplication *app)
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    installChineseTranslations(app);
    // The desktop's file dialog would speak the desktop's language.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // The current style is wrapped in PasswordStyle, which is looked up by that style's name.
    QApplication::setStyle(new PasswordStyle(QApplication::style()->name()));
}

bool ClientApplication::installChineseTranslations(QCoreApplication *app)
{
    // Qt's own texts (message-box buttons, the file dialog) in the users' language.
    auto *translator = new QTranslator(app);
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // The translator is deleted when its texts cannot be loaded, and Qt keeps its built-in
        // English texts.
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

bool ClientApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        errorguard::handle(std::current_exception(), receiver);
    }
    // Returning false after a caught exception tells Qt that the event was not handled.
    return false;
}
