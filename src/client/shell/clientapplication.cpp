#include "clientapplication.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "errorguard.h"
#include "readonlylook.h"
#include "windowplacement.h"

ClientApplication::ClientApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    installEventFilter(new WindowPlacement(this));
    installEventFilter(new ReadOnlyLook(this));
    installChineseTranslations(this);
}

bool ClientApplication::installChineseTranslations(QCoreApplication *app)
{
    // Qt's own texts (message-box buttons, the file dialog) in the users' language.
    auto *translator = new QTranslator(app);
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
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
        errorguard::handle(std::current_exception());
    }
    return false;
}
