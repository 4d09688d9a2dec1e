/*
 * Configures the shared tree screen for asset types in T_ZC_TYPE. The Texts it uses allow three
 * levels, give no message when a delete fails, and write the log row when the root is renamed.
 * insertRow draws a counter number and inserts the row; the statement overrides only forward to
 * referencesql.
 */
#include "tfrmgdzctype.h"

#include "docnumber.h"
#include "referencesql.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"

namespace {

ReferenceTreeScreen::Texts typeTexts()
{
    // deleteFailed is left empty, so a failed delete other than a stale claim shows nothing.
    return {
        .maxLevel = 3,
        .tooDeep = QStringLiteral("资产类型树，不能超过3级！"),
        .siblingFailed = QStringLiteral("新增同级失败！"),
        .childFailed = QStringLiteral("新增子级失败！"),
        .hasChildren = QStringLiteral("该资产类型底下还有子资产类型，不允许删除!"),
        .deleteFailed = {},
        .logAdded = QStringLiteral("资产类型,新增资产类型："),
        .logDeleted = QStringLiteral("资产类型,删除资产类型："),
        .logRenamed = QStringLiteral("资产类型,修改资产类型："),
        .rootRenameLogs = true,
    };
}

} // namespace

TFrmGDZCType::TFrmGDZCType(QWidget *parent)
    : ReferenceTreeScreen(QStringLiteral("资产类型管理"), 1128,
                          {QStringLiteral("T_ZC_TYPE"), QStringLiteral("N_TYPE_Z_ID"), QStringLiteral("N_TYPE_CODE"),
                           QStringLiteral("N_TYPE_F_ID"), QStringLiteral("0")},
                          typeTexts(), parent)
{
}

QString TFrmGDZCType::insertRow(const QString &parentKey, const QString &name)
{
    // Numbered inside the caller's transaction: a failed insert uses up no number.
    const QString id = NextDocNo(QStringLiteral("T_ZC_TYPE"), DocNoMode::Counter);
    // The counter number becomes the row's key and is returned, so the screen stores it on the new
    // tree item.
    ExecSql(dataModule().ADOQryComm, referencesql::typeInsert(id, parentKey, name));
    return id;
}

QString TFrmGDZCType::deleteStatement(const QString &key) const
{
    return referencesql::typeDelete(key);
}

QString TFrmGDZCType::renameStatement(const QString &key, const QString &name) const
{
    return referencesql::typeRename(key, name);
}
