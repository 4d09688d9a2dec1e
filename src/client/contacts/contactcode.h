#pragma once

#include <QString>
#include <QStringList>

class ClientDataSet;

// Contact codes are "DN" and eight digits, one above the highest in DN.
// `highestCode` is that code, empty when DN has none.
QString nextContactCode(const QString &highestCode);
// Reads the highest code through `dataSet` (its content is replaced).
QString NextContactCode(ClientDataSet &dataSet);

// The four price classes a contact can have, and the one it gets otherwise.
const QStringList &contactPriceClasses();
inline const QString DefaultPriceClass = QStringLiteral("批发价");
QString contactPriceClassOf(const QString &value);
