#pragma once

#include <QString>

// The selects of the lending and return screens and their picker. Every
// spliced value is escaped here.
namespace lendingsql {

// Every lending, open or returned, with its asset's columns.
QString lendingBrowseSql();
// Returned lendings only.
QString returnBrowseSql();

// Assets with their lending rows and supplier name: the picker's base in
// lending mode (available assets) or return mode (open lendings).
QString availableForLendingSql();
QString openLendingsSql();

// An available asset with this bar code.
QString lendableByBarcodeSql(const QString &barcode);
// The open lending of the asset with this bar code.
QString openLendingByBarcodeSql(const QString &barcode);

} // namespace lendingsql
