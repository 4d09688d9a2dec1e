#pragma once

class ScreenRegistry;

// Lending, returns, their queries and the lend/return picker.
void registerLendingScreens(ScreenRegistry &registry);
