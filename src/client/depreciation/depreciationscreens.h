/*
 * Declares the hook that puts the monthly depreciation screen into a screen registry.
 */
#pragma once

class ScreenRegistry;

// Registers "月度折旧".
void registerDepreciationScreens(ScreenRegistry &registry);
