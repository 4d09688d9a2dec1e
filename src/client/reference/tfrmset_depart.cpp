/*
 * Configures the shared tree screen for departments in JCGL_BMWH. departTable is the one table
 * description used both here and by the department picker. New keys are "BM" followed by a counter
 * number. The Texts set no depth limit, make "修改" on the root do nothing, and give one message for
 * any delete that fails without a stale claim.
 */
#include "tfrmset_depart.h"

#include "docnumber.h"
#include "referencesql.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"

namespace {

ReferenceTreeScreen::Texts departTexts()
{
    return {
        .maxLevel = 0,
        .tooDeep = {},
        .siblingFailed = QStringLiteral("新增失败！"),
        .childFailed = QStringLiteral("新增失败！"),
        .hasChildren = QStringLiteral("该部门底下还有子部门，不允许删除!"),
        .deleteFailed = QStringLiteral("该部门底下还有员工，不允许删除!"),
        .logAdded = QStringLiteral("部门维护,新增部门："),
        .logDeleted = QStringLiteral("部门维护,删除部门："),
        .logRenamed = QStringLiteral("部门维护,修改部门："),
        .rootRenameLogs = false,
    };
}

} // namespace

TreeTable TfrmSet_Depart::departTable()
{
    // Both department screens read the tree through this value, so a change here changes both.
    return {QStringLiteral("JCGL_BMWH"), QStringLiteral("BMCODE"), QStringLiteral("BMMC"), QStringLiteral("PARENTCODE"),
            QStringLiteral("BM")};
}

TfrmSet_Depart::TfrmSet_Depart(QWidget *parent)
    : ReferenceTreeScreen(QStringLiteral("部门设置"), 1129, departTable(), departTexts(), parent)
{
}

QString TfrmSet_Depart::insertRow(const QString &parentKey, const QString &name)
{
    // Example: a counter value of 17 gives the key "BM17". That key is stored on the new tree
    // item.
    const QString code = QStringLiteral("BM") + NextDocNo(QStringLiteral("JCGL_BMWH"), DocNoMode::Counter);
    ExecSql(dataModule().ADOQryComm, referencesql::departInsert(code, name, parentKey));
    return code;
}

QString TfrmSet_Depart::deleteStatement(const QString &key) const
{
    return referencesql::departDelete(key);
}

QString TfrmSet_Depart::renameStatement(const QString &key, const QString &name) const
{
    return referencesql::departRename(key, name);
}
