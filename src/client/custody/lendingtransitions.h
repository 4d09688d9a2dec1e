#pragma once

#include "lifecycle.h"

class ClientDataSet;

// How lendings and returns move a lending row (T_ZC_JC.N_JC_TYPE) and its
// asset (T_ENTERPRISE.N_JIECHU). Each is one conditional statement that must
// change exactly one row inside the screen's transaction.
namespace lendingtransitions {

// Deleting a return, or moving it to another lending, would reopen a lending
// whose asset has meanwhile been lent again or entered another process.
inline const QString ReopenRefusedMessage =
    QStringLiteral("该资产已再次借出或正在办理其他业务，不能恢复原借出单！");

// An available asset is lent.
lifecycle::Transition lendAsset();
// A lent asset comes back (a return, or its open lending moves to another asset).
lifecycle::Transition releaseAsset();
// The asset of an open lending must still be lent (the lending is modified).
lifecycle::Transition keepLentAsset();

// The open lending's own columns are rewritten; its state is not.
lifecycle::Transition modifyOpenLending(const lifecycle::Assignments &values);
// The open lending is closed by a return with the return's columns.
lifecycle::Transition closeLending(const lifecycle::Assignments &returnValues);
// A return's columns are rewritten while the lending stays returned.
lifecycle::Transition modifyReturn(const lifecycle::Assignments &returnValues);

// Reopens the returned lending `lendingKey` of `assetKey`: the row becomes
// open again (written by the current user) and the asset lent, but only
// while the asset is available and has no other open lending.
void reopenLending(ClientDataSet &dataSet, const QString &lendingKey, const QString &assetKey);
// The asset side of that, as one statement.
QString relendAssetSql(const QString &assetKey, const QString &lendingKey);

// Removes a lending only once it has been returned; the asset is not touched.
void deleteReturnedLending(ClientDataSet &dataSet, const QString &lendingKey);

} // namespace lendingtransitions
