/*
 * Defines the asset card's three history tabs (maintenance, repair, and lend and return). Each is
 * a title, a select left open after the asset's key column, and the grid columns to show. The list
 * is built once on the first call and returned by reference from then on.
 */
#include "assethistories.h"

const QList<AssetHistory> &assetHistories()
{
    const auto col = [](const char *field, const char *caption) {
        // Every history column is given a width of 100, with its caption read as UTF-8.
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(caption), 100};
    };
    // A static local, so it is built on the first call only and its initialisation is thread-safe
    // under C++11. The repair history filters on N_JX_SB_ID, the other two on N_ZC_ID.
    static const QList<AssetHistory> all = {
        {QStringLiteral("保养记录"), QStringLiteral("select * from T_ZC_BY where N_ZC_ID = '"),
         {col("D_REG_DATE", "操作日期"), col("D_QY_DATE", "启用日期"), col("D_BY_DATE", "保修日期 "),
          col("N_BY_FZ_REN", "保养负责人"), col("F_BY_MONEY", "保养费用"), col("N_BY_SHUOMING", "保养说明"),
          col("N_REG_NAME", "操作人")}},
        {QStringLiteral("维修记录"), QStringLiteral("select * from T_ZC_JX where N_JX_SB_ID = '"),
         {col("N_JX_D_ID", "请修单号"), col("N_JX_BUMEN", "所属部门"), col("N_WX_DANWEI", "维修单位"),
          col("D_PG_DATE", "报告日期"), col("D_FS_DATE", "发生日期"), col("N_JX_DANWEI", "检修部门"),
          col("D_WX_DATE", "维修日期"), col("N_WXH_STATE", "维修后状态"), col("F_WX_MONEY", "维修费用"),
          col("N_GH_PART", "更换部件"), col("N_ZR_REN", "责任人"), col("N_FZ_REN", "负责人"),
          col("N_GZ_SHOMING", "故障说明"), col("N_FZ_CHULI", "负责处理"), col("N_WX_SHOMING", "维修说明"),
          col("N_REMARK", "备注"), col("N_REG_NAME", "操作人名字"), col("D_REG_DATE", "操作日期")}},
        {QStringLiteral("借还记录"), QStringLiteral("select * from T_ZC_JC where N_ZC_ID = '"),
         {col("N_JC_ID", "资产借出编号"), col("N_SH_REN_ID", "审核人"), col("N_JS_REN_ID", "经手人"),
          col("N_JG_REN", "借给人"), col("N_JC_ADD", "借出地址"), col("D_JC_DATE", "借出日期"),
          col("D_GH_DATE", "预还日期"), col("N_REMARK", "借出备注"), col("N_JC_MONEY", "借出收入"),
          col("N_JC_Z_MONEY", "借出真正收入"), col("N_JC_TYPE", "是否归还"), col("D_GH_Z_DATE", "归还日期"),
          col("N_GH_REMARK", "归还备注"), col("B_YQ", "是否逾期"), col("I_YQ_DATE", "逾期时间长"),
          col("N_REG_NAME", "操作人名字"), col("D_REG_DATE", "操作日期")}},
    };
    // Returned by reference: the list lives until the program ends, so callers may keep the
    // reference.
    return all;
}
