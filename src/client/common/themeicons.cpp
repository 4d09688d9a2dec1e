/*
 * Gives screens and toolbar buttons icons from the Breeze icon theme. useBreeze() runs once on
 * first use: it adds every system "icons" data folder to Qt's theme search path and selects the
 * theme. themeIcon then returns the named theme icon, or a fallback when the name is empty or
 * unknown. screenIconName and toolIconName map the program's Chinese screen names, command keys
 * and button captions to freedesktop icon names through fixed tables. decorateToolBar combines
 * toolIconName and themeIcon for every action that has no icon yet.
 */
#include "themeicons.h"

#include <QAction>
#include <QHash>
#include <QStandardPaths>
#include <QStringList>
#include <QToolBar>

namespace {

void useBreeze()
{
    // The static initializer runs the lambda only once, on the first call in any thread; later
    // calls do nothing.
    static const bool done = [] {
        // Without a desktop theme plugin Qt looks only in its resources.
        QStringList paths = QIcon::themeSearchPaths();
        // Takes every "icons" folder under the system's generic data folders, skipping those
        // already on the search path so none appears twice.
        for (const QString &folder :
             QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory)) {
            if (!paths.contains(folder))
                paths << folder;
        }
        QIcon::setThemeSearchPaths(paths);
        // Choosing the theme by name here means themeIcon finds Breeze icons even where the
        // desktop theme differs.
        QIcon::setThemeName(QStringLiteral("breeze"));
        return true;
    }();
    // The flag exists only to trigger the one-time setup.
    Q_UNUSED(done);
}

} // namespace

QIcon themeIcon(const QString &name, const QIcon &fallback)
{
    useBreeze();
    // useBreeze must run before the lookup, or hasThemeIcon would search without the added
    // folders. An empty name, such as an unmapped caption, always yields the fallback.
    if (name.isEmpty() || !QIcon::hasThemeIcon(name))
        return fallback;
    return QIcon::fromTheme(name);
}

QString screenIconName(const QString &target)
{
    // Keys are screen names from the main window, plus "cmd:"-prefixed commands. Some icon names
    // appear twice, such as document-edit-sign for purchase review and password change.
    static const QHash<QString, QString> icons = {
        // Documents; their query screens share the document's icon.
        {QStringLiteral("资产申购登记"), QStringLiteral("view-task-add")},
        {QStringLiteral("资产申购审核"), QStringLiteral("document-edit-sign")},
        {QStringLiteral("资产登记"), QStringLiteral("document-new")},
        {QStringLiteral("资产变更申请"), QStringLiteral("document-edit")},
        {QStringLiteral("资产变更审核"), QStringLiteral("dialog-ok-apply")},
        {QStringLiteral("资产借出"), QStringLiteral("go-next")},
        {QStringLiteral("资产归还"), QStringLiteral("go-previous")},
        {QStringLiteral("资产保养"), QStringLiteral("configure")},
        {QStringLiteral("资产请修"), QStringLiteral("tools")},
        {QStringLiteral("资产检修"), QStringLiteral("run-build")},
        {QStringLiteral("资产清理申请"), QStringLiteral("edit-delete")},
        {QStringLiteral("资产清理审核"), QStringLiteral("trash-empty")},
        {QStringLiteral("资产盘点"), QStringLiteral("view-pim-tasks")},
        {QStringLiteral("信息提醒"), QStringLiteral("view-calendar-tasks")},
        {QStringLiteral("资产申购查询"), QStringLiteral("view-task")},
        {QStringLiteral("资产登记查询"), QStringLiteral("view-list-details")},
        {QStringLiteral("资产变更查询"), QStringLiteral("document-preview")},
        {QStringLiteral("资产借出查询"), QStringLiteral("go-jump")},
        {QStringLiteral("资产归还查询"), QStringLiteral("edit-undo")},
        {QStringLiteral("资产保养查询"), QStringLiteral("view-calendar-list")},
        {QStringLiteral("资产请修查询"), QStringLiteral("view-history")},
        {QStringLiteral("资产检修查询"), QStringLiteral("view-time-schedule")},
        {QStringLiteral("资产清理查询"), QStringLiteral("edit-clear-all")},
        {QStringLiteral("资产盘点查询"), QStringLiteral("checkmark")},
        // Reference data and statistics.
        {QStringLiteral("通信档案设置"), QStringLiteral("office-address-book")},
        {QStringLiteral("资产类型设置"), QStringLiteral("view-list-tree")},
        {QStringLiteral("部门设置"), QStringLiteral("user-group-properties")},
        {QStringLiteral("位置管理"), QStringLiteral("mark-location")},
        {QStringLiteral("来源管理"), QStringLiteral("mail-receive")},
        {QStringLiteral("用途管理"), QStringLiteral("bookmarks")},
        {QStringLiteral("供应商管理"), QStringLiteral("package")},
        {QStringLiteral("会计科目"), QStringLiteral("view-financial-account")},
        {QStringLiteral("资产图表"), QStringLiteral("office-chart-pie")},
        {QStringLiteral("月度折旧"), QStringLiteral("office-chart-line-stacked")},
        {QStringLiteral("凭证"), QStringLiteral("view-financial-transfer-reconcile")},
        // System and tools.
        {QStringLiteral("系统操作日志"), QStringLiteral("view-financial-list")},
        {QStringLiteral("审计记录"), QStringLiteral("security-high")},
        {QStringLiteral("用户及权限"), QStringLiteral("resource-group")},
        {QStringLiteral("修改密码"), QStringLiteral("document-edit-sign")},
        {QStringLiteral("切换用户"), QStringLiteral("system-log-out")},
        {QStringLiteral("操作向导"), QStringLiteral("tools-wizard")},
        {QStringLiteral("cmd:help"), QStringLiteral("help-contents")},
        {QStringLiteral("cmd:settime"), QStringLiteral("preferences-system-time")},
        {QStringLiteral("cmd:calculator"), QStringLiteral("accessories-calculator")},
        {QStringLiteral("cmd:exit"), QStringLiteral("application-exit")},
    };
    // value() returns an empty string for an unknown target, and themeIcon turns that into its
    // fallback.
    return icons.value(target);
}

