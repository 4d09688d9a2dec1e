#pragma once

class ScreenRegistry;

// Registers the asset register's screens ("资产登记", "资产登记查询") and the asset pickers.
void registerAssetScreens(ScreenRegistry &registry);
