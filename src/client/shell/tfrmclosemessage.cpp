/*
 * Builds the shutdown notice and counts it down once a second from the given number of seconds.
 * The same remaining count is shown in two labels, and ticked is emitted after each update.
 */
#include "tfrmclosemessage.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "environment.h"

TfrmCloseMessage::TfrmCloseMessage(int seconds, QWidget *parent)
    : QDialog(parent),
      m_remaining(seconds),
      m_first(new QLabel(QString::number(seconds), this)),
      m_second(new QLabel(QString::number(seconds), this))
{
    setWindowTitle(QStringLiteral("提示"));
    auto *title = new QLabel(QStringLiteral("服务器即将关闭！"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);

    auto *firstLine = new QHBoxLayout;
    firstLine->addWidget(new QLabel(QStringLiteral("关闭提示后请在"), this));
    firstLine->addWidget(m_first);
    firstLine->addWidget(new QLabel(QStringLiteral("秒内保存操作！"), this));
    firstLine->addStretch();
    auto *secondLine = new QHBoxLayout;
    secondLine->addWidget(m_second);
    auto *explanation = new QLabel(QStringLiteral("秒后系统即将自动退出，若要立即退出请点击【是(Yes)】按钮！"), this);
    explanation->setWordWrap(true);
    secondLine->addWidget(explanation, 1);

    auto *yes = new QPushButton(QStringLiteral("是(Yes)"), this);
    // Ends the program at once, without waiting for the countdown to run out.
    connect(yes, &QPushButton::clicked, this, [] { environment::endProgram(0); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(firstLine);
    layout->addLayout(secondLine);
    layout->addWidget(yes, 0, Qt::AlignRight);

    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &TfrmCloseMessage::tick);
    m_timer.start();
}

void TfrmCloseMessage::closeEvent(QCloseEvent *event)
{
    // The close is refused and the window only hidden, so the dialog and its running timer both
    // survive.
    event->ignore();
    hide();
}

void TfrmCloseMessage::tick()
{
    // Clamped at 0. With 30 seconds the program ends on the 30th tick, about 30 seconds later;
    // with 0 it ends on the first tick.
    m_remaining = qMax(0, m_remaining - 1);
    m_first->setText(QString::number(m_remaining));
    m_second->setText(QString::number(m_remaining));
    emit ticked(m_remaining);
    if (m_remaining == 0) {
        m_timer.stop();
        environment::endProgram(0);
    }
}
