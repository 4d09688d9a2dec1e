#pragma once

#include <QApplication>

// The client's application object: every event (click, key, timer) is
// delivered under the error guard, so an uncaught error ends only the
// action that raised it.
class ClientApplication : public QApplication
{
    Q_OBJECT

public:
    ClientApplication(int &argc, char **argv);

    // Chinese whatever the workstation's locale: dates, numbers and calendars,
    // Qt's own dialogs (its own, translated, not the desktop's), "*" masks.
    static void speakChinese(QApplication *app);
    // Loads Qt's Simplified Chinese texts; false when they are not installed.
    static bool installChineseTranslations(QCoreApplication *app);

    bool notify(QObject *receiver, QEvent *event) override;
};
