#pragma once

class ScreenRegistry;

// Registers the statistics screens ("资产图表").
void registerStatisticsScreens(ScreenRegistry &registry);
