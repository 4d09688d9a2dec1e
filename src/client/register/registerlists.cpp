/*
 * Builds two lists for filtering the register: the distinct stored values of one column, and the
 * names of every department below a named department.
 */
#include "registerlists.h"

#include <QComboBox>
#include <QMultiHash>

#include "clientdataset.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"

void fillDistinctAssetValues(QComboBox *box, const QString &column)
{
    ClientDataSet &query = dataModule().ADOQryComm;
    OpenSql(query, QStringLiteral("select distinct ") + column + QStringLiteral("  from T_ENTERPRISE "));
    box->clear();
    // Blank values are skipped, so the list only offers values that cards actually hold.
    for (query.first(); !query.eof(); query.next()) {
        const QString value = query.text(column);
        if (!value.isEmpty())
            box->addItem(value);
    }
    // No item is chosen, so a filter built on the box starts empty.
    box->setCurrentIndex(-1);
}

QStringList subDepartmentNames(const QString &name)
{
    // Uses its own data set, so walking the department rows never disturbs the shared query's
    // contents.
    ClientDataSet departments(&dataModule().SocketConnection1, dataModule().ADOQryComm.providerName());
    OpenSql(departments, QStringLiteral("select BMCODE, BMMC, PARENTCODE from JCGL_BMWH"));
    // Maps each parent code to its child rows, so each level is found without scanning all rows
    // again.
    QMultiHash<QString, int> children; // parent code -> rows
    QStringList pending;
    for (int row = 0; row < departments.recordCount(); ++row) {
        departments.setCurrentRow(row);
        children.insert(departments.text(QStringLiteral("PARENTCODE")), row);
        if (departments.text(QStringLiteral("BMMC")).compare(name, Qt::CaseInsensitive) == 0)
            pending << departments.text(QStringLiteral("BMCODE"));
    }
    QStringList names;
    // A breadth-first walk from every matching department. For A→B→C, naming A returns B then C.
    // The named departments themselves are not in the result, and two children with the same name
    // both add it.
    QStringList seen = pending; // a damaged tree that loops ends all the same
    while (!pending.isEmpty()) {
        const QString code = pending.takeFirst();
        for (int row : children.values(code)) {
            departments.setCurrentRow(row);
            const QString child = departments.text(QStringLiteral("BMCODE"));
            if (seen.contains(child))
                continue;
            seen << child;
            pending << child;
            names << departments.text(QStringLiteral("BMMC"));
        }
    }
    return names;
}
