/*
 * Builds a JSON object's text piece by piece. add and addPair write a member name and then its
 * value straight into one QString, and text() wraps the members in braces. Strings are escaped as
 * JSON requires.
 */
#include "jsonobjecttext.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace storage {

void JsonObjectText::add(const QString &name, const QJsonValue &value)
{
    this->name(name);
    this->value(value);
}

void JsonObjectText::addPair(const QString &name, const QJsonValue &before, const QJsonValue &after)
{
    this->name(name);
    m_text += u'[';
    value(before);
    m_text += u',';
    value(after);
    m_text += u']';
}

QString JsonObjectText::text() const
{
    return u'{' + m_text + u'}';
}

void JsonObjectText::name(const QString &name)
{
    // Puts a comma before every member except the first.
    if (!m_text.isEmpty())
        m_text += u',';
    string(name);
    m_text += u':';
}

void JsonObjectText::value(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        m_text += value.toBool() ? QLatin1String("true") : QLatin1String("false");
        return;
    case QJsonValue::Double: {
        // Whole numbers as integers, others as short as they read back the same (as QJsonDocument writes them).
        const double number = value.toDouble();
        const qint64 whole = value.toInteger(std::numeric_limits<qint64>::min());
        // toInteger returns the qint64 minimum, its default, when the double is not a whole number
        // that fits. So 3.0 is written as 3 and 0.1 as 0.1, while NaN and infinity become null,
        // which JSON has no form for.
        if (whole != std::numeric_limits<qint64>::min() || !std::isfinite(number))
            m_text += std::isfinite(number) ? QString::number(whole) : QStringLiteral("null");
        else
            m_text += QString::number(number, 'g', QLocale::FloatingPointShortest);
        return;
    }
    case QJsonValue::String:
        string(value.toString());
        return;
    default:
        m_text += QLatin1String("null");
    }
}

void JsonObjectText::string(const QString &text)
{
    m_text += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"': m_text += QLatin1String("\\\""); break;
        case u'\\': m_text += QLatin1String("\\\\"); break;
        case u'\n': m_text += QLatin1String("\\n"); break;
        case u'\r': m_text += QLatin1String("\\r"); break;
        case u'\t': m_text += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                m_text += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                m_text += c;
        }
    }
    m_text += u'"';
}

} // namespace storage
