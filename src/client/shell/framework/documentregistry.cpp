/*
 * Keeps one process-wide table of document screens keyed by menu name and opens a named screen in
 * browse mode at one document. Open checks, in order, that the name is registered, that the user
 * holds its right and that the key is found, and returns at the first that fails; only an opened
 * screen is shown modally.
 */
#include "documentregistry.h"

#include <memory>

#include "lifecycle.h"
#include "mainmenu.h"
#include "prompt.h"
#include "rights.h"
#include "tfrmpattern_gdzc_add.h"

DocumentRegistry &DocumentRegistry::instance()
{
    static DocumentRegistry registry;
    return registry;
}

void DocumentRegistry::add(const QString &name, Factory factory)
{
    // QHash::insert replaces an earlier factory under the same name, so the last registration
    // wins.
    m_factories.insert(name, std::move(factory));
}

DocumentRegistry::Result DocumentRegistry::open(const QString &name, const QString &keyColumn, const QString &key,
                                                QWidget *parent) const
{
    const auto factory = m_factories.constFind(name);
    if (factory == m_factories.constEnd())
        return Result::Unknown;
    const int right = rightOf(name);
    if (right > 0 && NoRight(right, parent))
        return Result::NoRight;
    // The unique_ptr deletes the screen when open returns, whether it failed to start or was
    // shown.
    std::unique_ptr<Tfrmpattern_GDZC_Add> screen((*factory)(parent));
    if (!screen->start(Tfrmpattern_GDZC_Add::Opening::Browse, keyColumn, key)) {
        inform(parent, lifecycle::DocumentGoneMessage);
        return Result::Gone;
    }
    screen->exec();
    return Result::Opened;
}
