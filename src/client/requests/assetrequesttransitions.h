#pragma once

#include "lifecycle.h"

// How a request for one asset moves its asset: a pending request holds the
// asset in its own state, a verdict or a removal lets it go again.
struct AssetRequestTransitions
{
    lifecycle::Transition holdAsset;      // new pending, or moved onto: available → held
    lifecycle::Transition approveAtEntry; // new, approved at once: available → approved
    lifecycle::Transition approve;        // verdict 已批准: held → approved
    lifecycle::Transition reject;         // verdict 未通过: held → released on rejection
    lifecycle::Transition release;        // deleted, or moved off: held → 未使用

    // Change requests: 变更中; approval gives 使用中 (with the new department,
    // location and keeper as the screen's extra values), rejection 使用中.
    static AssetRequestTransitions change();
    // Disposal requests: 清理中; approval gives 清理完成, rejection 未使用.
    static AssetRequestTransitions disposal();
};
