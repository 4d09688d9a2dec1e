/*
 * Registers the lending and return document screens and their two query screens under their menu
 * names. It also registers the two asset pickers, one in lend mode and one in return mode.
 * Document screens are started as a new document, and query screens are started with no arguments.
 * Each picker runs a modal Tfrmselect_GDZCG_JCorGH and returns its chosen row, or nothing when the
 * dialog is not accepted.
 */
#include "lendingscreens.h"

#include "custodypickers.h"
#include "loginvalues.h"
#include "pickers.h"
#include "screenregistry.h"
#include "tfrmgdzcguihuan.h"
#include "tfrmgdzcguihuan_qry.h"
#include "tfrmgdzcjiechu.h"
#include "tfrmgdzcjiechu_qry.h"
#include "tfrmselect_gdzcg_jcorgh.h"

namespace {

pickers::Picker lendingPicker(Tfrmselect_GDZCG_JCorGH::Mode mode)
{
    return [mode](QWidget *parent) -> std::optional<QVariantMap> {
        Tfrmselect_GDZCG_JCorGH picker(mode, parent);
        const bool chosen = picker.exec() == QDialog::Accepted;
        // The shared DialogOK flag is reset after every run, whether or not the dialog was
        // accepted, so it is false once the picker returns.
        loginValues().DialogOK = false;
        if (!chosen)
            return std::nullopt;
        return picker.chosenRow();
    };
}

template <typename Screen>
ScreenRegistry::Factory newDocument()
{
    return [](QWidget *parent) -> QDialog * {
        auto *screen = new Screen(parent);
        // The screen is started before it is handed to the registry, so the registry receives it
        // already opened on a new document.
        screen->start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
        return screen;
    };
}

template <typename Screen>
ScreenRegistry::Factory query()
{
    return [](QWidget *parent) -> QDialog * {
        auto *screen = new Screen(parent);
        screen->start();
        return screen;
    };
}

} // namespace

void registerLendingScreens(ScreenRegistry &registry)
{
    registry.add(QStringLiteral("资产借出"), newDocument<TfrmGDZCJieChu>());
    registry.add(QStringLiteral("资产归还"), newDocument<TfrmGDZCGuiHuan>());
    registry.add(QStringLiteral("资产借出查询"), query<TfrmGDZCJieChu_Qry>());
    registry.add(QStringLiteral("资产归还查询"), query<TfrmGDZCGuiHuan_Qry>());
    pickers::add(custodypickers::LendableAsset, lendingPicker(Tfrmselect_GDZCG_JCorGH::Mode::Lend));
    pickers::add(custodypickers::OpenLending, lendingPicker(Tfrmselect_GDZCG_JCorGH::Mode::Return));
}
