/*
 * Lets the user copy one account set, or every set, from the server into files on the workstation.
 * The constructor takes the master connection with ConnectZT0, fills the set list and preselects
 * the login's current set; the destructor frees that connection again. choosePath proposes a dated
 * file name, and start checks the path, asks before overwriting, copies each set through backUpOne
 * while step advances the bar, then writes the operation log. ConnectionLost is always passed on,
 * while other server errors are shown to the user.
 */
#include "tfrmdbbackup.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>

#include "accountsetcombo.h"
#include "accountsetfiles.h"
#include "clientdataset.h"
#include "environment.h"
#include "loginvalues.h"
#include "operationlog.h"
#include "prompt.h"
#include "remoteerror.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"

TfrmDbBackup::TfrmDbBackup(QWidget *parent)
    : AccountSetFileDialog({QStringLiteral("数据库备份"),
                            {QStringLiteral("此过程用于创建某个特定帐套的备份文件，以备不时之需："),
                             QStringLiteral("用该过程所创建的文件进行数据还原。")},
                            QStringLiteral("备份文件路径："), QStringLiteral("备  份 帐 套："), QStringLiteral("开始备份"),
                            HelpTopic},
                           parent)
{
    try {
        dataModule().SocketConnection1.call(QStringLiteral("ConnectZT0"));
        // Set only once ConnectZT0 has returned, so the destructor frees only a connection that
        // was actually taken.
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
    // The eight-digit day comes first, then tvk_jxc, the set number and .bak; for set 3 the name
    // ends in tvk_jxc3.bak.
    return day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("tvk_jxc") + number + QStringLiteral(".bak");
}

void TfrmDbBackup::choosePath()
{
    // The proposal names the chosen set, or the current one for all sets.
    const QString number = m_sets->allChosen() ? loginValues().CurZtNo : m_sets->number();
    const QString path = prompt().saveFileName(this, QStringLiteral("数据库备份"),
                                               defaultFileName(number, environment::today()), FileFilter);
    if (!path.isEmpty())
        m_path->setText(path);
}

void TfrmDbBackup::step()
{
    // Each call adds 20 and is capped at the current maximum, so the bar never runs past its end.
    m_progress->setValue(qMin(m_progress->maximum(), m_progress->value() + 20));
}

void TfrmDbBackup::backUpOne(const QString &number, const QString &path)
{
    AccountSetFiles(dataModule().SocketConnection1).backUp(number, path);
}

void TfrmDbBackup::start()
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
            // One set: the step at the start gives 20, this step 40, and the two steps after the
            // copy give 60 and 80, which fills the bar exactly.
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
            // With n sets the bar runs 20, 40, one step per set up to 40+20n, then 60+20n and
            // 80+20n, which is the maximum. For 3 sets that is 140.
            m_progress->setMaximum(int(numbers.size()) * 20 + 80);
            step();
            // Here the chosen path only supplies the folder, and each set is written under its own
            // default name in that folder.
            const QDir folder = QFileInfo(path).absoluteDir();
            for (const QString &number : numbers) {
                backUpOne(number, folder.filePath(defaultFileName(number, environment::today())));
                step();
            }
        }
        step();
        try {
            WriteLog(QStringLiteral("系统功能"), QStringLiteral("备份帐套：") + m_sets->currentText(),
                     QStringLiteral("数据库备份"));
        } catch (const ConnectionLost &) {
            throw;
        } catch (const RemoteError &error) {
            // The copy is made: say what failed, not that the backup did.
            inform(this, error.message());
        }
        step();
        inform(this, QStringLiteral("数据备份成功！"));
        // Set only after the copy succeeded, so a failure leaves the dialog open for another try.
        done = true;
    } catch (const ConnectionLost &) {
        throw;
    } catch (const RemoteError &error) {
        inform(this, QStringLiteral("备份数据失败，请重试！") + u'\n' + error.message());
    }
    m_progress->setVisible(false);
    // Only a dialog opened by the initialisation screen closes itself after a successful backup.
    if (done && m_closeAfterBackup)
        accept();
}
