#pragma once

#include <QString>

class QComboBox;

// The register's own values as filter lists: "select distinct <column>"
// over T_ENTERPRISE, with no item chosen.
void fillDistinctAssetValues(QComboBox *box, const QString &column);
