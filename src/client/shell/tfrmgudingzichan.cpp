/*
 * Builds the main window from the menu table and the per-category shortcut lists. Every menu item,
 * shortcut button and F1 goes through run(), which handles the fixed commands itself and hands any
 * other target to openScreen. openScreen tests the right, creates the screen from the registry,
 * runs it modally and then refreshes the status bar from the login values. A ShutdownListener's
 * Stop opens a single non-modal countdown notice that writes into status panel 5. Sign-off happens
 * once, from closeEvent or from the application's aboutToQuit, guarded by m_signedOff.
 */
#include "tfrmgudingzichan.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDialog>
#include <QFont>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>

#include "desktoptools.h"
#include "errorguard.h"
#include "help.h"
#include "loginvalues.h"
#include "operationlog.h"
#include "rights.h"
#include "screenregistry.h"
#include "shutdownlistener.h"
#include "tfrmclosemessage.h"
#include "tfrmdatamodule.h"
#include "themeicons.h"

namespace {

// Help topic that run() opens for the Help command, which F1 also triggers.
constexpr int MainHelpTopic = 1100;
// Registry name of the screen opened at the first activation when the login's guide flag is not
// "0".
const QString GuideScreen = QStringLiteral("操作向导");

QString shortcutKey(Category category, const QString &caption)
{
    // Key for m_shortcuts: the category's number, a slash and the caption, so category 1 with
    // caption X gives "1/X".
    return QString::number(int(category)) + u'/' + caption;
}

// The nearest installed font to the old status bar's 宋体.
QFont statusFont()
{
    // Takes the first listed family the font database has, at 10 points; when none is installed,
    // falls back to a generic serif with a serif style hint.
    for (const QString &family : {QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                                  QStringLiteral("Noto Serif CJK"), QStringLiteral("AR PL UMing CN")}) {
        if (QFontDatabase::hasFamily(family))
            return QFont(family, 10);
    }
    QFont font(QStringLiteral("serif"), 10);
    font.setStyleHint(QFont::Serif);
    return font;
}

struct CategoryLook
{
    Category category;
    QString caption;
    QStyle::StandardPixmap icon; // when the theme lacks its own
    QString themeIcon;
};

// The order here sets both the button order and the stacked-panel indices, so selectCategory's
// int(category) relies on it matching the enum.
const QList<CategoryLook> &categories()
{
    static const QList<CategoryLook> looks = {
        {Category::Registration, QStringLiteral("信息登记"), QStyle::SP_FileDialogNewFolder, QStringLiteral("document-edit")},
        {Category::Query, QStringLiteral("信息查询"), QStyle::SP_FileDialogContentsView, QStringLiteral("system-search")},
        {Category::Settings, QStringLiteral("维护设置"), QStyle::SP_FileDialogDetailedView, QStringLiteral("configure")},
        {Category::Statistics, QStringLiteral("统计分析"), QStyle::SP_FileDialogInfoView, QStringLiteral("view-statistics")},
    };
    return looks;
}

} // namespace

Tfrmgudingzichan::Tfrmgudingzichan(QWidget *parent)
    : QMainWindow(parent), m_listener(new ShutdownListener(this))
{
    setWindowTitle(QStringLiteral("Varnel固定资产管理系统"));
    buildMenus();
    setCentralWidget(buildNavigation());
    const QFont font = statusFont();
    // Five panels: the first three get stretch 2 and the last two stretch 1. statusPanel counts
    // them from 1.
    for (int i = 0; i < 5; ++i) {
        auto *panel = new QLabel(this);
        panel->setFont(font);
        statusBar()->addWidget(panel, i < 3 ? 2 : 1);
        m_status.append(panel);
    }
    refreshStatus();
    // The operation date comes from the server, so it is read under errorguard::run. Panel 3 is
    // the one panel refreshStatus does not rewrite.
    errorguard::run([this] {
        m_status[2]->setText(QStringLiteral("操作日期：") + ServerDate(QStringLiteral("Date")));
    });
    connect(m_listener, &ShutdownListener::stopReceived, this, &Tfrmgudingzichan::showShutdownNotice);
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { run(command::Help); });
    selectCategory(Category::Registration);
    resize(1000, 700);
    setMinimumSize(800, 560);
    // Paired with setActive(false) in the destructor.
    errorguard::setActive(true);
    // Every orderly end signs off, not only closing this window: the
    // shutdown countdown, the system ending the program.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        // Qt does not support exceptions leaving a slot, so a failing sign-off during quit only
        // logs a warning.
        try {
            signOff();
        } catch (...) {
            qWarning() << "assetclient: could not sign off";
        }
    });
}

Tfrmgudingzichan::~Tfrmgudingzichan()
{
    errorguard::setActive(false);
}

