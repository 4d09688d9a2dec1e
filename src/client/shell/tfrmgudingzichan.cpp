#include "tfrmgudingzichan.h"

#include <QCloseEvent>
#include <QFont>
#include <QLabel>
#include <QStatusBar>

#include "environment.h"
#include "loginvalues.h"
#include "operationlog.h"
#include "remoteerror.h"
#include "tfrmdatamodule.h"

Tfrmgudingzichan::Tfrmgudingzichan(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Varnel固定资产管理系统"));
    QFont panelFont(QStringLiteral("Noto Serif CJK SC"), 10);
    for (int i = 0; i < 5; ++i) {
        auto *panel = new QLabel(this);
        panel->setFont(panelFont);
        statusBar()->addWidget(panel, i < 3 ? 1 : 0);
        m_panels.append(panel);
    }
    auto *welcome = new QLabel(QStringLiteral("Varnel固定资产管理系统"), this);
    welcome->setAlignment(Qt::AlignCenter);
    setCentralWidget(welcome);
    resize(1000, 700);
    showLoginValues();
}

QLabel *Tfrmgudingzichan::statusPanel(int number) const
{
    return m_panels.value(number - 1);
}

void Tfrmgudingzichan::showLoginValues()
{
    const LoginValues &login = loginValues();
    m_panels[0]->setText(QStringLiteral("帐套：") + login.CurZtText);
    m_panels[1]->setText(QStringLiteral("当前用户：") + login.CurUserName);
    m_panels[2]->setText(QStringLiteral("操作日期：") + environment::today().toString(QStringLiteral("yyyy-MM-dd")));
}

void Tfrmgudingzichan::closeEvent(QCloseEvent *event)
{
    if (!m_checkedOut) {
        m_checkedOut = true;
        try {
            dataModule().SocketConnection1.call(QStringLiteral("GetClient"),
                                                {loginValues().LocalComputer, QStringLiteral("Out")});
        } catch (const RemoteError &) {
        }
        WriteLog(QStringLiteral("系统功能"), QString(), QStringLiteral("退出系统"));
    }
    event->accept();
}
