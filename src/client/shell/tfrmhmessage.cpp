/*
 * Shows an indeterminate busy bar. Neither the close button, closeEvent nor reject can dismiss it
 * until finish() has set m_finished.
 */
#include "tfrmhmessage.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "loginvalues.h"

TfrmHmessage::TfrmHmessage(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("提示"));
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto *busy = new QProgressBar(this);
    busy->setRange(0, 0); // a running animation, not a measure
    busy->setTextVisible(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("正在处理数据，请稍等. . . . . ."), this));
    layout->addWidget(busy);
    loginValues().DialogOK = false;
}

void TfrmHmessage::finish()
{
    m_finished = true;
    // DialogOK reads true only during accept(), so code that reacts to the acceptance sees it; it
    // is false again afterwards.
    loginValues().DialogOK = true;
    accept();
    loginValues().DialogOK = false;
}

void TfrmHmessage::closeEvent(QCloseEvent *event)
{
    if (m_finished)
        event->accept();
    else
        event->ignore();
}

void TfrmHmessage::reject()
{
    if (m_finished)
        QDialog::reject();
}
