#pragma once

class ScreenRegistry;

// Registers the request, approval and query screens of the requests
// subsystem, and the purchase-request picker the asset card imports from.
void registerRequestScreens(ScreenRegistry &registry);
