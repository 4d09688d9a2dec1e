/*
 * Adds the contact archive to the screen registry, and installs the person-name picker that every
 * person field uses.
 */
#include "contactscreens.h"

#include "contactpicker.h"
#include "pickers.h"
#include "screenregistry.h"
#include "tfrmjxc_tongxindangan.h"

void registerContactScreens(ScreenRegistry &registry)
{
    // The factory only creates the dialog, parented to the caller's widget.
    registry.add(QStringLiteral("通信档案设置"),
                 [](QWidget *parent) -> QDialog * { return new TfrmJXC_Tongxindangan(parent); });
    // Every person field of the client picks its name here.
    pickers::add(pickers::Contact, [](QWidget *parent) -> std::optional<QVariantMap> {
        // The picker has no name to return if the user closed the archive without choosing.
        const std::optional<QString> name = pickContactName(parent);
        if (!name)
            return std::nullopt;
        // The name travels under its column key MC, so the receiving field reads it by the same
        // name the database uses.
        return QVariantMap{{QStringLiteral("MC"), *name}};
    });
}
