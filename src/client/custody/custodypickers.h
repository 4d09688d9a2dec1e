#pragma once

#include <QString>

// The pickers of lending and returns, registered by registerLendingScreens
// (pickers::pick by these names).
namespace custodypickers {

inline const QString LendableAsset = QStringLiteral("lendableAsset"); // available assets, as lending-mode rows
inline const QString OpenLending = QStringLiteral("openLending");     // open lendings with their assets

} // namespace custodypickers
