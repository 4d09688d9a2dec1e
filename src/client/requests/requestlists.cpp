/*
 * Fills filter combo boxes through the data module's shared ADOQryComm query and builds date-range
 * conditions to append to a WHERE clause.
 */
#include "requestlists.h"

#include <QComboBox>

#include "clientdataset.h"
#include "datebox.h"
#include "purchasesql.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"

namespace {

// Reuses ADOQryComm, so this replaces whatever that query held. Each row adds the text of `field`,
// and index -1 leaves nothing chosen.
void fill(QComboBox *box, const QString &sql, const QString &field)
{
    box->clear();
    ClientDataSet &query = dataModule().ADOQryComm;
    OpenSql(query, sql);
    for (query.first(); !query.eof(); query.next())
        box->addItem(query.text(field));
    box->setCurrentIndex(-1);
}

} // namespace

void fillTopTypeNames(QComboBox *box)
{
    fill(box, purchasesql::topTypesSql(), QStringLiteral("N_TYPE_CODE"));
}

void fillDictionary(QComboBox *box, const QString &key)
{
    fill(box, QStringLiteral("select * from T_DIC_M where N_KEY_FK = '") + sqlEscape(key) + QStringLiteral("' "),
         QStringLiteral("N_DIC_INFO"));
}

// Either bound may be missing; when both are missing the result is empty. The first condition
// keeps rows whose day in `column` falls on or after the from-day, and the second keeps rows up to
// the to-day.
QString dateConditions(const QString &column, const DateBox *from, const DateBox *to)
{
    QString conditions;
    if (from->hasValue())
        conditions += QStringLiteral(" AND datediff('d',") + column + QStringLiteral(",'") + from->text() + QStringLiteral("') <= 0");
    if (to->hasValue())
        conditions += QStringLiteral(" AND datediff('d',") + column + QStringLiteral(",'") + to->text() + QStringLiteral("') >= 0");
    return conditions;
}
