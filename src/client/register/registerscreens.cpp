/*
 * Registers two card screens and two asset pickers with the application. Each screen factory
 * creates its dialog and starts it before returning it. Each picker runs the asset selection
 * dialog modally and returns the chosen row, or nothing when the dialog is cancelled.
 */
#include "registerscreens.h"

#include "loginvalues.h"
#include "pickers.h"
#include "screenregistry.h"
#include "tfrmgdzcdengji.h"
#include "tfrmgdzcdengji_qry.h"
#include "tfrmselect_asset.h"

namespace {

pickers::Picker assetPicker(Tfrmselect_Asset::Mode mode)
{
    // The mode is captured by value, so each registered picker keeps its own filter on every call.
    return [mode](QWidget *parent) -> std::optional<QVariantMap> {
        Tfrmselect_Asset picker(mode, parent);
        const bool chosen = picker.exec() == QDialog::Accepted;
        // Reset after every run of the dialog, whether or not a row was chosen.
        loginValues().DialogOK = false;
        if (!chosen)
            return std::nullopt;
        return picker.chosenRow();
    };
}

} // namespace

void registerAssetScreens(ScreenRegistry &registry)
{
    registry.add(QStringLiteral("资产登记"), [](QWidget *parent) -> QDialog * {
        auto *card = new TfrmGDZCDengJi(parent);
        // Opens on a new, empty card rather than on a stored one.
        card->start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
        return card;
    });
    registry.add(QStringLiteral("资产登记查询"), [](QWidget *parent) -> QDialog * {
        auto *query = new TfrmGDZCDengJi_Qry(parent);
        query->start();
        return query;
    });
    pickers::add(pickers::AvailableAsset, assetPicker(Tfrmselect_Asset::Mode::AvailableOnly));
    pickers::add(pickers::AnyAsset, assetPicker(Tfrmselect_Asset::Mode::AllAssets));
}
