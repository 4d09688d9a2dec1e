#include "requestscreens.h"

#include "loginvalues.h"
#include "pickers.h"
#include "screenregistry.h"
#include "tfrmgdzcshengoudji.h"
#include "tfrmgdzcshengoudjiqry.h"
#include "tfrmgdzcshengoushenhe.h"
#include "tfrmselect_gdzcshengou.h"

namespace {

template<typename Screen>
ScreenRegistry::Factory documentScreen()
{
    return [](QWidget *parent) -> QDialog * {
        auto *screen = new Screen(parent);
        screen->start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
        return screen;
    };
}

template<typename Screen>
ScreenRegistry::Factory listScreen()
{
    return [](QWidget *parent) -> QDialog * {
        auto *screen = new Screen(parent);
        screen->start();
        return screen;
    };
}

} // namespace

void registerRequestScreens(ScreenRegistry &registry)
{
    registry.add(QStringLiteral("资产申购登记"), documentScreen<TfrmGDZCShenGouDJi>());
    registry.add(QStringLiteral("资产申购审核"), listScreen<TFrmGDZCShenGouShenHe>());
    registry.add(QStringLiteral("资产申购查询"), listScreen<TfrmGDZCShenGouDJiQry>());
    pickers::add(pickers::PurchaseRequest, [](QWidget *parent) -> std::optional<QVariantMap> {
        TFrmselect_GDZCShenGou picker(parent);
        const bool chosen = picker.exec() == QDialog::Accepted;
        loginValues().DialogOK = false;
        if (!chosen)
            return std::nullopt;
        QVariantMap row;
        for (const char *field : {"N_SG_ID", "N_LEIB_ID", "N_ZL_ID", "N_XL_ID", "N_GUIG", "N_SG_DANWEI", "F_DANJ", "N_SGBM"})
            row.insert(QString::fromLatin1(field), picker.result().text(QString::fromLatin1(field)));
        return row;
    });
}
