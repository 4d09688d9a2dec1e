#include "depreciationscreens.h"

#include "rights.h"
#include "screenregistry.h"
#include "tfrmgdzczhejiuyue.h"

void registerDepreciationScreens(ScreenRegistry &registry)
{
    registry.add(QStringLiteral("月度折旧"), [](QWidget *parent) -> QDialog * {
        // Either right opens it: one runs months, the other closes them.
        if (!hasRight(TfrmGDZCZheJiuYue::RunRight) && NoRight(TfrmGDZCZheJiuYue::CloseRight, parent))
            return nullptr;
        auto *screen = new TfrmGDZCZheJiuYue(parent);
        screen->start();
        return screen;
    });
}
