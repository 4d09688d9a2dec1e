#include "depreciationscreens.h"

#include "screenregistry.h"
#include "tfrmgdzczhejiuyue.h"

void registerDepreciationScreens(ScreenRegistry &registry)
{
    registry.add(QStringLiteral("月度折旧"), [](QWidget *parent) -> QDialog * {
        auto *screen = new TfrmGDZCZheJiuYue(parent);
        screen->start();
        return screen;
    });
}