QString toolIconName(const QString &caption)
{
    // Keys are exact button captions; a caption with extra text or a shortcut marker has no entry
    // and gets no icon.
    static const QHash<QString, QString> icons = {
        {QStringLiteral("首张"), QStringLiteral("go-first")},
        {QStringLiteral("上张"), QStringLiteral("go-previous")},
        {QStringLiteral("下张"), QStringLiteral("go-next")},
        {QStringLiteral("末张"), QStringLiteral("go-last")},
        {QStringLiteral("新增"), QStringLiteral("document-new")},
        {QStringLiteral("导入"), QStringLiteral("document-import")},
        {QStringLiteral("修改"), QStringLiteral("document-edit")},
        {QStringLiteral("删除"), QStringLiteral("edit-delete")},
        {QStringLiteral("完成"), QStringLiteral("dialog-ok-apply")},
        {QStringLiteral("保存"), QStringLiteral("document-save")},
        {QStringLiteral("取消"), QStringLiteral("dialog-cancel")},
        {QStringLiteral("打印"), QStringLiteral("document-print")},
        {QStringLiteral("帮助"), QStringLiteral("help-contents")},
        {QStringLiteral("关闭"), QStringLiteral("window-close")},
        {QStringLiteral("查询"), QStringLiteral("edit-find")},
        {QStringLiteral("清空条件"), QStringLiteral("edit-clear")},
        {QStringLiteral("单据"), QStringLiteral("document-preview")},
        {QStringLiteral("导到Excel"), QStringLiteral("x-office-spreadsheet")},
        {QStringLiteral("校验"), QStringLiteral("security-high")},
        {QStringLiteral("选择"), QStringLiteral("dialog-ok")},
        {QStringLiteral("退出"), QStringLiteral("application-exit")},
        {QStringLiteral("同级"), QStringLiteral("list-add")},
        {QStringLiteral("子级"), QStringLiteral("format-indent-more")},
    };
    return icons.value(caption);
}

void decorateToolBar(QToolBar *toolBar)
{
    // Text under icon applies even to actions that end up without an icon.
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (QAction *action : toolBar->actions()) {
        // Actions that already have an icon keep it, and separators are skipped. An unmapped
        // caption gets an empty icon, so it shows only its text.
        if (action->icon().isNull() && !action->isSeparator())
            action->setIcon(themeIcon(toolIconName(action->text())));
    }
}
