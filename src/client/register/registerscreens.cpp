#include "registerscreens.h"

#include "screenregistry.h"
#include "tfrmgdzcdengji.h"

void registerAssetScreens(ScreenRegistry &registry)
{
    registry.add(QStringLiteral("资产登记"), [](QWidget *parent) -> QDialog * {
        auto *card = new TfrmGDZCDengJi(parent);
        card->start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
        return card;
    });
}
