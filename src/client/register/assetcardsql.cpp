/*
 * Builds the SQL text the asset card runs against T_ENTERPRISE and T_ZC_SG, and the column
 * captions used when a card is printed. Each function returns a finished statement. Keys pass
 * through sqlEscape, and insert values pass through amount::sqlLiteral. The browse and view
 * statements share one select that left-joins T_ZC_GONGYINGS, so each card arrives with its
 * supplier's name and state.
 */
#include "assetcardsql.h"

#include <QStringList>

#include "amount.h"
#include "assetstates.h"
#include "sqlroutines.h"

QString assetBrowseSql()
{
    // The left join keeps cards whose N_TONGYSHANG matches no supplier row; N_GYS_NAME and
    // N_GYS_STATE are null for them. Rows in the Disposed or Deleted state are left out. The text
    // ends with a space, so a further condition can be appended directly.
    return QStringLiteral("SELECT T_ENTERPRISE.*,N_GYS_NAME, T_ZC_GONGYINGS.N_STATE  as N_GYS_STATE FROM T_ENTERPRISE "
                          "LEFT JOIN T_ZC_GONGYINGS ON T_ZC_GONGYINGS.N_GYS_ID = T_ENTERPRISE.N_TONGYSHANG "
                          "where T_ENTERPRISE.N_STATE <> '") + assetstate::Disposed
           + QStringLiteral("' and T_ENTERPRISE.N_STATE <> '") + assetstate::Deleted + QStringLiteral("' ");
}

QString assetViewSql(const QString &key)
{
    // Uses the same select as the browse list but filters only on N_ID, so a disposed or deleted
    // card still loads.
    return QStringLiteral("SELECT T_ENTERPRISE.*,N_GYS_NAME, T_ZC_GONGYINGS.N_STATE  as N_GYS_STATE FROM T_ENTERPRISE "
                          "LEFT JOIN T_ZC_GONGYINGS ON T_ZC_GONGYINGS.N_GYS_ID = T_ENTERPRISE.N_TONGYSHANG "
                          "where T_ENTERPRISE.N_ID = '")
           + sqlEscape(key) + u'\'';
}

QString insertAssetSql(const QString &key, const AssetValues &values)
{
    // N_ID's value comes first, matching the first column of the insert list below.
    QStringList inserted{amount::sqlLiteral(QStringLiteral("N_ID"), key)};
    for (const auto &[column, value] : values) {
        inserted << amount::sqlLiteral(column, value);
        // A blank for N_SB_ID is placed right after N_M_ID's value, and a blank for N_CHULI_STATE
        // right after N_JIECHU's. So `values` must follow the insert's column order exactly, or
        // every later value lands in the wrong column. Example: the 31 card values, plus N_ID and
        // the two blanks, fill the 34 columns.
        if (column == u"N_M_ID")
            inserted << QStringLiteral("' '"); // N_SB_ID
        else if (column == u"N_JIECHU")
            inserted << QStringLiteral("' '"); // N_CHULI_STATE
    }
    // The column list is fixed; the statement only matches it when `values` holds exactly the 31
    // remaining columns in this order.
    return QStringLiteral("insert into T_ENTERPRISE(N_ID,N_M_ID,N_SB_ID, N_LB_ID,N_ZL_ID,N_XL_ID, N_LAIYUAN,"
                          "N_YONGTU,N_PEIZHIE,N_DANWEI,N_BUMEN, N_ADD,N_BAOGUANYUN,F_PRICE,F_JCHAN,I_SY_YEAR,"
                          "I_SY_MONTH,D_S_QIYONG,I_BAOX_MONTH,N_TONGYSHANG,N_TX_NUM,N_PM_NUM,N_MY_Z1,N_MY_Z2,"
                          "N_MY_Z3,N_MY_Z4,N_STATE,N_JIECHU,N_CHULI_STATE,N_REMARK,N_REG_ID_FK,N_REG_NAME,"
                          "D_REG_DATE, N_SG_ID) values(")
           + inserted.join(QStringLiteral(", ")) + QStringLiteral(" )");
}

QString claimPurchaseRequestSql(const QString &requestKey)
{
    const QString key = sqlEscape(requestKey);
    // Setting N_SG_ID to itself changes nothing. The number of rows it affects tells the caller
    // whether the request is still approved and below I_SG_NUM. Example: with I_SG_NUM 3 and two
    // cards, 3 > 2 and one row matches; with three cards, none does. The count includes cards in
    // every state, deleted ones too.
    return QStringLiteral("update T_ZC_SG set N_SG_ID = N_SG_ID where N_SG_ID = '") + key
           + QStringLiteral("' and N_SG_STATE = '") + requeststate::Approved
           + QStringLiteral("' and I_SG_NUM > (select count(1) from T_ENTERPRISE where N_SG_ID = '") + key + QStringLiteral("')");
}

QString deleteAssetSql(const QString &key)
{
    // Only N_STATE changes, so every other column of the card stays as stored.
    return QStringLiteral("update T_ENTERPRISE set N_STATE = '") + assetstate::Deleted + QStringLiteral("' where N_ID = '")
           + sqlEscape(key) + u'\'';
}

QList<QPair<QString, QString>> assetPrintCaptions()
{
    // Column names are read as Latin-1 and captions as UTF-8, since the captions hold Chinese
    // text.
    const auto c = [](const char *column, const char *caption) {
        return QPair<QString, QString>(QString::fromLatin1(column), QString::fromUtf8(caption));
    };
    // "header" names no column; it carries the card's title. N_ZJ_TYPE, N_GYS_NAME and N_GYS_STATE
    // are captioned although the insert does not write them, because the browse join or other tabs
    // fill them.
    return {c("header", "资产卡片"), c("N_ID", "资产内部编号"), c("N_M_ID", "资产编码"), c("N_LB_ID", "资产类别"),
            c("N_ZL_ID", "子类名"), c("N_XL_ID", "小类名"), c("N_LAIYUAN", "资产来源"), c("N_YONGTU", "资产用途"),
            c("N_PEIZHIE", "资产配置"), c("N_DANWEI", "计量单位"), c("N_BUMEN", "使用部门"), c("N_ADD", "部门位置"),
            c("N_BAOGUANYUN", "保管员"), c("F_PRICE", "购买价格"), c("F_JCHAN", "预净残值"), c("N_ZJ_TYPE", "折旧方式"),
            c("I_SY_YEAR", "使用年限"), c("I_SY_MONTH", "已使用"), c("D_S_QIYONG", "启用日期"),
            c("I_BAOX_MONTH", "保修期(月)"), c("N_TONGYSHANG", "供应商编号"), c("N_GYS_NAME", "供应商"),
            c("N_GYS_STATE", "供应商状态"), c("N_TX_NUM", "条形码"), c("N_PM_NUM", "资产PM编码"),
            c("N_MY_Z1", "自定义1"), c("N_MY_Z2", "自定义2"), c("N_MY_Z3", "自定义3"), c("N_MY_Z4", "自定义4"),
            c("N_STATE", "资产状态"), c("N_JIECHU", "是否借出"), c("N_CHULI_STATE", "资产处理状态"),
            c("N_SB_ID", "所属设备"), c("N_REMARK", "资产备注"), c("N_REG_ID_FK", "制单人编号"),
            c("N_REG_NAME", "制单人"), c("D_REG_DATE", "制单日期"), c("N_SG_ID", "申购单号")};
}
