/*
 * Change and disposal requests share one shape. An available asset becomes held, or approved at
 * once. A held asset becomes approved, takes the rejection state, or is released to 未使用. The two
 * kinds differ only in the three states passed in.
 */
#include "assetrequesttransitions.h"

#include "assetstates.h"

namespace {

AssetRequestTransitions holding(const QString &held, const QString &approved, const QString &rejected)
{
    using namespace lifecycle;
    const auto becomes = [](const QString &state) { return Assignments{{QStringLiteral("N_STATE"), state}}; };
    // The order must follow AssetRequestTransitions' fields: holdAsset, approveAtEntry, approve,
    // reject, release.
    return {
        assetTransition(availableAsset(), becomes(held)),
        assetTransition(availableAsset(), becomes(approved)),
        assetTransition(assetIn(held), becomes(approved)),
        assetTransition(assetIn(held), becomes(rejected)),
        assetTransition(assetIn(held), becomes(assetstate::Unused)),
    };
}

} // namespace

AssetRequestTransitions AssetRequestTransitions::change()
{
    return holding(assetstate::Changing, assetstate::InUse, assetstate::InUse);
}

AssetRequestTransitions AssetRequestTransitions::disposal()
{
    return holding(assetstate::Disposing, assetstate::Disposed, assetstate::Unused);
}
