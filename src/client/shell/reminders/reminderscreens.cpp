/*
 * Registers the reminder list as "信息提醒" and, separately, opens it at start-up when showAtStartup
 * allows. The start-up copy deletes itself when closed, so the returned pointer is only good until
 * the user closes that window.
 */
#include "reminderscreens.h"

#include "screenregistry.h"
#include "tfrmgdzctixing.h"

void registerReminderScreens(ScreenRegistry &registry)
{
    registry.add(QStringLiteral("信息提醒"), [](QWidget *parent) -> QDialog * { return new TFrmGDZCTixing(parent); });
}

TFrmGDZCTixing *showStartupReminders(QWidget *mainWindow)
{
    if (!TFrmGDZCTixing::showAtStartup())
        return nullptr;
    auto *reminders = new TFrmGDZCTixing(mainWindow);
    reminders->setAttribute(Qt::WA_DeleteOnClose);
    reminders->setModal(false);
    reminders->show();
    reminders->raise();
    return reminders;
}
