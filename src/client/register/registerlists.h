#pragma once

#include <QString>
#include <QStringList>

class QComboBox;

// The register's own values as filter lists: "select distinct <column>"
// over T_ENTERPRISE, with no item chosen.
void fillDistinctAssetValues(QComboBox *box, const QString &column);

// The sub-departments, at any depth, of every department named `name`
// (letter case aside): cards keep their department by name, so a filter on
// a department also finds the cards of the departments below it.
QStringList subDepartmentNames(const QString &name);
