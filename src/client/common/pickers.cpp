/*
 * Keeps the named pickers in one shared table used by add, pick and clear. A second add under the
 * same name replaces the earlier picker.
 */
#include "pickers.h"

#include <QHash>

namespace pickers {

namespace {
QHash<QString, Picker> &registry()
{
    // Built on first use, so add can run from other start-up code without depending on static
    // initialisation order.
    static QHash<QString, Picker> pickers;
    return pickers;
}
} // namespace

void add(const QString &name, Picker picker)
{
    registry().insert(name, std::move(picker));
}

std::optional<QVariantMap> pick(const QString &name, QWidget *parent)
{
    const auto it = registry().constFind(name);
    if (it == registry().constEnd())
        return std::nullopt;
    return (*it)(parent);
}

void clear()
{
    registry().clear();
}

} // namespace pickers
