#include "assetimportscreens.h"

#include "screenregistry.h"
#include "tfrmassetimport.h"

// Registers 资产导入; each factory call builds a new TfrmAssetImport for the given parent.
void registerAssetImportScreens(ScreenRegistry &registry)
{
    registry.add(QStringLiteral("资产导入"), [](QWidget *parent) -> QDialog * { return new TfrmAssetImport(parent); });
}
