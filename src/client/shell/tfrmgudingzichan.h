#pragma once

#include <QMainWindow>
#include <QPointer>

#include "mainmenu.h"
#include "tfrmclosemessage.h"

class QAbstractButton;
class QAction;
class QLabel;
class QStackedWidget;
class ShutdownListener;


// The main window: menus and navigation panels that open every screen
// (through the screen registry, after the right test), the status bar, the
// server's shutdown notice, and the sign-off when it closes.
class Tfrmgudingzichan : public QMainWindow
{
    Q_OBJECT

public:
    explicit Tfrmgudingzichan(QWidget *parent = nullptr);
    ~Tfrmgudingzichan() override;

    // Runs a menu entry, shortcut or command by its target name.
    void run(const QString &target);

    QAction *action(const QString &target) const;
    QAbstractButton *shortcut(Category category, const QString &caption) const;
    void selectCategory(Category category);
    Category currentCategory() const { return m_category; }

    // Status-bar panels 1 to 5.
    QLabel *statusPanel(int number) const;

public slots:
    // Panels 1, 2 and 4 from the login values.
    void refreshStatus();

public:

    // The notice's countdown (30 seconds unless a test wants less).
    void setShutdownCountdown(int seconds) { m_countdown = seconds; }
    void listenForShutdown(const QString &host, quint16 port);
    TfrmCloseMessage *closeMessage() const { return m_closeMessage; }

signals:
    // A screen was opened from the main window and has closed.
    void screenClosed(const QString &target);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void buildMenus();
    QWidget *buildNavigation();
    void openScreen(const QString &target);
    void showShutdownNotice();
    void updateEnabledEntries();
    void signOff();

    QHash<QString, QAction *> m_actions;
    QHash<QString, QAbstractButton *> m_shortcuts; // "category/caption"
    QList<QAbstractButton *> m_categoryButtons;
    QStackedWidget *m_panels = nullptr;
    Category m_category = Category::Registration;
    QList<QLabel *> m_status;
    ShutdownListener *m_listener;
    QPointer<TfrmCloseMessage> m_closeMessage;
    int m_countdown = 30;
    bool m_activated = false;
    bool m_signedOff = false;
};
