/*
 * SQL texts for purchase requests in T_ZC_SG and for the three-level type tree in T_ZC_TYPE. In
 * that tree, a row's N_TYPE_F_ID names its parent's N_TYPE_Z_ID, and '0' marks a top-level type.
 * Each lower level is found by the name of its parent.
 */
#include "purchasesql.h"

#include "sqltext.h"

namespace purchasesql {

ApprovalTable table()
{
    return {QStringLiteral("T_ZC_SG"), QStringLiteral("N_SG_ID"), QStringLiteral("N_SG_STATE"), QStringLiteral("N_PZ_REN"),
            QStringLiteral("N_PZ_HUIF")};
}

QString browseSql()
{
    return QStringLiteral("select * from T_ZC_SG ");
}

QString topTypesSql()
{
    return QStringLiteral("select * from T_ZC_TYPE where N_TYPE_F_ID = '0' ");
}

QString secondLevelSql(const QString &topName)
{
    // For example, given top name X: the query finds the top row whose code is X, then every row
    // whose parent is that row. A top level with no children still gives one row, with a null
    // child code.
    return QStringLiteral("select A.N_TYPE_Z_ID as N_TYPE_F_ID, A.N_TYPE_CODE as N_TYPE_F_NAME, T_ZC_TYPE.N_TYPE_CODE from(  "
                          "select * from T_ZC_TYPE where N_TYPE_F_ID = '0')A  left join T_ZC_TYPE on T_ZC_TYPE.N_TYPE_F_ID = "
                          "A.N_TYPE_Z_ID  where A.N_TYPE_CODE = '")
           + sqlEscape(topName) + QStringLiteral("' ");
}

QString thirdLevelSql(const QString &secondName)
{
    // The second level is matched by name across every top level. If two top levels have children
    // with the same name, the children of both are returned.
    return QStringLiteral("select B.N_TYPE_Z_ID, T_ZC_TYPE.N_TYPE_CODE from(  select A.N_TYPE_Z_ID as N_TYPE_F_ID,"
                          "T_ZC_TYPE.N_TYPE_Z_ID, N_TYPE_CODE from( select N_TYPE_Z_ID from T_ZC_TYPE where N_TYPE_F_ID = "
                          "'0')A  left join T_ZC_TYPE on T_ZC_TYPE.N_TYPE_F_ID = A.N_TYPE_Z_ID)B left join T_ZC_TYPE on "
                          "T_ZC_TYPE.N_TYPE_F_ID = B.N_TYPE_Z_ID  where B.N_TYPE_CODE = '")
           + sqlEscape(secondName) + QStringLiteral("' ");
}

} // namespace purchasesql
