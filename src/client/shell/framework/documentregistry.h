#pragma once

#include <QHash>
#include <QString>

#include <functional>

class QWidget;
class Tfrmpattern_GDZC_Add;

// Document screens that other screens open at a given document (the
// reminders open an overhaul or a maintenance order). Each subsystem
// registers its document screens by their menu name; opening tests the
// screen's right, opens it at the key without starting a new document, and
// says so when the document is gone.
class DocumentRegistry
{
public:
    using Factory = std::function<Tfrmpattern_GDZC_Add *(QWidget *parent)>;
    enum class Result { Opened, NoRight, Gone, Unknown };

    static DocumentRegistry &instance();

    void add(const QString &name, Factory factory);
    bool contains(const QString &name) const { return m_factories.contains(name); }
    void clear() { m_factories.clear(); }

    // Shows the document whose `keyColumn` is `key` modally on screen `name`.
    Result open(const QString &name, const QString &keyColumn, const QString &key, QWidget *parent) const;

private:
    QHash<QString, Factory> m_factories;
};
