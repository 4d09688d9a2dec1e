/*
 * Holds the two guide tables as function-local statics, built on first call and returned by
 * reference for the rest of the run. Each name in a step's next must equal another step's target,
 * because the diagram finds arrow ends with boxOf by that text.
 */
#include "guidesteps.h"

namespace guidesteps {

const QList<GuideStep> &preparation()
{
    // Snakes through the grid: row 0 from left to right, row 1 back from right to left, then down
    // to column 0, row 2, with each step pointing to the next one.
    static const QList<GuideStep> steps = {
        {QStringLiteral("资产类型设置"), 0, 0, {QStringLiteral("部门设置")}},
        {QStringLiteral("部门设置"), 1, 0, {QStringLiteral("位置管理")}},
        {QStringLiteral("位置管理"), 2, 0, {QStringLiteral("来源管理")}},
        {QStringLiteral("来源管理"), 2, 1, {QStringLiteral("用途管理")}},
        {QStringLiteral("用途管理"), 1, 1, {QStringLiteral("供应商管理")}},
        {QStringLiteral("供应商管理"), 0, 1, {QStringLiteral("通信档案设置")}},
        {QStringLiteral("通信档案设置"), 0, 2},
    };
    return steps;
}

const QList<GuideStep> &assetManagement()
{
    // Column 0 runs the request chain down to 资产登记, which fans out to six entries in column 1.
    // Each follow-up sits in column 2, on the same row as the entry that leads to it.
    static const QList<GuideStep> steps = {
        {QStringLiteral("资产申购登记"), 0, 0, {QStringLiteral("资产申购审核")}},
        {QStringLiteral("资产申购审核"), 0, 1, {QStringLiteral("资产登记")}},
        {QStringLiteral("资产登记"), 0, 2,
         {QStringLiteral("资产变更申请"), QStringLiteral("资产借出"), QStringLiteral("资产请修"),
          QStringLiteral("资产保养"), QStringLiteral("资产清理申请"), QStringLiteral("资产盘点")}},
        {QStringLiteral("资产变更申请"), 1, 0, {QStringLiteral("资产变更审核")}},
        {QStringLiteral("资产变更审核"), 2, 0},
        {QStringLiteral("资产借出"), 1, 1, {QStringLiteral("资产归还")}},
        {QStringLiteral("资产归还"), 2, 1},
        {QStringLiteral("资产请修"), 1, 2, {QStringLiteral("资产检修")}},
        {QStringLiteral("资产检修"), 2, 2},
        {QStringLiteral("资产保养"), 1, 3},
        {QStringLiteral("资产清理申请"), 1, 4, {QStringLiteral("资产清理审核")}},
        {QStringLiteral("资产清理审核"), 2, 4},
        {QStringLiteral("资产盘点"), 1, 5},
    };
    return steps;
}

} // namespace guidesteps