void Tfrmgudingzichan::buildMenus()
{
    QHash<QString, QMenu *> menus;
    QHash<QString, QMenu *> submenus;
    for (const MenuEntry &entry : mainMenu()) {
        if (entry.caption.isEmpty()) { // a menu-bar item that acts by itself
            QAction *act = menuBar()->addAction(entry.menu);
            connect(act, &QAction::triggered, this, [this, target = entry.target] { run(target); });
            m_actions.insert(entry.target, act);
            continue;
        }
        // A reference into the hash, so the first entry for a menu name creates the menu and later
        // entries reuse it.
        QMenu *&menu = menus[entry.menu];
        if (!menu)
            menu = menuBar()->addMenu(entry.menu);
        QMenu *into = menu;
        if (!entry.submenu.isEmpty()) {
            // Submenus are keyed by menu and submenu name together, so equal submenu names under
            // different menus stay apart.
            QMenu *&submenu = submenus[entry.menu + u'/' + entry.submenu];
            if (!submenu)
                submenu = menu->addMenu(entry.submenu);
            into = submenu;
        }
        // A caption of "-" only adds a separator and registers no action.
        if (entry.caption == u"-") {
            into->addSeparator();
            continue;
        }
        QAction *act = into->addAction(themeIcon(screenIconName(entry.target)), entry.caption);
        connect(act, &QAction::triggered, this, [this, target = entry.target] { run(target); });
        m_actions.insert(entry.target, act);
    }
    // Runs after all actions exist, since it only walks m_actions.
    updateEnabledEntries();
}

QWidget *Tfrmgudingzichan::buildNavigation()
{
    auto *area = new QWidget(this);
    auto *strip = new QVBoxLayout;
    auto *group = new QButtonGroup(this);
    m_panels = new QStackedWidget(area);
    for (const CategoryLook &look : categories()) {
        auto *button = new QToolButton(area);
        button->setText(look.caption);
        button->setIcon(themeIcon(look.themeIcon, style()->standardIcon(look.icon)));
        button->setIconSize(QSize(40, 40));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setMinimumWidth(96);
        group->addButton(button);
        strip->addWidget(button);
        m_categoryButtons.append(button);
        connect(button, &QToolButton::clicked, this, [this, category = look.category] { selectCategory(category); });

        auto *panel = new QWidget(m_panels);
        auto *grid = new QGridLayout(panel);
        const QList<Shortcut> &entries = shortcuts(look.category);
        for (qsizetype i = 0; i < entries.size(); ++i) {
            auto *item = new QToolButton(panel);
            item->setText(entries[i].caption);
            item->setIcon(themeIcon(screenIconName(entries[i].target), style()->standardIcon(QStyle::SP_FileIcon)));
            item->setIconSize(QSize(48, 48));
            item->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            item->setAutoRaise(true);
            item->setMinimumSize(110, 90);
            // A shortcut whose target has no registered screen stays disabled, like its menu
            // entry.
            item->setEnabled(ScreenRegistry::instance().contains(entries[i].target));
            connect(item, &QToolButton::clicked, this, [this, target = entries[i].target] { run(target); });
            // Four shortcuts per row: entry i = 5 lands at row 1, column 1.
            grid->addWidget(item, int(i / 4), int(i % 4));
            m_shortcuts.insert(shortcutKey(look.category, entries[i].caption), item);
        }
        // The empty row below the last row and column 4 take the spare space, which keeps the
        // buttons packed top-left.
        grid->setRowStretch(grid->rowCount(), 1);
        grid->setColumnStretch(4, 1);
        m_panels->addWidget(panel);
    }
    strip->addStretch();
    auto *exit = new QToolButton(area);
    exit->setText(QStringLiteral("退出"));
    exit->setIcon(themeIcon(screenIconName(command::Exit), style()->standardIcon(QStyle::SP_DialogCloseButton)));
    exit->setIconSize(QSize(32, 32));
    exit->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    exit->setAutoRaise(true);
    exit->setObjectName(QStringLiteral("ImgExit"));
    // Closes the window, which passes through closeEvent and its sign-off.
    connect(exit, &QToolButton::clicked, this, &QWidget::close);
    strip->addWidget(exit);

    auto *layout = new QHBoxLayout(area);
    layout->addLayout(strip);
    layout->addWidget(m_panels, 1);
    return area;
}

void Tfrmgudingzichan::updateEnabledEntries()
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        // Targets starting with "cmd:" are left enabled; any other target is enabled only when the
        // registry holds a screen of that name.
        if (!it.key().startsWith(QStringLiteral("cmd:")))
            it.value()->setEnabled(ScreenRegistry::instance().contains(it.key()));
    }
}

void Tfrmgudingzichan::selectCategory(Category category)
{
    m_category = category;
    // The button group is exclusive, so checking this button unchecks the others.
    m_categoryButtons[int(category)]->setChecked(true);
    m_panels->setCurrentIndex(int(category));
}

QAction *Tfrmgudingzichan::action(const QString &target) const
{
    return m_actions.value(target);
}

QAbstractButton *Tfrmgudingzichan::shortcut(Category category, const QString &caption) const
{
    return m_shortcuts.value(shortcutKey(category, caption));
}

