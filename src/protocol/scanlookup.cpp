/*
 * Builds the query that looks up a scanned or typed code, and the name an asset is shown under.
 * The code goes into the query only through sqlQuoted, so a code containing quotes stays one text
 * literal.
 */
#include "scanlookup.h"

#include "assetstates.h"
#include "sqltext.h"

namespace scanlookup {

QString sql(const QString &code)
{
    const QString quoted = sqlQuoted(code);
    // Rows matching either column come back sorted three ways: barcode matches first, then rows
    // whose state is neither Disposed nor Deleted, then by N_ID. So the first row is the preferred
    // hit. For example, a code that is one asset's N_TX_NUM and another's N_M_ID returns the
    // barcode match first.
    return QStringLiteral("select N_ID,N_M_ID,N_TX_NUM,N_LB_ID,N_ZL_ID,N_XL_ID,N_PEIZHIE,N_BUMEN,N_STATE from T_ENTERPRISE "
                          "where N_TX_NUM = ") + quoted + QStringLiteral(" or N_M_ID = ") + quoted
           + QStringLiteral(" order by case when N_TX_NUM = ") + quoted
           + QStringLiteral(" then 0 else 1 end, case when N_STATE = ") + sqlQuoted(assetstate::Disposed)
           + QStringLiteral(" or N_STATE = ") + sqlQuoted(assetstate::Deleted) + QStringLiteral(" then 1 else 0 end, N_ID");
}

QString assetName(const QString &category, const QString &subCategory, const QString &kind,
                  const QString &configuration)
{
    QString name;
    // The first non-blank name among kind, subCategory and category wins. For example, kind "  "
    // and subCategory "Laptop" give "Laptop".
    for (const QString &type : {kind, subCategory, category}) {
        name = type.trimmed();
        if (!name.isEmpty())
            break;
    }
    const QString extra = configuration.trimmed();
    if (!extra.isEmpty())
        name += (name.isEmpty() ? QString() : QStringLiteral(" ")) + extra;
    return name;
}

} // namespace scanlookup
