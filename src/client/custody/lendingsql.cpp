/*
 * Builds the select texts of the lending and return screens by joining strings. The browse selects
 * join each lending row in T_ZC_JC to its asset in T_ENTERPRISE. The picker selects start from
 * assetsWithLendings, which joins every asset with its lending rows and supplier name and ends in
 * an open "where ". Each picker select then adds its own mode condition. The bar-code variants add
 * one more condition to those bases, and the bar code is the only value spliced in from outside.
 */
#include "lendingsql.h"

#include "assetstates.h"
#include "sqlroutines.h"

namespace lendingsql {

namespace {

QString assetsWithLendings(bool withState)
{
    // The text ends in "where ", so every caller must append a condition. withState adds
    // T_ZC_JC.N_JC_TYPE to the inner select so that openLendingsSql can filter on A.N_JC_TYPE.
    return QStringLiteral("select A.*, T_ZC_GONGYINGS.N_GYS_NAME from(  select T_ENTERPRISE.*, T_ZC_JC.N_SH_REN_ID, "
                          "T_ZC_JC.N_JS_REN_ID, T_ZC_JC.N_JG_REN, T_ZC_JC.D_JC_DATE, T_ZC_JC.N_JC_ID,T_ZC_JC.D_GH_DATE, "
                          "T_ZC_JC.N_JC_MONEY")
           + (withState ? QStringLiteral(", T_ZC_JC.N_JC_TYPE") : QString())
           + QStringLiteral(" from T_ENTERPRISE left join T_ZC_JC on T_ENTERPRISE.N_ID = T_ZC_JC.N_ZC_ID)A left join "
                            "T_ZC_GONGYINGS on A.N_TONGYSHANG = T_ZC_GONGYINGS.N_GYS_ID where ");
}

} // namespace

QString lendingBrowseSql()
{
    return QStringLiteral("select T_ZC_JC.*, T_ENTERPRISE.N_LB_ID, T_ENTERPRISE.N_ZL_ID,T_ENTERPRISE.N_XL_ID ,"
                          "T_ENTERPRISE.N_PEIZHIE, T_ENTERPRISE.N_M_ID, N_TX_NUM from T_ZC_JC LEFT JOIN T_ENTERPRISE ON "
                          "T_ENTERPRISE.N_ID = T_ZC_JC.N_ZC_ID ");
}

QString returnBrowseSql()
{
    return QStringLiteral("select T_ZC_JC.*, N_ID, N_M_ID, N_LB_ID, N_ZL_ID,  N_XL_ID, N_PEIZHIE, N_TX_NUM from T_ZC_JC "
                          "left join T_ENTERPRISE on T_ENTERPRISE.N_ID = T_ZC_JC.N_ZC_ID where T_ZC_JC.N_JC_TYPE = '")
           + lendingstate::Returned + QStringLiteral("' ");
}

QString availableForLendingSql()
{
    // An asset counts as lendable when it is unused or in use and not lent; the inner parentheses
    // keep the or apart from the following and.
    return assetsWithLendings(false) + QStringLiteral("((A.N_STATE = '") + assetstate::Unused
           + QStringLiteral("') or (A.N_STATE = '") + assetstate::InUse + QStringLiteral("')) and A.N_JIECHU = '")
           + assetstate::NotLent + QStringLiteral("' ");
}

QString openLendingsSql()
{
    return assetsWithLendings(true) + QStringLiteral("A.N_JC_TYPE = '") + lendingstate::Open + QStringLiteral("' ");
}

QString lendableByBarcodeSql(const QString &barcode)
{
    // The condition begins with " and", so it extends the where clause of the base select; the bar
    // code goes through sqlEscape.
    return availableForLendingSql() + QStringLiteral(" and N_TX_NUM = '") + sqlEscape(barcode) + QStringLiteral("' ");
}

QString openLendingByBarcodeSql(const QString &barcode)
{
    return openLendingsSql() + QStringLiteral(" and N_TX_NUM = '") + sqlEscape(barcode) + QStringLiteral("' ");
}

} // namespace lendingsql
