#pragma once

class QWidget;
class ScreenRegistry;
class TFrmGDZCTixing;

// "信息提醒" in the main window's menu.
void registerReminderScreens(ScreenRegistry &registry);

// At start-up, unless switched off on this workstation: the reminders,
// not modal, owned by the main window (so closing it still ends the
// client). Nullptr when switched off.
TFrmGDZCTixing *showStartupReminders(QWidget *mainWindow);
