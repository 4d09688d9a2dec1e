/*
 * Restores an account set on the server, either from a backup file on this workstation or from one
 * of the server's automatic copies. The constructor reads the set list, connecting and freeing the
 * master connection around the read. If the server lists automatic copies, it also adds a combo
 * box whose choice fills the path field and preselects the matching set. start checks the path and
 * asks for a destructive confirmation that names both the backup and the set. It then restores,
 * logs and ends the program. On a failed restore, failed takes the login's set up again.
 */
#include "tfrmdbrevert.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QFormLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>

#include "accountsetcombo.h"
#include "accountsetfiles.h"
#include "clientdataset.h"
#include "datetext.h"
#include "environment.h"
#include "loginvalues.h"
#include "operationlog.h"
#include "prompt.h"
#include "remoteerror.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"

TfrmDbRevert::TfrmDbRevert(QWidget *parent)
    : AccountSetFileDialog({QStringLiteral("数据库恢复"),
                            {QStringLiteral("当帐号数据因为某些原因而损坏或丢失时，可以用该操作来进行恢复。"),
                             QStringLiteral("前提是：你必须确保有适合的备份文件来进行这个恢复过程。"),
                             QStringLiteral("注：可在任一工作站进行，本机的备份文件先传到服务器；恢复时该帐套不能有其他用户在使用。")},
                            QStringLiteral("源备份文件路径："), QStringLiteral("恢  复  帐  套："), QStringLiteral("开始恢复"),
                            HelpTopic},
                           parent)
{
    fillAccountSets();
    // When the server lists no copies, or the list cannot be read, m_copies stays null and
    // automaticCopyChosen reports false.
    fillAutomaticCopies();
}

void TfrmDbRevert::fillAutomaticCopies()
{
    QStringList copies;
    try {
        copies = AccountSetFiles(dataModule().SocketConnection1).automaticCopies();
    } catch (const ConnectionLost &) {
        throw;
    } catch (const RemoteError &) {
        // Without the list the workstation's own files still restore.
    }
    if (copies.isEmpty())
        return;
    m_copies = new QComboBox(this);
    m_copies->setObjectName(QStringLiteral("ComboBoxAutoCopy"));
    // Row 0 is a placeholder without data; only rows above it count as a chosen automatic copy.
    m_copies->addItem(QStringLiteral("（本机备份文件）"));
    // Capture 1 is the folder of digits and dashes under auto/, and capture 2 is the set number. A
    // path ending in auto/X/tvk_jxc3.mdb is listed as "X 帐套3". Paths that do not match are left
    // out.
    static const QRegularExpression copy(QStringLiteral(R"(auto/([0-9-]+)/tvk_jxc(\d+)\.mdb$)"));
    for (const QString &path : copies) {
        const QRegularExpressionMatch match = copy.match(path);
        if (match.hasMatch())
            m_copies->addItem(QStringLiteral("%1 帐套%2").arg(match.captured(1), match.captured(2)), path);
    }
    // The combo box goes in as the second row of the first QFormLayout found among the dialog's
    // children.
    auto *fields = findChild<QFormLayout *>();
    fields->insertRow(1, QStringLiteral("服务器自动备份："), m_copies);
    // The width stays the same, and the height grows to fit the added row.
    setFixedSize(width(), sizeHint().height());
    // activated fires only when the user picks an entry, not when code changes the index.
    connect(m_copies, &QComboBox::activated, this, &TfrmDbRevert::takeAutomaticCopy);
}

void TfrmDbRevert::takeAutomaticCopy(int index)
{
    const QString path = m_copies->itemData(index).toString();
    m_path->setText(path);
    static const QRegularExpression number(QStringLiteral(R"(tvk_jxc(\d+)\.mdb$)"));
    const QRegularExpressionMatch match = number.match(path);
    if (match.hasMatch())
        m_sets->selectNumber(match.captured(1));
}

bool TfrmDbRevert::automaticCopyChosen() const
{
    // A copy counts as chosen only while the path field still holds exactly its path. Browsing to
    // a local file afterwards turns this back into a local restore, which is then checked on disk.
    return m_copies && m_copies->currentIndex() > 0 && m_path->text().trimmed() == m_copies->currentData().toString();
}

