/*
 * Registers the guide dialog under "操作向导". The factory connects its entryChosen to the main
 * window's run only when the parent is a Tfrmgudingzichan, so a guide opened from any other parent
 * emits choices that no one receives.
 */
#include "guidescreens.h"

#include "screenregistry.h"
#include "tfrm_gdzc_caozxd.h"
#include "tfrmgudingzichan.h"

void registerGuideScreens(ScreenRegistry &registry)
{
    registry.add(QStringLiteral("操作向导"), [](QWidget *parent) -> QDialog * {
        auto *guide = new TFrm_GDZC_CaoZXD(parent);
        if (auto *mainWindow = qobject_cast<Tfrmgudingzichan *>(parent))
            QObject::connect(guide, &TFrm_GDZC_CaoZXD::entryChosen, mainWindow, &Tfrmgudingzichan::run);
        return guide;
    });
}
