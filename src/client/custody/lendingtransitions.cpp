/*
 * Describes each lending-related state change as a lifecycle transition, that is, a guard plus the
 * assignments to make. These are sent to lifecycle::assetTransition for the asset's N_JIECHU flag,
 * or to documentTransition for a T_ZC_JC row guarded by its N_JC_TYPE state. Callers apply them
 * with the asset key or the lending key. reopenLending and deleteReturnedLending run their
 * statements directly on the given data set. Through expectOneRow, each statement must change
 * exactly one row, or the given message is raised.
 */
#include "lendingtransitions.h"

#include "assetstates.h"
#include "loginvalues.h"
#include "sqlroutines.h"

namespace lendingtransitions {

namespace {

const QString Table = QStringLiteral("T_ZC_JC");
const QString Key = QStringLiteral("N_JC_ID");
const QString State = QStringLiteral("N_JC_TYPE");
const QString Lending = QStringLiteral("N_JIECHU");

lifecycle::Guard lentAsset()
{
    // The guard only requires the asset's lending flag to equal assetstate::Lent; its first two
    // parts are left at their defaults.
    return {{}, {}, Lending, assetstate::Lent};
}

} // namespace

lifecycle::Transition lendAsset()
{
    // Starts from lifecycle's availableAsset guard and sets the lending flag to Lent, so an asset
    // already lent, or in no available state, matches no row.
    return lifecycle::assetTransition(lifecycle::availableAsset(), {{Lending, assetstate::Lent}});
}

lifecycle::Transition releaseAsset()
{
    return lifecycle::assetTransition(lentAsset(), {{Lending, assetstate::NotLent}});
}

lifecycle::Transition keepLentAsset()
{
    // Has no assignments: the statement only proves that the asset is still lent while an open
    // lending is rewritten.
    return lifecycle::assetTransition(lentAsset(), {});
}

lifecycle::Transition modifyOpenLending(const lifecycle::Assignments &values)
{
    // The guard on Open means a lending that was returned in the meantime changes no row, and the
    // modification is refused.
    return lifecycle::documentTransition(Table, Key, State, {lendingstate::Open}, values);
}

lifecycle::Transition closeLending(const lifecycle::Assignments &returnValues)
{
    // The state moves to Returned in the same statement that writes the return's columns, and the
    // Open guard keeps a lending from being closed twice.
    return lifecycle::documentTransition(Table, Key, State, {lendingstate::Open},
                                         lifecycle::Assignments{{State, lendingstate::Returned}} + returnValues);
}

lifecycle::Transition modifyReturn(const lifecycle::Assignments &returnValues)
{
    return lifecycle::documentTransition(Table, Key, State, {lendingstate::Returned}, returnValues);
}

QString relendAssetSql(const QString &assetKey, const QString &lendingKey)
{
    // Adds one condition to lendAsset's statement: the asset has no other open lending apart from
    // lendingKey. If another open lending exists, no row changes.
    return lifecycle::statement(lendAsset(), assetKey)
           + QStringLiteral(" and not exists (select 1 from T_ZC_JC where N_ZC_ID = '") + sqlEscape(assetKey)
           + QStringLiteral("' and N_JC_TYPE = '") + lendingstate::Open + QStringLiteral("' and N_JC_ID <> '")
           + sqlEscape(lendingKey) + QStringLiteral("')");
}

void reopenLending(ClientDataSet &dataSet, const QString &lendingKey, const QString &assetKey)
{
    const LoginValues &login = loginValues();
    // The lending row is reopened first and credited to the current user, then the asset is lent
    // again; each step must hit exactly one row.
    lifecycle::apply(dataSet,
                     lifecycle::documentTransition(Table, Key, State, {lendingstate::Returned},
                                                   {{State, lendingstate::Open},
                                                    {QStringLiteral("N_REG_ID_FK"), login.CurUserCode},
                                                    {QStringLiteral("N_REG_NAME"), login.CurUserName}}),
                     lendingKey);
    // Fails with ReopenRefusedMessage when the asset has been lent again or has left the available
    // states since the return.
    lifecycle::expectOneRow(dataSet, relendAssetSql(assetKey, lendingKey), ReopenRefusedMessage);
}

void deleteReturnedLending(ClientDataSet &dataSet, const QString &lendingKey)
{
    // The state condition limits the delete to a returned lending. An open lending, or one already
    // gone, changes zero rows and raises DocumentChangedMessage.
    lifecycle::expectOneRow(dataSet,
                            QStringLiteral("delete from T_ZC_JC where N_JC_ID = '") + sqlEscape(lendingKey)
                                + QStringLiteral("' and N_JC_TYPE = '") + lendingstate::Returned + u'\'',
                            lifecycle::DocumentChangedMessage);
}

} // namespace lendingtransitions
