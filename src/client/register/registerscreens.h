#pragma once

class ScreenRegistry;

// Registers the asset register's screens ("资产登记").
void registerAssetScreens(ScreenRegistry &registry);
