/*
 * Maps help context numbers to page paths and shows pages in one shared `HelpWindow`.
 * `helpTopicPath` builds the table once, on first use. `ShowHelpTopic` looks up a number and
 * passes the path to `ShowHelpFile`. `ShowHelpFile` resolves the path under `helpDir` and refuses
 * missing pages. It then reuses the open window, moving it under the caller's top-level window
 * when that changes, or creates a new one.
 */
#include "help.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QPointer>

#include "helpwindow.h"
#include "prompt.h"

namespace {

// Empty until `setHelpDir` sets it; `helpDir` then falls back to the program folder.
QString g_helpDir;

QHash<int, QString> buildTopics()
{
    QHash<int, QString> topics = {
        {1020, QStringLiteral("进销存\\数据备份.txt")},
        {1021, QStringLiteral("进销存\\数据恢复.txt")},
        {1024, QStringLiteral("JXChelp\\通信档案.html")},
        {1026, QStringLiteral("JXChelp\\操作员权限.html")},
        {1031, QStringLiteral("进销存\\系统初始化.txt")},
        {1035, QStringLiteral("进销存\\设置帐套 .txt")},
        {1044, QStringLiteral("进销存\\修改密码.txt")},
        {1045, QStringLiteral("进销存\\校正系统时间.txt")},
        {1046, QStringLiteral("进销存\\计算器.txt")},
        {1047, QStringLiteral("进销存\\切换用户.txt")},
        {1056, QStringLiteral("进销存\\辅助功能.html")},
        {1058, QStringLiteral("进销存\\操作向导.txt")},
        {1059, QStringLiteral("进销存\\系统操作日志.txt")},
        {1061, QStringLiteral("进销存\\数据库链接设置.txt")},
        {1100, QStringLiteral("固定资产\\系统简介.html")},
        {1134, QStringLiteral("固定资产\\zctj\\资产统计导航.html")},
        {1135, QStringLiteral("固定资产\\zctj\\资产统计.html")},
    };
    // Numbers the pages of one folder one after another from `first`. Runs that overlapped would
    // keep the later insert.
    const auto addRun = [&topics](int first, const QString &folder, const QStringList &pages) {
        for (int i = 0; i < pages.size(); ++i)
            topics.insert(first + i, folder + pages[i]);
    };
    // 15 pages, numbers 1101 to 1115.
    addRun(1101, QStringLiteral("固定资产\\zcdj\\"),
           {QStringLiteral("资产登记导航.html"), QStringLiteral("资产保养登记.html"), QStringLiteral("资产变更申请.html"),
            QStringLiteral("资产变更审核.html"), QStringLiteral("资产登记.html"), QStringLiteral("资产归还.html"),
            QStringLiteral("资产检修.html"), QStringLiteral("资产借出.html"), QStringLiteral("资产借出登记.html"),
            QStringLiteral("资产盘点.html"), QStringLiteral("资产清理申请.html"), QStringLiteral("资产清理审核.html"),
            QStringLiteral("资产请修.html"), QStringLiteral("资产申购.html"), QStringLiteral("资产申购审核.html")});
    // 11 pages, 1116 to 1126.
    addRun(1116, QStringLiteral("固定资产\\zcchax\\"),
           {QStringLiteral("资产查询导航.html"), QStringLiteral("资产保养查询.html"), QStringLiteral("资产变更查询.html"),
            QStringLiteral("资产登记查询.html"), QStringLiteral("资产归还查询.html"), QStringLiteral("资产检修查询.html"),
            QStringLiteral("资产借出查询.html"), QStringLiteral("资产盘点查询.html"), QStringLiteral("资产清理查询.html"),
            QStringLiteral("资产请修查询.html"), QStringLiteral("资产申购查询.html")});
    // 7 pages, 1127 to 1133, which meets the fixed entry 1134.
    addRun(1127, QStringLiteral("固定资产\\zcwhsz\\"),
           {QStringLiteral("资产维护设置导航.html"), QStringLiteral("资产类型维护.html"), QStringLiteral("部门维护.html"),
            QStringLiteral("固定资产供应商.html"), QStringLiteral("来源管理.html"), QStringLiteral("位置管理.html"),
            QStringLiteral("用途管理.html")});
    return topics;
}

// Becomes null once the window is deleted when the user closes it, so the next request creates a
// fresh window.
QPointer<HelpWindow> g_window;

} // namespace

QString helpDir()
{
    return g_helpDir.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/help") : g_helpDir;
}

void setHelpDir(const QString &folder)
{
    g_helpDir = folder;
}

QString helpTopicPath(int number)
{
    // Built once on the first call; every later call only looks up.
    static const QHash<int, QString> topics = buildTopics();
    return topics.value(number);
}

void ShowHelpFile(const QString &topic, QWidget *parent)
{
    const QString page = helpDir() + u'/' + QString(topic).replace(u'\\', u'/');
    // A topic containing ".." is refused, so a page cannot resolve outside `helpDir`. Refused and
    // missing pages get the same message.
    if (topic.contains(QStringLiteral("..")) || !QFileInfo(page).isFile()) {
        inform(parent, QStringLiteral("help.chm 帮助文件不存在或者文件格式损坏！"));
        return;
    }
    // A window of its own above the calling screen: a modal screen would
    // block a help window it does not own.
    QWidget *owner = parent ? parent->window() : QApplication::activeModalWidget();
    // Reparenting hides the window, so `showPage` sees it invisible and places it on screen again.
    if (g_window && g_window->parentWidget() != owner) {
        g_window->setParent(owner, Qt::Window);
        g_window->setAttribute(Qt::WA_Moved, false);
    }
    if (!g_window)
        g_window = new HelpWindow(owner);
    g_window->showPage(page);
}

void ShowHelpTopic(int number, QWidget *parent)
{
    // An unknown number gives an empty path and nothing is shown.
    const QString topic = helpTopicPath(number);
    if (!topic.isEmpty())
        ShowHelpFile(topic, parent);
}
