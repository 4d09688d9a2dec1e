/*
 * Builds the operation guide dialog: two GuideDiagram tabs, the second inside a scroll area, plus
 * a "下次不再提示" check box and a close button. Both diagrams forward stepChosen as entryChosen, so a
 * click reaches whatever is connected to the dialog. The check box is loaded from the server ini
 * section caoz, key GDZC_xd. done writes it back there and also copies it into
 * loginValues().GuideFlag.
 */
#include "tfrm_gdzc_caozxd.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "guidediagram.h"
#include "loginvalues.h"
#include "screenregistry.h"
#include "serverini.h"

namespace {

const QString Section = QStringLiteral("caoz");
const QString Key = QStringLiteral("GDZC_xd");

// A box is clickable only when ScreenRegistry has a screen of the same name, so command targets
// and unregistered names stay grey.
bool registered(const QString &target)
{
    return ScreenRegistry::instance().contains(target);
}

} // namespace

TFrm_GDZC_CaoZXD::TFrm_GDZC_CaoZXD(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("操作向导"));
    auto *heading = new QLabel(QStringLiteral("Varnel固定资产操作指南"), this);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.6);
    heading->setFont(headingFont);

    m_preparation = new GuideDiagram(QStringLiteral("准备工作："), guidesteps::preparation(), registered, this);
    m_assets = new GuideDiagram(QStringLiteral("资产管理：  "), guidesteps::assetManagement(), registered, this);
    m_assets->setObjectName(QStringLiteral("TFrame2"));
    m_scroller = new QScrollArea(this);
    m_scroller->setWidget(m_assets);
    m_scroller->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroller->viewport()->installEventFilter(this);

    m_tabs = new QTabWidget(this);
    m_tabs->addTab(m_preparation, QStringLiteral("准备工作"));
    m_tabs->addTab(m_scroller, QStringLiteral("资产管理"));
    m_tabs->setCurrentIndex(0);

    m_dontShow = new QCheckBox(QStringLiteral("下次不再提示"), this);
    // A stored "0" means do not show again; any other value, including a missing key, leaves the
    // box unchecked.
    m_dontShow->setChecked(serverIni().value(Section, Key) == u"0");
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    // Not auto-default, so pressing Enter in the dialog does not close it.
    close->setAutoDefault(false);
    auto *footer = new QHBoxLayout;
    footer->addWidget(m_dontShow);
    footer->addStretch();
    footer->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(footer);
    // For the asset table (552 by 470) this gives 652 wide and min(580, 620) = 580 high, so the
    // asset tab scrolls.
    resize(m_assets->sizeHint().width() + 100, qMin(580, m_assets->sizeHint().height() + 150));

    connect(m_preparation, &GuideDiagram::stepChosen, this, &TFrm_GDZC_CaoZXD::entryChosen);
    connect(m_assets, &GuideDiagram::stepChosen, this, &TFrm_GDZC_CaoZXD::entryChosen);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrm_GDZC_CaoZXD::done(int result)
{
    // Runs for accept and reject alike, so closing through the button or Escape saves the flag:
    // "0" when checked and "1" otherwise.
    const QString flag = m_dontShow->isChecked() ? QStringLiteral("0") : QStringLiteral("1");
    loginValues().GuideFlag = flag;
    serverIni().remove(Section, Key);
    serverIni().setValue(Section, Key, flag);
    QDialog::done(result);
}

bool TFrm_GDZC_CaoZXD::eventFilter(QObject *watched, QEvent *event)
{
    // Each wheel event moves exactly one singleStep, whatever its angle, and a delta of zero or
    // below scrolls down. Returning true stops the scroll area from also handling the wheel.
    if (watched == m_scroller->viewport() && event->type() == QEvent::Wheel) {
        // One line per notch.
        QScrollBar *bar = m_scroller->verticalScrollBar();
        const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
        bar->setValue(bar->value() + (delta <= 0 ? bar->singleStep() : -bar->singleStep()));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
