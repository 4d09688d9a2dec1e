/*
 * Holds one process-wide table from screen name to factory, created on the first call to
 * instance(); a second add under the same name replaces the earlier factory.
 */
#include "screenregistry.h"

ScreenRegistry &ScreenRegistry::instance()
{
    static ScreenRegistry registry;
    return registry;
}

void ScreenRegistry::add(const QString &name, Factory factory)
{
    m_factories.insert(name, std::move(factory));
}

QDialog *ScreenRegistry::create(const QString &name, QWidget *parent) const
{
    const auto it = m_factories.constFind(name);
    return it == m_factories.constEnd() ? nullptr : (*it)(parent);
}