void TfrmDbRevert::fillAccountSets()
{
    RemoteClient &connection = dataModule().SocketConnection1;
    try {
        connection.call(QStringLiteral("ConnectZT0"));
        ClientDataSet sets(&connection, QStringLiteral("DataSetProviderSetZT"));
        OpenSql(sets, QStringLiteral("select * from ZT order by ZTBH"));
        m_sets->fill(sets, false);
        m_sets->selectNumber(loginValues().CurZtNo);
    } catch (const ConnectionLost &) {
        throw;
    } catch (const RemoteError &) {
        // An empty list: the restore then reports its failure.
    }
    // Tried even when the read or ConnectZT0 itself failed, so the dialog does not keep the master
    // connection while it is open.
    try {
        connection.call(QStringLiteral("FreeZT0"));
    } catch (const ConnectionLost &) {
        throw;
    } catch (const RemoteError &) {
    }
}

void TfrmDbRevert::choosePath()
{
    const QString path = prompt().openFileName(this, QStringLiteral("数据库恢复"), QString(), FileFilter);
    if (!path.isEmpty())
        m_path->setText(path);
}

void TfrmDbRevert::start()
{
    const QString path = m_path->text().trimmed();
    if (path.isEmpty()) {
        prompt().message(this, QStringLiteral("系统提示"), QStringLiteral("请选择源备份文件路径！"), QMessageBox::Ok,
                         Prompt::Icon::Information);
        return;
    }
    const bool automaticCopy = automaticCopyChosen();
    // Only a local file can be checked here; an automatic copy's path is on the server.
    if (!automaticCopy && !QFileInfo(path).isFile()) {
        inform(this, QStringLiteral("数据库恢复文件的路径和名称有误，请重新选择！"));
        return;
    }
    // The account set is overwritten whole: the user says so knowing which
    // backup and which set.
    if (!askYesNoDestructive(this, QStringLiteral("将用%1覆盖帐套“%2”，恢复后当前数据将丢失，确定吗？")
                                       .arg(backupDescription(path, automaticCopy), m_sets->currentText())))
        return;
    // The bar runs 20, 40, 60 on a range of 60: started, restored, logged.
    m_progress->setRange(0, 60);
    m_progress->setValue(20);
    m_progress->setVisible(true);
    // The server says whether the set's users came from the backup or stayed.
    QString users;
    try {
        AccountSetFiles files(dataModule().SocketConnection1);
        users = automaticCopy ? files.restoreAutomaticCopy(path, m_sets->number()) : files.restore(path, m_sets->number());
    } catch (const ConnectionLost &) {
        throw;
    } catch (const RemoteError &error) {
        // Returning here skips both the log entry and the program exit.
        failed(error.message());
        return;
    }
    m_progress->setValue(40);
    try {
        WriteLog(QStringLiteral("系统功能"), QStringLiteral("恢复帐套：") + m_sets->currentText(), QStringLiteral("数据库恢复"));
    } catch (const ConnectionLost &) {
        throw;
    } catch (const RemoteError &error) {
        // The set is restored all the same, and the client must start again.
        inform(this, error.message());
    }
    m_progress->setValue(60);
    const QString done = QStringLiteral("成功恢复数据,单击确定后请重新运行软件！");
    inform(this, users.isEmpty() ? done : users + u'\n' + done);
    m_progress->setVisible(false);
    // The restore has replaced the set this client works on, and the message before this asks the
    // user to run the software again.
    environment::endProgram(0);
}

QString TfrmDbRevert::backupDescription(const QString &path, bool automaticCopy) const
{
    if (automaticCopy) {
        static const QRegularExpression day(QStringLiteral(R"(auto/([0-9-]+)/)"));
        // If the path has no auto/ folder, the capture is empty and so is the day in the text.
        return QStringLiteral("服务器 %1 的自动备份").arg(day.match(path).captured(1));
    }
    const QFileInfo file(path);
    // The size uses base 1024 with one decimal in the C locale, so 1572864 bytes reads 1.5 MB.
    return QStringLiteral("备份文件“%1”（%2，%3）")
        .arg(file.fileName(), datetext::dateTime(file.lastModified()),
             QLocale::c().formattedDataSize(file.size(), 1, QLocale::DataSizeTraditionalFormat));
}

void TfrmDbRevert::failed(const QString &why)
{
    m_progress->setVisible(false);
    // The server let go of the account set for the restore: take it up
    // again so the client keeps working.
    try {
        // Reopens the login's set by its number through SetZT.
        dataModule().SocketConnection1.call(QStringLiteral("SetZT"), {loginValues().CurZtNo});
    } catch (const ConnectionLost &) {
        throw;
    } catch (const RemoteError &) {
        // The next statement tells the user; the reason below comes first.
    }
    inform(this, QStringLiteral("恢复失败！请确认恢复文件的路径和名称是否正确！") + u'\n' + why);
}
