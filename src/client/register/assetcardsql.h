#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The statements of the asset card. Values are given as typed; every one
// is escaped here.
using AssetValues = QList<QPair<QString, QString>>; // column, value, in statement order

QString assetBrowseSql();
// One card whatever its state (a disposed asset looked at from the query).
QString assetViewSql(const QString &key);
// The 34-column insert: the card's values plus N_ID, N_SB_ID and
// N_CHULI_STATE (a blank each).
QString insertAssetSql(const QString &key, const AssetValues &values);
// Counts the purchase request's cards once more inside the card's
// transaction: changes its one row only while it is approved and has
// fewer cards than it asked for.
QString claimPurchaseRequestSql(const QString &requestKey);
// Cards are never removed: the row is marked deleted.
QString deleteAssetSql(const QString &key);

// The card's columns as the print layout editor names them.
QList<QPair<QString, QString>> assetPrintCaptions();
