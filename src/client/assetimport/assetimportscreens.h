/*
 * Declares how the asset-import screen is registered with the screen registry.
 */
#pragma once

class ScreenRegistry;

// 资产导入 (right 52).
void registerAssetImportScreens(ScreenRegistry &registry);
