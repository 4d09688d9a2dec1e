/*
 * Declares the main window's menus and navigation shortcuts as static tables built on first use.
 * Three helpers fill MenuEntry. item makes a direct entry whose target defaults to its caption,
 * and sub puts an entry under a submenu with its target equal to its caption. separator gives
 * caption "-", no target and no right. Targets are either screen names or command:: strings.
 * rightOf maps a target back to its right by scanning mainMenu, so any caller asking for a
 * screen's right gets the value declared here.
 */
#include "mainmenu.h"

namespace {

// Top-level captions: the letter after & is the keyboard accelerator, and entries that share the
// same string land in the same menu.
const QString Register = QStringLiteral("信息登记(&N)");
const QString Query = QStringLiteral("信息查询(&Q)");
const QString Settings = QStringLiteral("维护设置(&W)");
const QString Statistics = QStringLiteral("统计分析(&T)");
const QString System = QStringLiteral("系统功能(&X)");
const QString Tools = QStringLiteral("辅助功能(&F)");
const QString Exit = QStringLiteral("退出(&E)");

// item(Register, "资产登记", 6) yields menu Register, no submenu, caption and target "资产登记", and right
// 6. A non-empty target, as given for the command entries, is used instead of the caption.
MenuEntry item(const QString &menu, const QString &caption, int right, const QString &target = {})
{
    return {menu, QString(), caption, right, target.isEmpty() ? caption : target};
}

MenuEntry sub(const QString &menu, const QString &submenu, const QString &caption, int right)
{
    return {menu, submenu, caption, right, caption};
}

// A separator has right 0 and an empty target, so no screen name ever matches it in rightOf.
MenuEntry separator(const QString &menu)
{
    return {menu, QString(), QStringLiteral("-"), 0, QString()};
}

} // namespace

const QList<MenuEntry> &mainMenu()
{
    // Order in this list is display order within each menu and submenu, and consecutive sub
    // entries with the same submenu name belong together. Entries with right 0 open without a
    // rights test. 系统操作日志 and 审计记录 test the same right. The last entry is a top-level item with no
    // caption of its own, whose target is command::Exit.
    static const QList<MenuEntry> entries = {
        sub(Register, QStringLiteral("资产申购"), QStringLiteral("资产申购登记"), 4),
        sub(Register, QStringLiteral("资产申购"), QStringLiteral("资产申购审核"), 5),
        item(Register, QStringLiteral("资产登记"), 6),
        item(Register, QStringLiteral("资产导入"), 52),
        separator(Register),
        sub(Register, QStringLiteral("资产变更"), QStringLiteral("资产变更申请"), 8),
        sub(Register, QStringLiteral("资产变更"), QStringLiteral("资产变更审核"), 9),
        item(Register, QStringLiteral("资产借出"), 10),
        item(Register, QStringLiteral("资产归还"), 11),
        separator(Register),
        sub(Register, QStringLiteral("资产维护"), QStringLiteral("资产保养"), 13),
        sub(Register, QStringLiteral("资产维护"), QStringLiteral("资产请修"), 14),
        sub(Register, QStringLiteral("资产维护"), QStringLiteral("资产检修"), 15),
        separator(Register),
        sub(Register, QStringLiteral("资产清理"), QStringLiteral("资产清理申请"), 17),
        sub(Register, QStringLiteral("资产清理"), QStringLiteral("资产清理审核"), 18),
        item(Register, QStringLiteral("资产盘点"), 19),
        separator(Register),
        item(Register, QStringLiteral("信息提醒"), 0),

        item(Query, QStringLiteral("资产申购查询"), 21),
        item(Query, QStringLiteral("资产登记查询"), 22),
        separator(Query),
        item(Query, QStringLiteral("资产变更查询"), 23),
        item(Query, QStringLiteral("资产借出查询"), 24),
        item(Query, QStringLiteral("资产归还查询"), 25),
        separator(Query),
        sub(Query, QStringLiteral("资产维护查询"), QStringLiteral("资产保养查询"), 27),
        sub(Query, QStringLiteral("资产维护查询"), QStringLiteral("资产请修查询"), 28),
        sub(Query, QStringLiteral("资产维护查询"), QStringLiteral("资产检修查询"), 29),
        item(Query, QStringLiteral("资产清理查询"), 30),
        item(Query, QStringLiteral("资产盘点查询"), 31),

        item(Settings, QStringLiteral("通信档案设置"), 0),
        item(Settings, QStringLiteral("资产类型设置"), 36),
        item(Settings, QStringLiteral("部门设置"), 37),
        item(Settings, QStringLiteral("位置管理"), 38),
        item(Settings, QStringLiteral("来源管理"), 39),
        item(Settings, QStringLiteral("用途管理"), 40),
        item(Settings, QStringLiteral("供应商管理"), 41),
        item(Settings, QStringLiteral("会计科目"), 55),

        item(Statistics, QStringLiteral("资产图表"), 33),
        item(Statistics, QStringLiteral("月度折旧"), 0), // 53 or 54: the screen asks
        item(Statistics, QStringLiteral("凭证"), 56),

        item(System, QStringLiteral("系统操作日志"), 43),
        item(System, QStringLiteral("审计记录"), 43),
        separator(System),
        item(System, QStringLiteral("数据备份"), 45),
        item(System, QStringLiteral("数据恢复"), 46),
        item(System, QStringLiteral("系统初始化"), 48),
        separator(System),
        item(System, QStringLiteral("用户及权限"), 47),
        item(System, QStringLiteral("修改密码"), 0), // everyone's own password: not a right
        item(System, QStringLiteral("切换用户"), 50),
        separator(System),
        item(System, QStringLiteral("设置帐套"), 44),
        item(System, QStringLiteral("数据库连接设置"), 51),

        item(Tools, QStringLiteral("操作向导"), 0),
        separator(Tools),
        item(Tools, QStringLiteral("帮助"), 0, command::Help),
        separator(Tools),
        item(Tools, QStringLiteral("技术支持"), 0, command::Support),
        item(Tools, QStringLiteral("意见交流"), 0, command::Feedback),
        item(Tools, QStringLiteral("错误反馈"), 0, command::Bugs),
        separator(Tools),
        item(Tools, QStringLiteral("校正系统时间"), 0, command::SetTime),
        item(Tools, QStringLiteral("计算器"), 0, command::Calculator),

        {Exit, QString(), QString(), 0, command::Exit},
    };
    return entries;
}

