/*
 * Registers the 会计科目 and 凭证 screens by name; the 凭证 factory calls start() so the screen opens on a
 * month.
 */
#include "voucherscreens.h"

#include "screenregistry.h"
#include "tfrmkuaijikemu.h"
#include "tfrmpingzheng.h"

void registerVoucherScreens(ScreenRegistry &registry)
{
    registry.add(QStringLiteral("会计科目"), [](QWidget *parent) -> QDialog * { return new TfrmKuaiJiKeMu(parent); });
    registry.add(QStringLiteral("凭证"), [](QWidget *parent) -> QDialog * {
        auto *screen = new TfrmPingZheng(parent);
        screen->start();
        return screen;
    });
}
