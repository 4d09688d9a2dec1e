#pragma once

class ScreenRegistry;

// Registers the operation guide ("操作向导"); its boxes run their entries
// through the main window that opens it.
void registerGuideScreens(ScreenRegistry &registry);
