#include "amount.h"

#include <QRegularExpression>

namespace amount {

std::optional<QString> clean(const QString &text)
{
    QString cleaned = text.normalized(QString::NormalizationForm_KC);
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

} // namespace amount
