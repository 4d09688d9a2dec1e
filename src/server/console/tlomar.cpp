/*
 * Builds and runs the server's console dialog: a title row, the list of connected computers with
 * their count, and log and close buttons. The list is refilled from ClientList's changed signal,
 * which is delivered queued onto the dialog's thread. Every way of closing the window goes through
 * requestClose, which either hides the console or asks to quit: the close button, Escape through
 * reject, and the title bar through closeEvent. Quitting ends the server at once when no computer
 * is connected; otherwise it asks through the Prompt and then requests an orderly shutdown, whose
 * countdown is shown in a single close-message window.
 */
#include "tlomar.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "appicon.h"
#include "clientlist.h"
#include "closemessage.h"
#include "prompt.h"
#include "shutdowncontroller.h"

namespace {
// A title bar's icon, minimise and close buttons and their spacing.
constexpr int CaptionBarRoom = 200;
} // namespace

// The title bar gets minimise and close buttons but no maximise button.
TLomar::TLomar(ClientList &clients, ShutdownController &shutdown, Prompt &prompt, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_clients(clients), m_shutdown(shutdown), m_prompt(prompt)
{
    setWindowTitle(QStringLiteral("Varnel固定资产服务器"));
    setWindowIcon(applicationIcon());

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("ImageIcon"));
    icon->setPixmap(applicationIcon().pixmap(32, 32));
    auto *title = new QLabel(QStringLiteral("Varnel固定资产管理软件"), this);
    title->setObjectName(QStringLiteral("LabelTitle"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    title->setFont(titleFont);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(icon);
    titleRow->addWidget(title);
    titleRow->addStretch();

    auto *group = new QGroupBox(QStringLiteral("连接中的客户机"), this);
    m_list = new QListWidget(group);
    m_list->setObjectName(QStringLiteral("ListBoxClient"));
    (new QVBoxLayout(group))->addWidget(m_list);

    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("LabelNum"));

    m_logButton = new QPushButton(QStringLiteral("查看系统操作日志"), this);
    m_logButton->setObjectName(QStringLiteral("ButtonLog"));
    m_logButton->setEnabled(false);
    // Neither button becomes the dialog's default when focused, so Enter does not open the log
    // viewer or close the console.
    m_logButton->setAutoDefault(false);
    auto *closeButton = new QPushButton(QStringLiteral("关闭"), this);
    closeButton->setObjectName(QStringLiteral("ButtonClose"));
    closeButton->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_logButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);

    // The window keeps the size of its content; wide enough for the whole
    // caption in a title bar (larger, bold) beside the icon and the buttons.
    QFont captionFont = font();
    captionFont.setBold(true);
    captionFont.setPointSizeF(captionFont.pointSizeF() * 1.3);
    // A caption 300 pixels wide in the enlarged bold font gives the group a minimum width of 500
    // pixels.
    group->setMinimumWidth(QFontMetrics(captionFont).horizontalAdvance(windowTitle()) + CaptionBarRoom);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(titleRow);
    layout->addWidget(group);
    layout->addWidget(m_counter);
    layout->addLayout(buttons);
    // SetFixedSize holds the dialog at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_logButton, &QPushButton::clicked, this, [this] {
        if (m_openLogViewer)
            m_openLogViewer(this);
    });
    connect(closeButton, &QPushButton::clicked, this, &TLomar::requestClose);
    // Sessions change the list from their own threads; the widgets follow
    // on this one.
    connect(&m_clients, &ClientList::changed, this, &TLomar::showClients, Qt::QueuedConnection);
    connect(&m_shutdown, &ShutdownController::waitStarted, this, &TLomar::showCloseMessage);
    // Fills the list and the counter once before any changed signal arrives.
    showClients();
}

void TLomar::setLogViewer(std::function<void(QWidget *)> open)
{
    m_openLogViewer = std::move(open);
    // An empty function leaves the button disabled.
    m_logButton->setEnabled(bool(m_openLogViewer));
}

void TLomar::showConsole()
{
    showNormal();
    raise();
    activateWindow();
}

void TLomar::quitServer()
{
    // m_asking keeps a second close request from asking again while the question is still open;
    // nothing is asked once shutdown has begun.
    if (m_asking || m_clients.isShuttingDown())
        return;
    if (m_clients.computers().isEmpty()) {
        // With no connected computers there is nothing to warn about, so the server ends without
        // asking.
        m_shutdown.endNow();
        return;
    }
    m_asking = true;
    const bool yes = m_prompt.question(QStringLiteral("警告"),
                                       QStringLiteral("服务器正在运行中,若退出则会导致其它连接机器运行出错!"));
    m_asking = false;
    if (yes)
        m_shutdown.requestShutdown();
}

void TLomar::reject()
{
    requestClose();
}

void TLomar::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps Qt from closing the window itself; requestClose decides between
    // hiding and quitting.
    event->ignore();
    requestClose();
}

void TLomar::requestClose()
{
    if (m_hidesOnClose)
        hide();
    else
        quitServer();
}

void TLomar::showClients()
{
    const QStringList computers = m_clients.computers();
    m_list->clear();
    m_list->addItems(computers);
    // Three computers show as "连接客户机数：3 台".
    m_counter->setText(QStringLiteral("连接客户机数：") + QString::number(computers.size()) + QStringLiteral(" 台"));
}

void TLomar::showCloseMessage(int seconds)
{
    // Later waitStarted signals keep the existing window, so only one close message is created.
    if (m_closeMessage)
        return;
    m_closeMessage = new TfrmCloseMessage(seconds, this);
    connect(&m_shutdown, &ShutdownController::remainingChanged, m_closeMessage, &TfrmCloseMessage::setRemaining);
    connect(&m_shutdown, &ShutdownController::finished, m_closeMessage, &TfrmCloseMessage::finish);
    m_closeMessage->show();
}
