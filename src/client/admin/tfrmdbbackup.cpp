#include "tfrmdbbackup.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "accountsetcombo.h"
#include "accountsetfiles.h"
#include "clientdataset.h"
#include "environment.h"
#include "help.h"
#include "loginvalues.h"
#include "operationlog.h"
#include "prompt.h"
#include "remoteerror.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"

namespace {

const QString Filter = QStringLiteral("数据库文件(*.bak);;所有文件(*.*)");

} // namespace

TfrmDbBackup::TfrmDbBackup(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QStringLiteral("数据库备份"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("此过程用于创建某个特定帐套的备份文件，以备不时之需："), this));
    layout->addWidget(new QLabel(QStringLiteral("用该过程所创建的文件进行数据还原。"), this));

    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("EditPath"));
    auto *browse = new QPushButton(QStringLiteral("..."), this);
    browse->setAutoDefault(false);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(m_path);
    pathRow->addWidget(browse);
    m_sets = new AccountSetCombo(this);
    m_sets->setObjectName(QStringLiteral("ComboBoxZT"));
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("备份文件路径："), pathRow);
    fields->addRow(QStringLiteral("备  份 帐 套："), m_sets);
    layout->addLayout(fields);

    m_progress = new QProgressBar(this);
    m_progress->setVisible(false);
    layout->addWidget(m_progress);

    auto *buttons = new QHBoxLayout;
    auto *start = new QPushButton(QStringLiteral("开始备份"), this);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    auto *help = new QPushButton(QStringLiteral("帮助"), this);
    for (QPushButton *button : {start, close, help}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    resize(460, sizeHint().height());
    setFixedSize(size());

    connect(browse, &QPushButton::clicked, this, &TfrmDbBackup::choosePath);
    connect(start, &QPushButton::clicked, this, &TfrmDbBackup::startBackup);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(HelpTopic, this); });

    try {
        dataModule().SocketConnection1.call(QStringLiteral("ConnectZT0"));
        m_connected = true;
        ClientDataSet sets(&dataModule().SocketConnection1, QStringLiteral("DataSetProviderSetZT"));
        OpenSql(sets, QStringLiteral("select * from ZT order by ZTBH"));
        m_sets->fill(sets, true);
        m_sets->selectNumber(loginValues().CurZtNo);
    } catch (const ConnectionLost &) {
        throw;
    } catch (const RemoteError &) {
        // The list stays as far as it got; the backup reports its own failure.
    }
}

TfrmDbBackup::~TfrmDbBackup()
{
    if (!m_connected)
        return;
    try {
        dataModule().SocketConnection1.call(QStringLiteral("FreeZT0"));
    } catch (const RemoteError &) {
        // The server closes it with the session.
    }
}

QString TfrmDbBackup::defaultFileName(const QString &number, const QDate &day)
{
    return day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("tvk_jxc") + number + QStringLiteral(".bak");
}

void TfrmDbBackup::choosePath()
{
    // The proposal names the chosen set, or the current one for all sets.
    const QString number = m_sets->allChosen() ? loginValues().CurZtNo : m_sets->number();
    const QString path = prompt().saveFileName(this, QStringLiteral("数据库备份"),
                                               defaultFileName(number, environment::today()), Filter);
    if (!path.isEmpty())
        m_path->setText(path);
}

void TfrmDbBackup::step()
{
    m_progress->setValue(qMin(m_progress->maximum(), m_progress->value() + 20));
}

void TfrmDbBackup::backUpOne(const QString &number, const QString &path)
{
    AccountSetFiles(dataModule().SocketConnection1).backUp(number, path);
}

void TfrmDbBackup::startBackup()
{
    const QString path = m_path->text().trimmed();
    if (path.isEmpty()) {
        prompt().message(this, QStringLiteral("系统提示"), QStringLiteral("请选择备份文件路径！"), QMessageBox::Ok,
                         Prompt::Icon::Information);
        return;
    }
    // The old file is replaced only by a complete new one, never deleted first.
    if (QFileInfo::exists(path) && !askYesNo(this, QStringLiteral("  文件已存在是否覆盖？  ")))
        return;
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setVisible(true);
    step();
    bool done = false;
    try {
        if (!m_sets->allChosen()) {
            m_progress->setMaximum(80);
            step();
            backUpOne(m_sets->number(), path);
        } else {
            // The sets as they are now, not as they were at opening.
            ClientDataSet sets(&dataModule().SocketConnection1, QStringLiteral("DataSetProviderSetZT"));
            OpenSql(sets, QStringLiteral("select * from ZT order by ZTBH"));
            QStringList numbers;
            for (int row = 0; row < sets.recordCount(); ++row)
                numbers << sets.valueAt(row, sets.fieldIndex(QStringLiteral("ZTBH"))).toString();
            m_progress->setMaximum(int(numbers.size()) * 20 + 80);
            step();
            const QDir folder = QFileInfo(path).absoluteDir();
            for (const QString &number : numbers) {
                backUpOne(number, folder.filePath(defaultFileName(number, environment::today())));
                step();
            }
        }
        step();
        WriteLog(QStringLiteral("系统功能"), QStringLiteral("备份帐套：") + m_sets->currentText(),
                 QStringLiteral("数据库备份"));
        step();
        inform(this, QStringLiteral("数据备份成功！"));
        done = true;
    } catch (const ConnectionLost &) {
        throw;
    } catch (const RemoteError &error) {
        inform(this, QStringLiteral("备份数据失败，请重试！") + u'\n' + error.message());
    }
    m_progress->setVisible(false);
    if (done && m_closeAfterBackup)
        accept();
}

void TfrmDbBackup::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        ShowHelpTopic(HelpTopic, this);
        return;
    }
    QDialog::keyPressEvent(event);
}
