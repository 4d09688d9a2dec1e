#include "amount.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <stdexcept>

#include "sqltext.h"

namespace amount {

std::optional<QString> clean(const QString &text)
{
    // Full-width digits, "．" and "，" fold to ASCII; the ideographic full
    // stop and comma an input method gives do not, so they are mapped here.
    QString cleaned = text.normalized(QString::NormalizationForm_KC);
    cleaned.replace(u'\u3002', u'.');
    static const QRegularExpression decorations(QStringLiteral(R"([\s,，、¥￥]|元$)"));
    cleaned.remove(decorations);
    if (cleaned.isEmpty())
        return cleaned;
    static const QRegularExpression number(QStringLiteral(R"(^(\d+\.?\d*|\.\d+)$)"));
    if (!number.match(cleaned).hasMatch())
        return std::nullopt;
    return cleaned;
}

bool acceptsTyped(const QString &text)
{
    // A point typed first (".5") is on its way to an amount.
    return clean(text + u'0').has_value();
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

std::optional<double> storedValue(const QVariant &stored)
{
    if (stored.isNull())
        return 0.0;
    bool isNumber = false;
    if (stored.typeId() != QMetaType::QString) {
        const double number = stored.toDouble(&isNumber);
        return isNumber ? std::optional<double>(number) : std::nullopt;
    }
    const QString text = stored.toString().trimmed();
    // Figures the program stored may be negative; typed ones are cleaned.
    const double number = text.toDouble(&isNumber);
    if (isNumber && std::isfinite(number))
        return number;
    return parse(text);
}

QString display(double value)
{
    // No "-0.00" for what rounds to nothing.
    if (std::abs(value) < 0.005)
        value = 0;
    QLocale grouped = QLocale::c();
    grouped.setNumberOptions(QLocale::DefaultNumberOptions);
    return grouped.toString(value, 'f', 2);
}

QString displayText(const QVariant &stored)
{
    const std::optional<double> value = storedValue(stored);
    return value ? display(*value) : stored.toString();
}

bool isAmountColumn(const QString &column, const QString &wireType)
{
    static const QStringList textAmounts = {QStringLiteral("N_JC_MONEY"), QStringLiteral("N_JC_Z_MONEY"),
                                            QStringLiteral("N_PRICE")};
    if (wireType == u"text")
        return textAmounts.contains(column, Qt::CaseInsensitive);
    return wireType == u"real" && column.startsWith(QStringLiteral("F_"), Qt::CaseInsensitive)
        && !column.endsWith(QStringLiteral("_NUM"), Qt::CaseInsensitive);
}

} // namespace amount
