#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class QWidget;

// The pickers other screens open (departments, suppliers, contacts,
// purchase requests, assets). Each subsystem registers its picker once at
// start-up; a screen asks by name and gets the chosen row's fields, or
// nothing when the user cancelled or no picker is registered.
namespace pickers {

inline const QString Department = QStringLiteral("department");   // BMMC
inline const QString Supplier = QStringLiteral("supplier");       // N_GYS_ID, N_GYS_NAME
inline const QString Contact = QStringLiteral("contact");         // MC
inline const QString PurchaseRequest = QStringLiteral("purchaseRequest"); // a T_ZC_SG row
// Assets, as whole rows of T_ENTERPRISE with their supplier's columns.
inline const QString AvailableAsset = QStringLiteral("availableAsset"); // free to start a document
inline const QString AnyAsset = QStringLiteral("anyAsset");             // every asset, for query screens

using Picker = std::function<std::optional<QVariantMap>(QWidget *parent)>;

void add(const QString &name, Picker picker);
std::optional<QVariantMap> pick(const QString &name, QWidget *parent);
void clear();

} // namespace pickers
