#include "assetcardsql.h"

#include <QStringList>

#include "amount.h"
#include "assetstates.h"
#include "sqlroutines.h"

QString assetBrowseSql()
{
    return QStringLiteral("SELECT T_ENTERPRISE.*,N_GYS_NAME, T_ZC_GONGYINGS.N_STATE  as N_GYS_STATE FROM T_ENTERPRISE "
                          "LEFT JOIN T_ZC_GONGYINGS ON T_ZC_GONGYINGS.N_GYS_ID = T_ENTERPRISE.N_TONGYSHANG "
                          "where T_ENTERPRISE.N_STATE <> '") + assetstate::Disposed
           + QStringLiteral("' and T_ENTERPRISE.N_STATE <> '") + assetstate::Deleted + QStringLiteral("' ");
}

QString insertAssetSql(const QString &key, const AssetValues &values)
{
    QStringList inserted{amount::sqlLiteral(QStringLiteral("N_ID"), key)};
    for (const auto &[column, value] : values) {
        inserted << amount::sqlLiteral(column, value);
        if (column == u"N_M_ID")
            inserted << QStringLiteral("' '"); // N_SB_ID
        else if (column == u"N_JIECHU")
            inserted << QStringLiteral("' '"); // N_CHULI_STATE
    }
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
    return QStringLiteral("update T_ZC_SG set N_SG_ID = N_SG_ID where N_SG_ID = '") + key
           + QStringLiteral("' and N_SG_STATE = '") + requeststate::Approved
           + QStringLiteral("' and I_SG_NUM > (select count(1) from T_ENTERPRISE where N_SG_ID = '") + key + QStringLiteral("')");
}

QString deleteAssetSql(const QString &key)
{
    return QStringLiteral("update T_ENTERPRISE set N_STATE = '") + assetstate::Deleted + QStringLiteral("' where N_ID = '")
           + sqlEscape(key) + u'\'';
}
