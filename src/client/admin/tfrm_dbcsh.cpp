/*
 * Builds the system-initialisation dialog. Eight boxes, all ticked at first, choose what gets
 * deleted. The start button offers a backup, asks for confirmation, and then runs the
 * InitialisationPlan built from the boxes inside a transaction that shuts out other workstations.
 * Each plan step adds 20 to the progress bar, and the operation is logged before the commit. On
 * success the program ends so the user logs in again; after a full initialisation it first sets
 * caoz/GDZC_xd to 1 in the server ini.
 */
#include "tfrm_dbcsh.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "datetext.h"
#include "environment.h"
#include "help.h"
#include "loginvalues.h"
#include "operationlog.h"
#include "prompt.h"
#include "remoteerror.h"
#include "serverini.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "tfrmdbbackup.h"
#include "transaction.h"

TFrm_dbCsh::TFrm_dbCsh(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QStringLiteral("数据库初始化"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("本操作允许基本数据，但将删除其他所有数据，如有失误，可进行"), this));
    layout->addWidget(new QLabel(QStringLiteral("[数据库还原]，但必须是在初始化之前有备份文件，即：[数据库备份]操作。"), this));

    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("当前日期时间："), this));
    m_date = new QLineEdit(this);
    m_date->setObjectName(QStringLiteral("EditDate"));
    m_date->setReadOnly(true);
    dateRow->addWidget(m_date);
    layout->addLayout(dateRow);

    auto *group = new QGroupBox(QStringLiteral("操作                提示：选中的项目数据将被删除"), this);
    auto *grid = new QGridLayout(group);
    const QList<std::pair<QString, const char *>> captions = {
        {QStringLiteral("全部初始化"), "CheckBoxAll"},       {QStringLiteral("档案数据"), "CheckBoxDN"},
        {QStringLiteral("资产类型数据"), "CheckBoxType"},    {QStringLiteral("部门数据"), "CheckBoxDepart"},
        {QStringLiteral("位置管理数据"), "CheckBoxWeiZhi"},  {QStringLiteral("来源管理数据"), "CheckBoxLaiYuan"},
        {QStringLiteral("用途管理数据"), "CheckBoxYongTu"},  {QStringLiteral("供应商数据       "), "CheckBoxGYS"},
    };
    for (const auto &[caption, name] : captions) {
        QCheckBox *box = addBox(caption, name);
        // The grid position comes from the box's index, two boxes to a row: the fifth box, at
        // index 4, goes to row 2, column 0.
        grid->addWidget(box, int(m_boxes.size() - 1) / 2, int(m_boxes.size() - 1) % 2);
    }
    layout->addWidget(group);

    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 420);
    m_progress->setValue(0);
    layout->addWidget(m_progress);

    auto *buttons = new QHBoxLayout;
    m_start = new QPushButton(QStringLiteral("开始初始化"), this);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    auto *help = new QPushButton(QStringLiteral("帮助"), this);
    for (QPushButton *button : {m_start, close, help}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    setFixedSize(sizeHint());

    connect(m_start, &QPushButton::clicked, this, &TFrm_dbCsh::startInitialisation);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(HelpTopic, this); });
    // The date is filled in here and refreshed on every WindowActivate, so a dialog left open past
    // midnight shows the new day.
    m_date->setText(datetext::date(environment::today()));
}

QCheckBox *TFrm_dbCsh::addBox(const QString &caption, const char *name)
{
    auto *box = new QCheckBox(caption, this);
    box->setObjectName(QLatin1String(name));
    box->setChecked(true);
    // The first box added is 全部初始化; isAll is fixed for each box when its handler is connected.
    const bool isAll = m_boxes.isEmpty();
    m_boxes << box;
    // clicked fires only on a user's click, not on setChecked, so these changes do not cascade.
    // Ticking 全部 ticks every box, and unticking any other box unticks only 全部.
    connect(box, &QCheckBox::clicked, this, [this, box, isAll](bool checked) {
        if (isAll && checked) {
            for (QCheckBox *other : std::as_const(m_boxes))
                other->setChecked(true);
        } else if (!isAll && !checked) {
            m_boxes.first()->setChecked(false);
        }
    });
    return box;
}