const QList<Shortcut> &shortcuts(Category category)
{
    // A shortcut's caption may differ from its target, as with 资产申购 for 资产申购登记 and 资产供应商管理 for
    // 供应商管理. The target is what must match a menu target.
    static const QList<Shortcut> registration = {
        {QStringLiteral("资产申购"), QStringLiteral("资产申购登记")},
        {QStringLiteral("资产申购审核"), QStringLiteral("资产申购审核")},
        {QStringLiteral("资产登记"), QStringLiteral("资产登记")},
        {QStringLiteral("资产导入"), QStringLiteral("资产导入")},
        {QStringLiteral("资产变更申请"), QStringLiteral("资产变更申请")},
        {QStringLiteral("资产变更审核"), QStringLiteral("资产变更审核")},
        {QStringLiteral("资产借出"), QStringLiteral("资产借出")},
        {QStringLiteral("资产归还"), QStringLiteral("资产归还")},
        {QStringLiteral("资产保养"), QStringLiteral("资产保养")},
        {QStringLiteral("资产请修"), QStringLiteral("资产请修")},
        {QStringLiteral("资产检修"), QStringLiteral("资产检修")},
        {QStringLiteral("资产清理申请"), QStringLiteral("资产清理申请")},
        {QStringLiteral("资产清理审核"), QStringLiteral("资产清理审核")},
        {QStringLiteral("资产盘点"), QStringLiteral("资产盘点")},
    };
    static const QList<Shortcut> query = {
        {QStringLiteral("资产申购查询"), QStringLiteral("资产申购查询")},
        {QStringLiteral("资产登记查询"), QStringLiteral("资产登记查询")},
        {QStringLiteral("资产变更查询"), QStringLiteral("资产变更查询")},
        {QStringLiteral("资产借出查询"), QStringLiteral("资产借出查询")},
        {QStringLiteral("资产归还查询"), QStringLiteral("资产归还查询")},
        {QStringLiteral("资产保养查询"), QStringLiteral("资产保养查询")},
        {QStringLiteral("资产请修查询"), QStringLiteral("资产请修查询")},
        {QStringLiteral("资产检修查询"), QStringLiteral("资产检修查询")},
        {QStringLiteral("资产清理查询"), QStringLiteral("资产清理查询")},
        {QStringLiteral("资产盘点查询"), QStringLiteral("资产盘点查询")},
    };
    static const QList<Shortcut> settings = {
        {QStringLiteral("通信档案设置"), QStringLiteral("通信档案设置")},
        {QStringLiteral("资产类型设置"), QStringLiteral("资产类型设置")},
        {QStringLiteral("部门设置"), QStringLiteral("部门设置")},
        {QStringLiteral("位置管理"), QStringLiteral("位置管理")},
        {QStringLiteral("来源管理"), QStringLiteral("来源管理")},
        {QStringLiteral("用途管理"), QStringLiteral("用途管理")},
        {QStringLiteral("资产供应商管理"), QStringLiteral("供应商管理")},
        {QStringLiteral("会计科目"), QStringLiteral("会计科目")},
    };
    static const QList<Shortcut> statistics = {
        {QStringLiteral("资产图表"), QStringLiteral("资产图表")},
        {QStringLiteral("月度折旧"), QStringLiteral("月度折旧")},
        {QStringLiteral("凭证"), QStringLiteral("凭证")},
    };
    // A value outside the four enumerators falls out of the switch and gets the registration list.
    switch (category) {
    case Category::Registration: return registration;
    case Category::Query: return query;
    case Category::Settings: return settings;
    case Category::Statistics: return statistics;
    }
    return registration;
}

int rightOf(const QString &target)
{
    // The first match wins, so for a target listed twice the earlier entry's right counts. An
    // unknown target gives 0, the same as an entry with no right.
    for (const MenuEntry &entry : mainMenu()) {
        if (entry.target == target)
            return entry.right;
    }
    return 0;
}
