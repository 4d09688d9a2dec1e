#pragma once

#include <QHash>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

// The screens the main window can open, by name. Each subsystem registers
// its screens once at start-up; an entry without a registered screen stays
// disabled in the menus.
class ScreenRegistry
{
public:
    using Factory = std::function<QDialog *(QWidget *parent)>;

    static ScreenRegistry &instance();

    void add(const QString &name, Factory factory);
    bool contains(const QString &name) const { return m_factories.contains(name); }
    // Creates the screen; nullptr when none is registered under the name.
    QDialog *create(const QString &name, QWidget *parent) const;
    void clear() { m_factories.clear(); }

private:
    QHash<QString, Factory> m_factories;
};
