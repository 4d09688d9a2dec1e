/*
 * Registers each request screen under its menu caption with a factory that builds it on demand.
 * Document screens start in the new-document opening, and list screens start with no argument.
 * Also registers the purchase-request picker, which runs a modal selection dialog and returns the
 * chosen row's fields as a map.
 */
#include "requestscreens.h"

#include "loginvalues.h"
#include "pickers.h"
#include "screenregistry.h"
#include "tfrmgdzc_clear_apply.h"
#include "tfrmgdzc_clear_apply_qry.h"
#include "tfrmgdzc_clear_shenhe.h"
#include "tfrmgdzcbiangeng_qry.h"
#include "tfrmgdzcbiangengdji.h"
#include "tfrmgdzcbiangengshenhe.h"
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
        // Opening a document screen from the menu always starts a new request.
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
    registry.add(QStringLiteral("资产变更申请"), documentScreen<TfrmGDZCBianGengDJi>());
    registry.add(QStringLiteral("资产变更审核"), listScreen<TFrmGDZCBianGengShenHe>());
    registry.add(QStringLiteral("资产变更查询"), listScreen<TfrmGDZCBianGeng_Qry>());
    registry.add(QStringLiteral("资产清理申请"), documentScreen<TfrmGdZc_clear_Apply>());
    registry.add(QStringLiteral("资产清理审核"), listScreen<TfrmGdZc_clear_ShenHe>());
    registry.add(QStringLiteral("资产清理查询"), listScreen<TfrmGdZc_clear_Apply_Qry>());
    pickers::add(pickers::PurchaseRequest, [](QWidget *parent) -> std::optional<QVariantMap> {
        TFrmselect_GDZCShenGou picker(parent);
        const bool chosen = picker.exec() == QDialog::Accepted;
        // DialogOK is reset after every run of the picker, whether or not a row was chosen.
        loginValues().DialogOK = false;
        if (!chosen)
            return std::nullopt;
        QVariantMap row;
        // The map's keys are exactly these column names, each read as text from the picker's
        // result row; any other key is absent from the map.
        for (const char *field : {"N_SG_ID", "N_LEIB_ID", "N_ZL_ID", "N_XL_ID", "N_GUIG", "N_SG_DANWEI", "F_DANJ", "N_SGBM"})
            row.insert(QString::fromLatin1(field), picker.result().text(QString::fromLatin1(field)));
        return row;
    });
}
