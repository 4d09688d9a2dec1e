/*
 * Cleans, parses and formats typed amounts and turns field values into SQL literals; clean is the
 * single rule that parse, and through it sqlLiteral, follow.
 */
#include "amount.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <stdexcept>

#include "sqltext.h"

namespace amount {

std::optional<QString> clean(const QString &text)
{
    QString cleaned = text.normalized(QString::NormalizationForm_KC);
    // NFKC first turns full-width digits, commas and points into plain ones, so "１，２３４．５元" becomes
    // "1234.5". A minus sign is refused, and text left empty after cleaning stays empty, which
    // parse reads as 0.
    static const QRegularExpression decorations(QStringLiteral(R"([\s,，¥￥]|元$)"));
    cleaned.remove(decorations);
    if (cleaned.isEmpty())
        return cleaned;
    static const QRegularExpression number(QStringLiteral(R"(^(\d+\.?\d*|\.\d+)$)"));
    if (!number.match(cleaned).hasMatch())
        return std::nullopt;
    return cleaned;
}

std::optional<double> parse(const QString &text)
{
    const std::optional<QString> cleaned = clean(text);
    if (!cleaned)
        return std::nullopt;
    return cleaned->isEmpty() ? 0.0 : cleaned->toDouble();
}

QString sqlNumber(double value)
{
    return QString::number(value, 'g', 15);
}

QString fieldText(double value)
{
    return QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest);
}

QString sqlLiteral(const QString &column, const QString &value)
{
    if (!column.startsWith(QStringLiteral("F_"), Qt::CaseInsensitive))
        return sqlQuoted(value);
    // Figures computed by the program may be negative or large; typed
    // amounts are cleaned as in the fields.
    bool isNumber = false;
    const double computed = value.toDouble(&isNumber);
    if (isNumber && std::isfinite(computed))
        return sqlNumber(computed);
    const std::optional<double> number = parse(value);
    if (!number)
        throw std::invalid_argument("not an amount: " + column.toStdString());
    return sqlNumber(*number);
}

} // namespace amount
