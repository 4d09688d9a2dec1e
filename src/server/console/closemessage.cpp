/*
 * The shutdown notice: a modal tool window showing a red countdown. The number changes only
 * through setRemaining. The window cannot be closed until finish sets m_finished, because reject
 * and closeEvent both refuse while it is false. Once shown, it centres itself on its screen.
 */
#include "closemessage.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TfrmCloseMessage::TfrmCloseMessage(int seconds, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint), m_remaining(seconds)
{
    setWindowTitle(QStringLiteral("提示"));
    setModal(true);

    auto *waiting = new QLabel(QStringLiteral("正在等待客户端退出请稍候、、、"), this);
    m_counter = new QLabel(QString::number(seconds), this);
    m_counter->setObjectName(QStringLiteral("LabelCount"));
    QFont bold = m_counter->font();
    bold.setBold(true);
    m_counter->setFont(bold);
    QPalette red = m_counter->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    m_counter->setPalette(red);
    auto *after = new QLabel(QStringLiteral("秒后服务器将自动关闭！"), this);

    auto *countRow = new QHBoxLayout;
    countRow->addWidget(m_counter);
    countRow->addWidget(after);
    countRow->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(waiting);
    layout->addLayout(countRow);
    // SetFixedSize keeps the dialog at its layout's size hint, so the user cannot resize it and it
    // follows the labels' text.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmCloseMessage::setRemaining(int seconds)
{
    m_remaining = seconds;
    m_counter->setText(QString::number(seconds));
}

void TfrmCloseMessage::finish()
{
    // The flag is set before done(), so the dialog no longer refuses a close from here on.
    m_finished = true;
    done(QDialog::Accepted);
}

void TfrmCloseMessage::reject()
{
    // Escape, and anything else routed through reject, does nothing until finish.
    if (m_finished)
        QDialog::reject();
}

void TfrmCloseMessage::closeEvent(QCloseEvent *event)
{
    if (!m_finished) {
        // A window-manager close, such as Alt+F4, is ignored while the wait lasts.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmCloseMessage::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the screen: the console that owns it is usually hidden.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}
