#include "registerlists.h"

#include <QComboBox>

#include "clientdataset.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"

void fillDistinctAssetValues(QComboBox *box, const QString &column)
{
    ClientDataSet &query = dataModule().ADOQryComm;
    OpenSql(query, QStringLiteral("select distinct ") + column + QStringLiteral("  from T_ENTERPRISE "));
    box->clear();
    for (query.first(); !query.eof(); query.next()) {
        const QString value = query.text(column);
        if (!value.isEmpty())
            box->addItem(value);
    }
    box->setCurrentIndex(-1);
}
