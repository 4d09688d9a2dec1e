#include "requestscreens.h"

#include "loginvalues.h"
#include "pickers.h"
#include "screenregistry.h"
#include "tfrmselect_gdzcshengou.h"

void registerRequestScreens(ScreenRegistry &)
{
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