InitialisationPlan TFrm_dbCsh::plan() const
{
    InitialisationPlan plan;
    // These indices follow the order of the captions in the constructor; reordering the captions
    // breaks this mapping.
    plan.all = m_boxes[0]->isChecked();
    plan.archive = m_boxes[1]->isChecked();
    plan.types = m_boxes[2]->isChecked();
    plan.departments = m_boxes[3]->isChecked();
    plan.locations = m_boxes[4]->isChecked();
    plan.sources = m_boxes[5]->isChecked();
    plan.uses = m_boxes[6]->isChecked();
    plan.suppliers = m_boxes[7]->isChecked();
    return plan;
}

void TFrm_dbCsh::offerBackup()
{
    if (!askYesNo(this, QStringLiteral("系统初始化前，是否先备份！")))
        return;
    TfrmDbBackup backup(this);
    backup.setCloseAfterBackup(true);
    backup.exec();
}

void TFrm_dbCsh::startInitialisation()
{
    // The backup offer comes first, and turning it down still leads on to the confirmation.
    offerBackup();
    if (!askYesNoDestructive(this, QStringLiteral("确定要初始化系统数据吗？"), QStringLiteral("系统提示")))
        return;
    const InitialisationPlan chosen = plan();
    try {
        // false means the exclusive transaction could not be obtained.
        if (!run(chosen)) {
            inform(this, QStringLiteral("其他工作站正在使用当前帐套，不能初始化！请其他用户退出本帐套后再试。"));
            return;
        }
    } catch (const ConnectionLost &) {
        // A lost connection goes up to the caller. Any other remote error resets the bar and
        // reports failure, and no commit has happened.
        throw;
    } catch (const RemoteError &) {
        m_progress->setValue(0);
        inform(this, QStringLiteral("   初始化失败！"));
        return;
    }
    inform(this, QStringLiteral("初始化完成！现在需要重新登陆软件！"));
    if (chosen.all)
        serverIni().setValue(QStringLiteral("caoz"), QStringLiteral("GDZC_xd"), QStringLiteral("1"));
    // The program ends after every successful run, as the message tells the user to log in again.
    environment::endProgram(0);
}

bool TFrm_dbCsh::run(const InitialisationPlan &plan)
{
    // Every statement goes through one data set, on the main connection and its current provider.
    ClientDataSet statements(&dataModule().SocketConnection1, loginValues().CurProvider);
    // Nobody else works in the set, and nobody opens it, until this commits.
    const std::unique_ptr<Transaction> transaction = Transaction::alone();
    if (!transaction)
        return false;
    // The bar is reset here so that a second run in the same dialog starts from zero.
    m_progress->setRange(0, 420);
    m_progress->setValue(0);
    for (const QStringList &step : plan.steps()) {
        for (const QString &sql : step)
            ExecSql(statements, sql);
        m_progress->setValue(m_progress->value() + 20);
    }
    // The server writes the log row with the commit: logged once it has happened.
    WriteLog(QStringLiteral("系统功能"), QStringLiteral("初始化帐套：") + loginValues().CurZtText,
             QStringLiteral("系统初始化"));
    transaction->commit();
    return true;
}

bool TFrm_dbCsh::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        m_date->setText(datetext::date(environment::today()));
    return QDialog::event(event);
}

void TFrm_dbCsh::keyPressEvent(QKeyEvent *event)
{
    // F1 is consumed here; every other key, Escape included, goes to QDialog.
    if (event->key() == Qt::Key_F1) {
        ShowHelpTopic(HelpTopic, this);
        return;
    }
    QDialog::keyPressEvent(event);
}
