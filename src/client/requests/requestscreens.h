#pragma once

class ScreenRegistry;

// Registers the screens and pickers of the requests subsystem; for now the
// purchase-request picker the asset card imports from.
void registerRequestScreens(ScreenRegistry &registry);
