/*
 * Fills the combo from an open ZT data set with one "number.name" entry per row, keeping the
 * number as item data. selectNumber looks the number up in that data, while number() reads it back
 * from the text.
 */
#include "accountsetcombo.h"

#include "clientdataset.h"

AccountSetCombo::AccountSetCombo(QWidget *parent)
    : QComboBox(parent)
{
}

void AccountSetCombo::fill(ClientDataSet &sets, bool withAll)
{
    clear();
    if (withAll)
        addItem(AllSets);
    for (int row = 0; row < sets.recordCount(); ++row) {
        // fill moves the data set's current row, and leaves it on the last row.
        sets.setCurrentRow(row);
        addItem(sets.text(QStringLiteral("ZTBH")) + u'.' + sets.text(QStringLiteral("ZTMC")),
                sets.text(QStringLiteral("ZTBH")));
    }
}

bool AccountSetCombo::selectNumber(const QString &number)
{
    const int index = findData(number);
    if (index < 0)
        return false;
    setCurrentIndex(index);
    return true;
}

QString AccountSetCombo::number() const
{
    return allChosen() ? AllSets : currentText().section(u'.', 0, 0);
}
