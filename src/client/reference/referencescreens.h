#pragma once

class ScreenRegistry;

// Registers the reference-data screens under the main menu's names, and
// the department and supplier pickers with the picker registry.
void registerReferenceScreens(ScreenRegistry &registry);
