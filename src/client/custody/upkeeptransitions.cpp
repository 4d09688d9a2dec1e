/*
 * Builds the upkeep rows of the asset life cycle. Asset transitions pair a guard on the asset's
 * N_STATE with the state it is set to. Document transitions guard an order row in T_ZC_BY or
 * T_ZC_JX by an empty N_WC_STATE. Two helpers build raw SQL that holds a repair request in
 * T_ZC_SQXL only while no overhaul row in T_ZC_JX refers to it through N_JX_D_ID.
 */
#include "upkeeptransitions.h"

#include "assetstates.h"
#include "sqlroutines.h"

namespace upkeep {

namespace {

const QString State = QStringLiteral("N_STATE");

lifecycle::Assignments stateBecomes(const QString &state)
{
    return {{State, state}};
}

// Starts with " and", so it must follow an existing where clause. Any overhaul row whose N_JX_D_ID
// equals the request key makes the whole condition false. The key is passed through sqlEscape
// before it is quoted.
QString notReferred(const QString &requestKey)
{
    return QStringLiteral(" and not exists (select 1 from T_ZC_JX where T_ZC_JX.N_JX_D_ID = '") + sqlEscape(requestKey)
           + QStringLiteral("')");
}

} // namespace

lifecycle::Transition repairStarts()
{
    return lifecycle::assetTransition(lifecycle::availableAsset(), stateBecomes(assetstate::Repairing));
}

lifecycle::Transition repairEnds()
{
    return lifecycle::assetTransition(lifecycle::assetIn(assetstate::Repairing), stateBecomes(assetstate::Unused));
}

lifecycle::Transition maintenanceStarts()
{
    return lifecycle::assetTransition(lifecycle::availableAsset(), stateBecomes(assetstate::Maintaining));
}

lifecycle::Transition maintenanceEnds()
{
    return lifecycle::assetTransition(lifecycle::assetIn(assetstate::Maintaining), stateBecomes(assetstate::Unused));
}

lifecycle::Transition overhaulStartsFromRequest()
{
    // Unlike availableAsset(), this guard accepts only an asset already in Repairing, which the
    // request put there, and it also requires N_JIECHU to hold the NotLent value.
    const lifecycle::Guard guard{State, {assetstate::Repairing}, QStringLiteral("N_JIECHU"), assetstate::NotLent};
    return lifecycle::assetTransition(guard, stateBecomes(assetstate::Overhauling));
}

lifecycle::Transition overhaulStartsFromAsset()
{
    return lifecycle::assetTransition(lifecycle::availableAsset(), stateBecomes(assetstate::Overhauling));
}

lifecycle::Transition overhaulCompletes(const QString &stateAfter)
{
    return lifecycle::assetTransition(lifecycle::assetIn(assetstate::Overhauling), stateBecomes(stateAfter));
}

// An overhaul that answered a request returns the asset to Repairing, so the request still stands.
// Otherwise the asset goes back to Unused.
lifecycle::Transition overhaulBacksOut(bool answeredRequest)
{
    return lifecycle::assetTransition(lifecycle::assetIn(assetstate::Overhauling),
                                      stateBecomes(answeredRequest ? assetstate::Repairing : assetstate::Unused));
}

lifecycle::Transition maintenanceOrderCompletes()
{
    // The single empty allowed value means only a row with an empty N_WC_STATE qualifies. The
    // assignment then sets that row to Done.
    return lifecycle::documentTransition(QStringLiteral("T_ZC_BY"), QStringLiteral("N_BY_ID"), QStringLiteral("N_WC_STATE"),
                                         {QString()}, {{QStringLiteral("N_WC_STATE"), orderstate::Done}});
}

lifecycle::Transition maintenanceOrderOpen()
{
    // There is no assignment, so the transition only checks that the order is still open, before a
    // modify or a delete.
    return lifecycle::documentTransition(QStringLiteral("T_ZC_BY"), QStringLiteral("N_BY_ID"), QStringLiteral("N_WC_STATE"),
                                         {QString()});
}

lifecycle::Transition overhaulOrderCompletes()
{
    return lifecycle::documentTransition(QStringLiteral("T_ZC_JX"), QStringLiteral("N_JX_ID"), QStringLiteral("N_WC_STATE"),
                                         {QString()}, {{QStringLiteral("N_WC_STATE"), orderstate::Done}});
}

lifecycle::Transition overhaulOrderOpen()
{
    return lifecycle::documentTransition(QStringLiteral("T_ZC_JX"), QStringLiteral("N_JX_ID"), QStringLiteral("N_WC_STATE"),
                                         {QString()});
}

QString requestNotTakenUp(const QString &requestKey)
{
    return notReferred(requestKey);
}

QString requestFreeFor(const QString &requestKey, const QString &assetKey)
{
    // The update sets the key to itself, so it changes nothing, but its affected-row count shows
    // whether the request exists, belongs to `assetKey` and is not yet referred to. Zero rows
    // means one of these checks failed.
    return QStringLiteral("update T_ZC_SQXL set N_SQXL_ID = N_SQXL_ID where N_SQXL_ID = '") + sqlEscape(requestKey)
           + QStringLiteral("' and N_ZC_ID_FK = '") + sqlEscape(assetKey) + u'\'' + notReferred(requestKey);
}

} // namespace upkeep