QLabel *Tfrmgudingzichan::statusPanel(int number) const
{
    // QList::value gives nullptr for numbers outside 1 to 5. Panel 5 is index 4, the countdown.
    return m_status.value(number - 1);
}

void Tfrmgudingzichan::refreshStatus()
{
    const LoginValues &login = loginValues();
    m_status[0]->setText(QStringLiteral("帐套：") + login.CurZtText);
    m_status[1]->setText(QStringLiteral("当前用户：") + login.CurUserName);
    // A server set by address has no name.
    m_status[3]->setText(QStringLiteral("服务器：")
                         + (login.ServerComputer.trimmed().isEmpty() ? login.ServerAddress : login.ServerComputer));
}

void Tfrmgudingzichan::run(const QString &target)
{
    // Fixed commands are matched first; any other target is taken as a screen name.
    if (target == command::Help)
        ShowHelpTopic(MainHelpTopic, this);
    else if (target == command::Support)
        desktoptools::openSupportPage(QStringLiteral("技术支持"), this);
    else if (target == command::Feedback)
        desktoptools::openSupportPage(QStringLiteral("意见交流"), this);
    else if (target == command::Bugs)
        desktoptools::openSupportPage(QStringLiteral("错误反馈"), this);
    else if (target == command::SetTime)
        desktoptools::startDateTimeSettings(this);
    else if (target == command::Calculator)
        desktoptools::startCalculator(this);
    else if (target == command::Exit)
        close();
    else
        openScreen(target);
}

void Tfrmgudingzichan::openScreen(const QString &target)
{
    // A right of 0 or less means the screen has no right test; otherwise a true result from
    // NoRight stops here.
    const int right = rightOf(target);
    if (right > 0 && NoRight(right, this))
        return;
    std::unique_ptr<QDialog> screen(ScreenRegistry::instance().create(target, this));
    if (!screen)
        return;
    // The unique_ptr owns the dialog, so closing it must not also delete it; reset() after exec
    // deletes it exactly once.
    screen->setAttribute(Qt::WA_DeleteOnClose, false);
    // The screen's type is not known here, so the signal is looked up by name first. Only screens
    // that declare currentUserChanged() get the string-based connection to refreshStatus.
    if (screen->metaObject()->indexOfSignal("currentUserChanged()") >= 0)
        connect(screen.get(), SIGNAL(currentUserChanged()), this, SLOT(refreshStatus()));
    screen->exec();
    screen.reset();
    // Refreshed after every screen, whether or not it sent currentUserChanged.
    refreshStatus();
    emit screenClosed(target);
}

void Tfrmgudingzichan::listenForShutdown(const QString &host, quint16 port)
{
    // The data connection's peer address becomes the only address whose Stop is accepted.
    m_listener->connectTo(host, port, dataModule().SocketConnection1.peerAddress());
}

void Tfrmgudingzichan::showShutdownNotice()
{
    // The notice only hides on close and is not deleted, so a later Stop finds it here and does
    // not restart the countdown.
    if (m_closeMessage)
        return;
    // Not modal: a screen that is open keeps working so its data can be saved.
    m_closeMessage = new TfrmCloseMessage(m_countdown, this);
    m_closeMessage->setAttribute(Qt::WA_DeleteOnClose, false);
    // Each tick writes the remaining seconds into status panel 5.
    connect(m_closeMessage, &TfrmCloseMessage::ticked, this, [this](int remaining) {
        m_status[4]->setText(QStringLiteral("倒计时：") + QString::number(remaining) + QStringLiteral(" 秒 关闭系统"));
    });
    m_closeMessage->show();
    m_closeMessage->raise();
}

bool Tfrmgudingzichan::event(QEvent *event)
{
    // Only the first activation counts.
    if (event->type() == QEvent::WindowActivate && !m_activated) {
        m_activated = true;
        // Queued so that the modal guide screen starts after this activation has been handled, not
        // inside the event.
        if (loginValues().GuideFlag != u"0" && ScreenRegistry::instance().contains(GuideScreen))
            QMetaObject::invokeMethod(this, [this] { openScreen(GuideScreen); }, Qt::QueuedConnection);
    }
    return QMainWindow::event(event);
}

void Tfrmgudingzichan::closeEvent(QCloseEvent *event)
{
    // A failing sign-off interrupts the closing (the guard decides what follows).
    signOff();
    event->accept();
}

void Tfrmgudingzichan::signOff()
{
    // Both closeEvent and aboutToQuit call here; the flag keeps a close followed by quitting from
    // signing off twice.
    if (m_signedOff)
        return;
    dataModule().SocketConnection1.call(QStringLiteral("GetClient"), {loginValues().LocalComputer, QStringLiteral("Out")});
    // Set only after the server call returns, so a call that throws leaves the sign-off to be
    // tried again.
    m_signedOff = true;
    loginValues().LogRemark = QStringLiteral("帐套名：") + loginValues().CurZtText;
    WriteLog(QStringLiteral("系统功能"), loginValues().LogRemark, QStringLiteral("退出系统"));
}
