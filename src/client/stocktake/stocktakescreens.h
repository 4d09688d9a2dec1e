#pragma once

class ScreenRegistry;

// The stock-take screen and its query, under their main-menu entries.
void registerStockTakeScreens(ScreenRegistry &registry);
