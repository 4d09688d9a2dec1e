#pragma once

#include <QJsonValue>
#include <QString>

namespace storage {

// A JSON object's text written straight from its members, in the order
// added: a month's run records a hundred thousand rows, and building a
// QJsonObject for each costs more than the rest of its record.
class JsonObjectText
{
public:
    void add(const QString &name, const QJsonValue &value);
    // "name":[before,after]
    void addPair(const QString &name, const QJsonValue &before, const QJsonValue &after);
    bool isEmpty() const { return m_text.isEmpty(); }
    QString text() const;

private:
    void name(const QString &name);
    void value(const QJsonValue &value);
    void string(const QString &text);

    QString m_text;
};

} // namespace storage
